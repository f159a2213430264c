/*
 * Turns a double click on a control, and optionally F2, Return or Enter, into a call of the given
 * request; one event filter object, owned by the control, watches the control and its direct line
 * edits.
 */
#include "editor/EditRequest.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

class EditRequestFilter : public QObject {
 public:
  EditRequestFilter(QObject* parent, std::function<void()> request, bool keys)
      : QObject(parent), request_(std::move(request)), keys_(keys) {}

 protected:
  // Returning true swallows the event, so the double click or key never reaches the control; all
  // other events pass on untouched.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick) {
      request_();
      return true;
    }
    if (keys_ && e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
        request_();
        return true;
      }
    }
    return false;
  }

 private:
  std::function<void()> request_;
  bool keys_;
};

}  // namespace

void onEditRequest(QWidget* control, std::function<void()> request, bool keys) {
  auto* filter = new EditRequestFilter(control, std::move(request), keys);
  control->installEventFilter(filter);
  // A spin box's text part gets the clicks and, as its focus proxy, the keys.
  for (QLineEdit* inner : control->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
    inner->installEventFilter(filter);
}
