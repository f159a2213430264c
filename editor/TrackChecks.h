#pragma once
// The checks of the editor's save, in their order: the first that fails is
// shown with the exclamation icon and puts the focus on its control; nothing
// is written.
#include "editor/EditorValues.h"

#include <functional>
#include <optional>

namespace trackchecks {

struct Failure {
  QString message;
  QString title;
  QString control;  // objectName of the control that gets the focus
  bool showTab = false;  // the control's tab comes forward (the nine first checks leave the tab as it is)
};

// Measures a sound file: its length in milliseconds, or nothing.
using Measure = std::function<std::optional<qint64>(const QString& path)>;

// Runs every check on the values. Along the way an empty hours box becomes
// "0", and a path that is not the one whose length the window holds
// (measuredPath) is measured: its length goes into the length values and
// `measured` is set.
std::optional<Failure> check(EditorValues& v, const QString& measuredPath, const Measure& measure,
                             bool& measured);

// Puts a measured length into the values: the length boxes and panels.
void setLength(EditorValues& v, qint64 ms);

}  // namespace trackchecks
