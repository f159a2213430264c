#pragma once
// The number-only key rule of every input box that takes a number: control
// keys (codes up to 26) and the characters of numeralChars() pass, every other
// typed character is swallowed.
#include <QObject>

class QWidget;

// True when a typed character passes the number-only rule.
bool numberKeyAllowed(const QString& typedText);

class NumberKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // Installs the filter on a box (a line edit, or the editable part of a combo box).
  static void install(QWidget* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
