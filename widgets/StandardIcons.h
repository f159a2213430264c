#pragma once
// The style's standard pictures, read once per program: the style reads and
// decodes every size of a picture each time it is asked for one, which cost
// a window with a toolbar more than its first screen of data.
#include <QIcon>
#include <QStyle>

class QWidget;

// The picture the widget's style gives for p, the same QIcon every time the
// same style is asked.
QIcon standardIcon(const QWidget* w, QStyle::StandardPixmap p);
