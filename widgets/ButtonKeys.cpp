/*
 * Installs one filter on the whole application that turns Return or Enter on a focused, enabled
 * button into a click, leaving check boxes, options and a dialog's default push buttons to Qt.
 */
#include "widgets/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

class ButtonKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Only a bare key counts, with Keypad allowed so the number pad's Enter matches; Shift+Return
    // and the like pass on.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    // A check box or option keeps Return for its window (a wizard's Next).
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) return false;
    // A dialog's push button answers Return itself.
    if (auto* push = qobject_cast<QPushButton*>(button); push && (push->autoDefault() || push->isDefault()))
      return false;
    // A held key clicks once, and its repeats are still eaten so nothing else gets them.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void installButtonKeys(QApplication& app) {
  // Later calls do nothing, so the filter is installed only once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  app.installEventFilter(new ButtonKeys(&app));
}
