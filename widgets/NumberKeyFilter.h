#pragma once
// The number-only key rule of every input box that takes a number: control
// keys (codes up to 26) and the allowed characters pass (the program passes its
// NumeralChars), every other typed character is swallowed.
#include <QObject>
#include <QString>

class QWidget;

// The characters the number-only input boxes accept.
const QString& numeralChars();

// True when a typed character passes the number-only rule.
bool numberKeyAllowed(const QString& typedText, const QString& allowed);

class NumberKeyFilter : public QObject {
 public:
  NumberKeyFilter(const QString& allowed, QObject* parent) : QObject(parent), allowed_(allowed) {}
  // Installs the filter on a box (a line edit, or the editable part of a combo box).
  static void install(QWidget* box, const QString& allowed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString allowed_;
};
