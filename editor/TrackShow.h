#pragma once
// Showing a track: the editor's values for one stored track row, with the
// default the window shows for each Null column, the voice and the fade-out
// type looked up by id, and the length read from the sound file itself.
#include "editor/EditorValues.h"
#include "core/Database.h"
#include "core/Row.h"

#include <functional>
#include <optional>

namespace trackshow {

using Measure = std::function<std::optional<qint64>(const QString& path)>;

struct Shown {
  EditorValues values;
  bool lengthFromFile = false;  // false: the file could not be read, the stored length is shown
};

// Computes everything before the window touches a control, so that a failure
// leaves the window as it was. `reference` is data.mdb (Stemmen, Fades).
Shown valuesOf(const Row& track, const Database& reference, const Measure& measure);

// A stored value as the editor shows it as text: numbers in decimal, a BPM in
// its shortest form with the locale's decimal separator, a date in the short
// date form followed by the time unless it is midnight.
QString displayText(const QVariant& value);
QString displayDate(const QVariant& value);
// A fade-out type's name as its list shows it: "---" for an empty description.
QString fadeName(const QString& desc);

}  // namespace trackshow
