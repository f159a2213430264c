/*
 * Keeps a value clamped to 0..maximum and paints it as a pie filled clockwise from twelve o'clock.
 * Both setters go through changed, which asks for a repaint only when the whole percent differs
 * from the one last painted.
 */
#include "batch/PieGauge.h"

#include <QPainter>

PieGauge::PieGauge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void PieGauge::setMaximum(int maximum) {
  maximum_ = qMax(0, maximum);
  changed();
}

void PieGauge::setValue(int value) {
  value_ = qBound(0, value, maximum_);
  changed();
}

int PieGauge::percent() const {
  if (maximum_ <= 0) return 0;
  // Widened to 64 bits so value times 100 cannot overflow; 1 of 3 gives 33.
  return static_cast<int>(static_cast<qint64>(value_) * 100 / maximum_);
}

void PieGauge::changed() {
  if (percent() != shown_) update();
}

void PieGauge::paintEvent(QPaintEvent*) {
  shown_ = percent();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0xc0, 0xc0, 0xc0));
  const int side = qMin(width(), height()) - 4;
  const QRect pie((width() - side) / 2, (height() - side) / 2, side, side);
  p.setPen(QPen(Qt::darkGray, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(pie);
  p.setBrush(QColor(0, 0, 160));
  // Angles are sixteenths of a degree; a negative span runs clockwise from the top.
  p.drawPie(pie, 90 * 16, -shown_ * 360 * 16 / 100);
  p.setPen(shown_ > 50 ? Qt::white : Qt::black);
  p.drawText(pie, Qt::AlignCenter, QStringLiteral("%1%").arg(shown_));
}
