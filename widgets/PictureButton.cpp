/*
 * Creates a fixed 48x40 push button showing the parent's style icon at 24x24, named so it can be
 * found by object name. parent must not be null, since its style is read. The tooltip is set only
 * when one is given.
 */
#include "widgets/PictureButton.h"

#include <QPushButton>

QPushButton* pictureButton(QWidget* parent, const char* objectName, QStyle::StandardPixmap icon,
                           const QString& toolTip) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(objectName));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(24, 24));
  b->setFixedSize(48, 40);
  if (!toolTip.isEmpty()) b->setToolTip(toolTip);
  return b;
}
