#pragma once
// Where a window appears: its middle over the middle of its owner's window,
// or of the free area of its screen when it has no owner that is shown.
class QWidget;

// Moves `window` over the middle of `owner`'s window; over the middle of the
// screen when `owner` is null or not shown.
void centreOver(QWidget* window, const QWidget* owner);

enum class CentreOn { Parent, Screen };

// Centres `window` once, when it is first shown: over its parent's window,
// or over the screen. Shown again later, it stays where the user left it.
void centreOnFirstShow(QWidget* window, CentreOn where);
