#pragma once
// A child window of fixed size inside the main window: its frame keeps a
// title and a close box only (no minimise, no maximise) and cannot be resized.
class QWidget;

// Call when the window is first shown, once its frame exists; a window
// without a frame of the main window (a test of one window) is left as it is.
void fixChildFrame(QWidget* window);
