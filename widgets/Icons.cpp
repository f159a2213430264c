#include "widgets/Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace icons {
namespace {

// Draws on a square of 32 by 32 units, scaled to the size asked for.
using Drawing = std::function<void(QPainter&)>;

class DrawnIcon : public QIconEngine {
 public:
  explicit DrawnIcon(Drawing draw) : draw_(std::move(draw)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int side = qMin(rect.width(), rect.height());
    painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
    painter->scale(side / 32.0, side / 32.0);
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    draw_(*painter);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }

  QIconEngine* clone() const override { return new DrawnIcon(draw_); }

 private:
  Drawing draw_;
};

QIcon themed(const char* name, Drawing draw) {
  const QString themeName = QString::fromLatin1(name);
  if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
  return QIcon(new DrawnIcon(std::move(draw)));
}

void drawPrinter(QPainter& p) {
  const QColor ink(0x30, 0x30, 0x30);
  p.setPen(QPen(ink, 1.2));
  // The sheet waiting at the back.
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 3, 14, 10));
  // The body.
  p.setBrush(QColor(0x8a, 0x93, 0x9c));
  p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);
  p.setBrush(QColor(0x5c, 0x64, 0x6c));
  p.drawRect(QRectF(6, 19, 20, 3));
  // The printed sheet coming out, with its lines.
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8, 20, 16, 10));
  p.setPen(QPen(QColor(0x40, 0x70, 0xc0), 1.2));
  for (double y : {23.5, 26.0, 28.0}) p.drawLine(QPointF(10.5, y), QPointF(y == 28.0 ? 17 : 21.5, y));
  // The lamp.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x40, 0xd0, 0x40));
  p.drawEllipse(QPointF(25, 15), 1.4, 1.4);
}

void drawChart(QPainter& p) {
  const QColor ink(0x30, 0x30, 0x30);
  // The bars, each its own colour.
  const struct {
    double x, top;
    QColor colour;
  } bars[] = {{7, 17, QColor(0x40, 0x70, 0xc0)},
              {13.5, 8, QColor(0xe0, 0x80, 0x20)},
              {20, 13, QColor(0x40, 0xa0, 0x40)}};
  p.setPen(QPen(ink, 1.0));
  for (const auto& b : bars) {
    p.setBrush(b.colour);
    p.drawRect(QRectF(b.x, b.top, 5, 27 - b.top));
  }
  // The axes.
  p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::SquareCap));
  p.drawLine(QPointF(4, 3), QPointF(4, 27));
  p.drawLine(QPointF(4, 27), QPointF(29, 27));
}

// Outlined in the same dark ink as the other drawings: the style's and the
// icon themes' pictures for these two are white and light grey, and read as
// disabled beside the other buttons.
void drawNewSheet(QPainter& p) {
  const QColor ink(0x30, 0x30, 0x30);
  // The sheet with its folded corner.
  QPainterPath sheet;
  sheet.moveTo(6, 3);
  sheet.lineTo(19, 3);
  sheet.lineTo(25, 9);
  sheet.lineTo(25, 29);
  sheet.lineTo(6, 29);
  sheet.closeSubpath();
  p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  p.setBrush(QColor(0xc8, 0xcc, 0xd0));
  p.drawPolygon(QPolygonF({QPointF(19, 3), QPointF(19, 9), QPointF(25, 9)}));
  // The lines of text on it.
  p.setPen(QPen(QColor(0x40, 0x70, 0xc0), 1.2));
  for (double y : {13.0, 16.5, 20.0}) p.drawLine(QPointF(9.5, y), QPointF(21.5, y));
  // The plus, on a green disc.
  p.setPen(QPen(QColor(0x1e, 0x6e, 0x1e), 1.2));
  p.setBrush(QColor(0x30, 0xa0, 0x30));
  p.drawEllipse(QPointF(23, 23), 7, 7);
  p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(23, 18.5), QPointF(23, 27.5));
  p.drawLine(QPointF(18.5, 23), QPointF(27.5, 23));
}

void drawBin(QPainter& p) {
  const QColor ink(0x30, 0x30, 0x30);
  p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The body, narrowing to the bottom, with its ribs.
  p.setBrush(QColor(0x8a, 0x93, 0x9c));
  p.drawPolygon(QPolygonF({QPointF(8, 9), QPointF(24, 9), QPointF(22.5, 29), QPointF(9.5, 29)}));
  p.setPen(QPen(QColor(0x4a, 0x52, 0x5a), 1.6, Qt::SolidLine, Qt::RoundCap));
  for (double x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 12.5), QPointF(x, 26));
  // The lid and its handle.
  p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(0x5c, 0x64, 0x6c));
  p.drawRoundedRect(QRectF(5, 5.5, 22, 3.5), 1, 1);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(13, 2.5, 6, 3));
}

}  // namespace

QIcon printer() { return themed("document-print", drawPrinter); }

QIcon chart() { return themed("office-chart-bar", drawChart); }

// Always drawn: the icon themes' own pictures for these (a white sheet, a grey
// bin) are as light as the style's.
QIcon newEntry() { return QIcon(new DrawnIcon(drawNewSheet)); }

QIcon deleteEntry() { return QIcon(new DrawnIcon(drawBin)); }

}  // namespace icons
