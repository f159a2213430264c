/*
 * Keeps number-only boxes to their allowed characters by filtering key presses before the box sees
 * them. install creates a NumberKeyFilter owned by the box and puts it on the box, or on an
 * editable combo's line edit. eventFilter then swallows each plain key press whose text fails
 * numberKeyAllowed.
 */
#include "widgets/NumberKeyFilter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

const QString& numeralChars() {
  static const QString s = QStringLiteral("0123456789");
  return s;
}

bool numberKeyAllowed(const QString& typedText, const QString& allowed) {
  // Keys without text (arrows, Home, Delete) raise no key press to filter.
  if (typedText.isEmpty()) return true;
  const QChar c = typedText.at(0);
  // Codes 0 to 26 are control characters such as Backspace (8) and Return (13), and they pass.
  if (c.unicode() <= 26) return true;
  // A text of more than one character is refused as a whole, even when every character is allowed.
  return typedText.size() == 1 && allowed.contains(c);
}

void NumberKeyFilter::install(QWidget* box, const QString& allowed) {
  auto* filter = new NumberKeyFilter(allowed, box);
  // An editable combo's keys go to its line edit, so the filter is put there.
  if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
    combo->lineEdit()->installEventFilter(filter);
  else
    box->installEventFilter(filter);
}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // With Ctrl or Alt held, the key passes unchecked.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
      return QObject::eventFilter(watched, event);  // shortcuts such as copy and paste
    if (!numberKeyAllowed(key->text(), allowed_)) return true;
  }
  return QObject::eventFilter(watched, event);
}
