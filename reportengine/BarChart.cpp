#include "reportengine/BarChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QValueAxis>
#include <algorithm>

namespace report {
namespace {

// Labels lie flat while each fits the width of its bar's place, else they
// stand upright; beyond this many bars they are left out (the table under
// the chart names every bar). A label is never cut short.
constexpr int kMaxLabels = 60;
constexpr int kMaxValueLabels = 24;
// The chart is laid out at the resolution of the preview and scaled to the
// device, so that it looks the same on screen, in a PDF and on paper.
constexpr double kLayoutDpi = 96;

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
  // Pixel sizes at the layout's resolution, where a size in points would be
  // scaled twice.
  const double deviceDpi = painter.device()->logicalDpiY();
  const QSizeF layoutSize = area.size() * (kLayoutDpi / (deviceDpi > 0 ? deviceDpi : kLayoutDpi));
  const double pixelsPerPoint = kLayoutDpi / 72.0;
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

  auto* y = new QValueAxis;
  y->setLabelFormat(QStringLiteral("%d"));
  y->setLabelsFont(font(0.85));
  // Room above the highest bar for its number.
  y->setRange(0, std::max<qreal>(1, static_cast<qreal>(highest) * 1.1));
  y->applyNiceNumbers();

  // The width of a bar's place: the chart less the value axis and its
  // labels, shared by the bars; the widest label lies flat only when it fits
  // it with room to spare on both sides. Upright, a label takes at most a
  // third of the chart's height: a longer one ends in "…" (the table under
  // the chart has it whole).
  const QFontMetricsF labelMetrics(font(0.85));
  double widest = 0;
  for (const QString& l : data.labels) widest = std::max(widest, labelMetrics.horizontalAdvance(l));
  const double valueAxis = labelMetrics.horizontalAdvance(QString::number(static_cast<qint64>(y->max()))) +
                           4 * labelMetrics.averageCharWidth();
  const double place = (layoutSize.width() - valueAxis) / n;
  const bool upright = widest + 2 * labelMetrics.averageCharWidth() > place;
  QStringList labels = data.labels;
  if (upright)
    for (QString& l : labels) l = labelMetrics.elidedText(l, Qt::ElideRight, layoutSize.height() / 3);

  auto* x = new QBarCategoryAxis;
  x->append(distinct(labels));
  x->setLabelsFont(font(0.85));
  x->setGridLineVisible(false);
  x->setTruncateLabels(false);
  if (upright) x->setLabelsAngle(-90);
  if (n > kMaxLabels) x->setLabelsVisible(false);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);

  const QRectF local(QPointF(0, 0), layoutSize);
  chart->setGeometry(local);
  scene.setSceneRect(local);
  scene.render(&painter, area, local, Qt::IgnoreAspectRatio);
}

}  // namespace report
