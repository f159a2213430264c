#pragma once
// A control that asks for a typed value: a double click on it, or (for the
// keyboard) F2, Enter or Return while it has the focus. The control itself
// takes no typing; the request opens an input box instead.
#include <functional>

class QWidget;

// Calls `request` on a double click of the control (or of the text box inside
// it); with `keys`, also on F2, Enter and Return.
void onEditRequest(QWidget* control, std::function<void()> request, bool keys = true);
