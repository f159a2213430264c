#pragma once
// Storing the track the editor shows, after its checks have passed: the track
// row filled from the values, a TAG code when the box is empty, the next track
// number for a new track, the row stored (a new row, or only the columns the
// user changed since the track was shown) together with what must follow it (its
// journal row, the export-log line of a new track: data/Outbox.h), which is
// then delivered. A TAG code is given in the step that stores the track: a
// save refused before the track is stored uses none.
#include "data/Outbox.h"
#include "editor/EditorValues.h"
#include "core/Database.h"
#include "core/Row.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace tracksave {

// A stored track as the window took it up: what a save of it compares with.
// The save writes only the columns whose value the user changed since (the
// controls' track row then and now differ), so that a column changed elsewhere
// in between (another station, a batch run, the database check's lengths)
// keeps that change; a column changed on both sides gets the save's value.
struct AsShown {
  Row row;                  // the stored row as the window read it
  std::optional<Row> fill;  // the track row its controls gave then; none when they gave none
  // Columns the show itself gives another value than the stored one (a length
  // measured from the file, the dash of an empty text, an upper-cased title):
  // written while the stored value is still the one read, and a value worked
  // out from other columns (a length from the file, the year's category) only
  // while those too are still the ones read.
  QStringList showChanged;
  // The TAG-code box's text: the journal row carries it, blanks and all, only
  // when the user changed the box since.
  QString trackIdBox;
};

// A track just shown: its stored row and the controls' values right after the show.
AsShown asShown(const Row& stored, const EditorValues& shownValues);

struct Target {
  bool isNew = true;
  qint64 id = 0;           // the shown track, when not new
  QString loadedPath;      // the path as the track was last shown
  AsShown shown;           // the shown track, when not new; left empty, every column of the values is written
};

struct Environment {
  const Database* tracks = nullptr;
  std::function<const Database&()> tagBase;  // opened when a code is needed
  outbox::Outbox* outbox = nullptr;          // on tracks: the journal and the export log
};

struct Hooks {
  // The track was stored with the TAG code the save gave it; the window shows it.
  std::function<void(const QString& code)> tagCodeGiven;
  // The track row is stored: from here on the window edits this row.
  std::function<void(qint64 id, const Row& stored)> stored;
  // What a next save of this track compares with: the row as stored and the
  // controls' track row as this save wrote it.
  std::function<void(const AsShown& now)> shownNow;
};

// The journal's action code of a save: 1 new, 3 a changed path (exact
// comparison), 2 otherwise.
int actionFor(const Target& t, const QString& pathBox);

// Runs the save. Throws on the first failing step up to the store of the
// track row (the hooks tell how far it got), with no TAG code given. The
// delivery of the journal row and the export line follows the store; what it
// holds back comes back as the one message to give (outbox::heldBackText:
// what is delivered later, and why), empty when all went well.
QStringList save(const Environment& env, const EditorValues& values, const Target& target, const Hooks& hooks);

// The columns of `fill` that a save of a shown track writes over the row as it
// is `now`: each whose value the user changed since the show, each the show
// changed while its stored value (and what it was worked out from) is still
// the one read, and with a column written those that follow from it (the
// year's category, a file's length). A changed letter case counts as a change.
Row columnsToWrite(const Row& fill, const AsShown& shown, const Row& now);

}  // namespace tracksave
