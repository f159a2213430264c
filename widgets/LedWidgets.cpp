/*
 * Holds three controls that share one clamped value model. A SpinButton keeps its value within
 * min_..max_: the arrow buttons and arrow keys go through stepBy, which reports both valueChanged
 * and stepped, while setValue and setRange report valueChanged alone. The accessibility factory is
 * installed on the first SpinButton construction and serves every later one. LedText paints its
 * own sunken panel before QLabel draws the text on it. LedSpin joins a LedText to a SpinButton and
 * refreshes the display on each user step, or directly in its own setValue.
 */
#include "widgets/LedWidgets.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A spin button reads as a spin box with its value and range to accessibility tools.
class SpinButtonAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SpinButtonAccessible(SpinButton* w) : QAccessibleWidget(w, QAccessible::SpinBox) {}
  SpinButton* spin() const { return static_cast<SpinButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(spin()->value());
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QVariant currentValue() const override { return spin()->value(); }
  void setCurrentValue(const QVariant& v) override { spin()->setValue(v.toInt()); }
  QVariant maximumValue() const override { return spin()->maximum(); }
  QVariant minimumValue() const override { return spin()->minimum(); }
  QVariant minimumStepSize() const override { return spin()->singleStep(); }
};

// Qt asks each installed factory by class name; returning null for anything else leaves other
// widgets to Qt's own interfaces.
QAccessibleInterface* spinButtonAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("SpinButton") && object && object->isWidgetType())
    return new SpinButtonAccessible(static_cast<SpinButton*>(object));
  return nullptr;
}

}  // namespace

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
  // A function-local static runs its initialiser once per process, so the factory is installed
  // once however many spin buttons are made.
  static const bool factory = [] {
    QAccessible::installFactory(spinButtonAccessible);
    return true;
  }();
  (void)factory;
  setFocusPolicy(Qt::StrongFocus);
  up_ = new QToolButton(this);
  up_->setObjectName(QStringLiteral("up"));
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setObjectName(QStringLiteral("down"));
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFixedSize(18, 12);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(2, 2, 2, 2);  // room for the focus frame
  col->setSpacing(0);
  col->addWidget(up_);
  col->addWidget(down_);
  connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
  connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void SpinButton::changed() {
  emit valueChanged(value_);
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
  }
}

void SpinButton::setValue(int v) {
  const int before = value_;
  // Setting the value it already has emits nothing; a value outside the range is pulled to the
  // nearer end.
  value_ = qBound(min_, v, max_);
  if (value_ != before) changed();
}

void SpinButton::setRange(int min, int max) {
  const int before = value_;
  min_ = min;
  // A maximum below the minimum is raised to it: setRange(5, 2) gives the range 5..5 and the value
  // 5.
  max_ = qMax(min, max);
  value_ = qBound(min_, value_, max_);
  if (value_ != before) changed();
}

void SpinButton::stepBy(int steps) {
  // Widened to 64 bits so that value plus steps times step cannot overflow int before clamping.
  // With value 95, maximum 99 and step 1, Page Up gives 95 + 10 = 105, clamped to 99.
  const qint64 next = std::clamp<qint64>(qint64(value_) + qint64(steps) * step_, min_, max_);
  // At an end of the range a step changes nothing and emits neither signal.
  if (next == value_) return;
  value_ = static_cast<int>(next);
  changed();
  emit stepped(value_);
}

void SpinButton::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up: return stepBy(1);
    case Qt::Key_Down: return stepBy(-1);
    case Qt::Key_PageUp: return stepBy(10);
    case Qt::Key_PageDown: return stepBy(-10);
    default: QWidget::keyPressEvent(e);
  }
}

void SpinButton::paintEvent(QPaintEvent* e) {
  // The frame is two pixels wide, one pixel in from the edge, inside the two-pixel layout margins,
  // so the arrow buttons do not cover it.
  QWidget::paintEvent(e);
  if (!hasFocus()) return;
  QPainter p(this);
  QPen pen(palette().color(QPalette::Highlight));
  pen.setWidth(2);
  p.setPen(pen);
  p.drawRect(rect().adjusted(1, 1, -1, -1));
}

void SpinButton::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // The focus frame depends on hasFocus, so a focus change needs a repaint to show or clear it.
  update();
}

void SpinButton::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

namespace {

const QColor kLedBackground(0x10, 0x18, 0x10);
const QColor kLedFrame(0x40, 0x40, 0x40);  // above and left; lighter below and right
constexpr int kLedFrameWidth = 2;

}  // namespace

LedText::LedText(int places, QWidget* parent) : QLabel(parent) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setBold(true);
  f.setPointSize(11);
  setFont(f);
  // Green whatever the role its holder gives the text (a tool bar gives that of a button's).
  QPalette green = palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      green.setColor(g, r, QColor(0x40, 0xff, 0x40));
  setPalette(green);
  // The frame, and a blank of one pixel above and below and four beside the text.
  setContentsMargins(kLedFrameWidth + 4, kLedFrameWidth + 1, kLedFrameWidth + 4, kLedFrameWidth + 1);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Sized for places digits of '8'; the extra 14 covers the frame and side blanks of the margins
  // (12) plus two pixels.
  setFixedWidth(QFontMetrics(f).horizontalAdvance(QString(places, QLatin1Char('8'))) + 14);
}

void LedText::paintEvent(QPaintEvent* e) {
  {
    QPainter p(this);
    const QRect r = rect();
    const int w = kLedFrameWidth;
    // The dark top and left strips stop w short of the far edges, so the light bottom and right
    // strips stay whole at the corners. The block ends this painter before QLabel opens its own.
    p.fillRect(r, kLedBackground);
    const QColor light = kLedFrame.lighter();
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), light);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), light);
    p.fillRect(QRect(r.left(), r.top(), r.width() - w, w), kLedFrame);
    p.fillRect(QRect(r.left(), r.top(), w, r.height() - w), kLedFrame);
  }
  QLabel::paintEvent(e);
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
  // setRange has already clamped the value, so a minimum of 1 shows 1 rather than 0.
  show(spin_->value());
  // Only user steps arrive here; LedSpin::setValue refreshes the display itself.
  connect(spin_, &SpinButton::stepped, this, [this](int v) {
    show(v);
    emit valueChanged(v);
  });
}

void LedSpin::setValue(int v) {
  const int before = spin_->value();
  spin_->setValue(v);
  show(spin_->value());
  // Emits only when clamping left a different value, so setting the current value, or a value
  // clamped to it, stays silent.
  if (spin_->value() != before) emit valueChanged(spin_->value());
}

// Padded with leading blanks to places_: three places and 7 give "  7". Longer text is not cut.
void LedSpin::show(int v) { display_->setText(QString::number(v).rightJustified(places_, QLatin1Char(' '))); }
