#pragma once
// The template's sections as one track's turn applies them: which columns
// are written and with what, whether the track counts as changed for the
// sync journal, and whether a ticked value could not be written.
#include "batch/BatchTemplate.h"
#include "core/Row.h"

#include <optional>

namespace batch {

// What the template does to every track, the drive section aside (it
// depends on the track's path).
struct Plan {
  Row values;            // the columns to write, in the order of the sections
  bool changes = false;  // a ticked section other than the drive section
  bool unfit = false;    // a ticked value that does not fit its column (not written)
  bool drive = false;
  QString driveRoot;
  QStringList driveRoots;
};
Plan plan(const Template& t);

// A stored path moved to the chosen drive: its volume root (the longest
// listed root other than "/" under which the cleaned path lies) replaced by
// chosenRoot, the rest kept. Nothing when the path lies on no listed volume
// (a relative path, one that climbs out of its volume with "..").
std::optional<QString> onDrive(const QString& stored, const QStringList& roots, const QString& chosenRoot);

// One track's writes: the plan's columns and, with the drive section ticked,
// the path on the chosen drive.
struct TurnWrites {
  Row values;
  bool unfit = false;  // a value, or a non-empty path on no volume, left unwritten
};
TurnWrites writesFor(const Plan& p, const QVariant& storedPath);

}  // namespace batch
