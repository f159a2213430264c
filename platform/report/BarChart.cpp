#include "platform/report/BarChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QValueAxis>
#include <algorithm>

namespace report {
namespace {

// Beyond these many bars the labels stand upright, and beyond the second
// number they are left out (the table under the chart names every bar).
constexpr int kFlatLabels = 8;
constexpr int kMaxLabels = 60;
constexpr int kMaxValueLabels = 24;

// The axis needs every category once: a value that repeats another's text
// (a stored "(geen)") gets a blank added.
QStringList distinct(const QStringList& labels) {
  QStringList out;
  QSet<QString> seen;
  for (QString l : labels) {
    while (seen.contains(l)) l += QLatin1Char(' ');
    seen.insert(l);
    out << l;
  }
  return out;
}

}  // namespace

void paintBarChart(QPainter& painter, const QRectF& area, const BarChartData& data) {
  if (data.labels.isEmpty() || area.width() < 1 || area.height() < 1) return;
  // Pixel sizes: the chart is laid out in the device's own pixels, where a
  // size in points would be scaled twice.
  const double pixelsPerPoint = painter.device()->logicalDpiY() / 72.0;
  auto font = [&](double scale) {
    QFont f(data.fontFamily);
    f.setPixelSize(std::max(1, qRound(data.fontSize * scale * pixelsPerPoint)));
    return f;
  };
  const int n = static_cast<int>(data.labels.size());

  QGraphicsScene scene;
  auto* chart = new QChart;
  scene.addItem(chart);  // the scene owns the chart, the chart its series and axes
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundPen(Qt::NoPen);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->legend()->hide();

  auto* set = new QBarSet(QString());
  set->setColor(QColor(60, 100, 165));
  set->setBorderColor(QColor(40, 70, 120));
  qint64 highest = 0;
  for (qint64 c : data.counts) {
    set->append(static_cast<qreal>(c));
    highest = std::max(highest, c);
  }
  auto* series = new QBarSeries;
  series->append(set);
  series->setBarWidth(0.7);
  if (n <= kMaxValueLabels) {
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    set->setLabelFont(font(0.85));
    set->setLabelColor(Qt::black);
  }
  chart->addSeries(series);

  auto* x = new QBarCategoryAxis;
  x->append(distinct(data.labels));
  x->setLabelsFont(font(0.85));
  x->setGridLineVisible(false);
  if (n > kFlatLabels) x->setLabelsAngle(-90);
  if (n > kMaxLabels) x->setLabelsVisible(false);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);

  auto* y = new QValueAxis;
  y->setLabelFormat(QStringLiteral("%d"));
  y->setLabelsFont(font(0.85));
  // Room above the highest bar for its number.
  y->setRange(0, std::max<qreal>(1, static_cast<qreal>(highest) * 1.1));
  y->applyNiceNumbers();
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);

  const QRectF local(QPointF(0, 0), area.size());
  chart->setGeometry(local);
  scene.setSceneRect(local);
  scene.render(&painter, area, local, Qt::IgnoreAspectRatio);
}

}  // namespace report
