#pragma once
// Work that must run before the program ends by any road: the normal end of
// the event loop and the main toolbar's immediate exit, which asks no window
// to close (a CD recorder must be given back even then).
#include <QObject>
#include <functional>

namespace programend {

// Runs `work` at the program's end while `owner` still exists.
void add(QObject* owner, std::function<void()> work);
// Runs the work of the owners that still exist, once.
void run();

}  // namespace programend
