#pragma once
// The small instrument-style controls of the settings windows: a spin button
// (two arrows, a value, a range), an LED text display, and an LED spin box (an
// LED number with its own arrows). Values change only by the arrows (or the
// arrow keys: Up and Down one step, Page Up and Page Down ten); nothing can be
// typed into them. A spin button shows when it has the focus. Their state is
// readable as Qt properties ("value", "text") and through accessibility (a
// spin box with its value).
#include <QLabel>
#include <QWidget>

class QToolButton;

// Up and down arrows over a whole number in a range. The arrows are child
// buttons named "up" and "down".
class SpinButton : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(int minimum READ minimum)
  Q_PROPERTY(int maximum READ maximum)
 public:
  explicit SpinButton(QWidget* parent = nullptr);

  int value() const { return value_; }
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  int singleStep() const { return step_; }
  // Sets the value (kept within the range) without reporting a step.
  void setValue(int v);
  void setRange(int min, int max);
  void setSingleStep(int step) { step_ = step; }

  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 signals:
  // A step by the user (either direction), with the new value.
  void stepped(int value);
  // Any change of the value, by the user or by the program.
  void valueChanged(int value);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void stepBy(int steps);
  void changed();
  QToolButton* up_;
  QToolButton* down_;
  int value_ = 0;
  int min_ = 0;
  int max_ = 99;
  int step_ = 1;
};

// An LED-style text display with room for a fixed number of characters:
// green on black in a sunken frame. It paints its panel itself: a style
// sheet would cost each window that shows one a style of its own, made and
// polished at every opening.
class LedText : public QLabel {
  Q_OBJECT  // its text is QLabel's "text" property
 public:
  explicit LedText(int places, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// An LED number with its spin arrows, right-aligned in a fixed number of places
// with blanks for leading zeros.
class LedSpin : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QString text READ displayText)
 public:
  LedSpin(int places, int min, int max, int step = 1, QWidget* parent = nullptr);

  int value() const { return spin_->value(); }
  // Sets the value (kept within the range); reports valueChanged when it changes.
  void setValue(int v);
  int minimum() const { return spin_->minimum(); }
  int maximum() const { return spin_->maximum(); }
  QString displayText() const { return display_->text(); }
  SpinButton* spin() const { return spin_; }

 signals:
  void valueChanged(int value);

 private:
  void show(int v);
  int places_;
  LedText* display_;
  SpinButton* spin_;
};
