/*
 * Provides a stepper, an LED-style label and LedSpin, which pairs the two. SpinButton holds the
 * value and its range, clamps every change into that range, and emits stepped only when a click or
 * arrow key actually moves the value. LedSpin redraws its label and re-emits valueChanged on that
 * signal. Its own setValue clamps through the stepper and emits only if the value changed.
 */
#include "app/LedWidgets.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  up_ = new QToolButton(this);
  up_->setObjectName(QStringLiteral("up"));
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setObjectName(QStringLiteral("down"));
  down_->setArrowType(Qt::DownArrow);
  // The buttons take no focus, so the arrow keys reach SpinButton's keyPressEvent. Auto-repeat
  // keeps stepping while a button is held.
  for (QToolButton* b : {up_, down_}) {
    b->setFixedSize(18, 12);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(up_);
  col->addWidget(down_);
  connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
  connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void SpinButton::setValue(int v) { value_ = qBound(min_, v, max_); }

void SpinButton::setRange(int min, int max) {
  min_ = min;
  // A maximum below the minimum is raised to it, so setRange(5, 2) gives the range 5 to 5.
  max_ = qMax(min, max);
  value_ = qBound(min_, value_, max_);
}

void SpinButton::stepBy(int steps) {
  // The sum is computed in 64 bits so it cannot overflow int. With value 998, step 5 and max 999,
  // the result is 999.
  const qint64 next = std::clamp<qint64>(qint64(value_) + qint64(steps) * step_, min_, max_);
  // Stepping at a bound changes nothing and emits no signal.
  if (next == value_) return;
  value_ = static_cast<int>(next);
  emit stepped(value_);
}

void SpinButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Up) return stepBy(1);
  if (e->key() == Qt::Key_Down) return stepBy(-1);
  QWidget::keyPressEvent(e);
}

LedText::LedText(int places, QWidget* parent) : QLabel(parent) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setBold(true);
  f.setPointSize(11);
  setFont(f);
  setStyleSheet(QStringLiteral("QLabel { background: #101810; color: #40ff40; border: 2px inset #404040;"
                               " padding: 1px 4px; }"));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The width fits `places` digit eights plus 14 pixels for padding and border.
  setFixedWidth(QFontMetrics(f).horizontalAdvance(QString(places, QLatin1Char('8'))) + 14);
}

LedSpin::LedSpin(int places, int min, int max, int step, QWidget* parent)
    : QWidget(parent), places_(places) {
  display_ = new LedText(places, this);
  display_->setObjectName(QStringLiteral("display"));
  spin_ = new SpinButton(this);
  spin_->setObjectName(QStringLiteral("spin"));
  spin_->setRange(min, max);
  spin_->setSingleStep(step);
  setFocusProxy(spin_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(display_);
  row->addWidget(spin_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  show(spin_->value());
  connect(spin_, &SpinButton::stepped, this, [this](int v) {
    show(v);
    emit valueChanged(v);
  });
}

void LedSpin::setValue(int v) {
  const int before = spin_->value();
  spin_->setValue(v);
  show(spin_->value());
  if (spin_->value() != before) emit valueChanged(spin_->value());
}

// Pads the number on the left to `places` characters, so 7 with three places becomes "  7". Longer
// numbers are not cut.
void LedSpin::show(int v) { display_->setText(QString::number(v).rightJustified(places_, QLatin1Char(' '))); }
