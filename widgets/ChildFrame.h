#pragma once
// The frame of a fixed-size child window of the main window: a title and a
// close box only (no minimise or maximise), sized to the window. Called when
// the window is first shown; a window outside the main window keeps its own.
class QWidget;

void fixChildFrame(QWidget* window);
