#pragma once
// The windows' picture buttons: an icon of the style, a fixed size, a tooltip.
#include <QStyle>

class QPushButton;
class QWidget;

QPushButton* pictureButton(QWidget* parent, const char* objectName, QStyle::StandardPixmap icon,
                           const QString& toolTip = QString());
