/*
 * Gives a window's MDI sub-window frame only a title and close box, and fixes it at its hint size.
 */
#include "widgets/ChildFrame.h"

#include <QMdiSubWindow>

void fixChildFrame(QWidget* window) {
  auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  if (!sub) return;
  sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
  sub->adjustSize();
  sub->setFixedSize(sub->sizeHint());
  sub->show();
}
