#pragma once
// Storing the track the editor shows, after its checks have passed: the track
// row filled from the values, a TAG code when the box is empty, the next track
// number for a new track, the row stored (a new row, or only the columns whose
// value changes on the shown track) together with what must follow it (its
// journal row, the export-log line of a new track: data/Outbox.h), which is
// then delivered. A TAG code given stays when a later step fails.
#include "data/Outbox.h"
#include "editor/EditorValues.h"
#include "platform/Database.h"
#include "platform/Row.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace tracksave {

struct Target {
  bool isNew = true;
  qint64 id = 0;           // the shown track, when not new
  QString loadedPath;      // the path as the track was last shown
};

struct Environment {
  const Database* tracks = nullptr;
  std::function<const Database&()> tagBase;  // opened when a code is needed
  outbox::Outbox* outbox = nullptr;          // on tracks: the journal and the export log
};

struct Hooks {
  // A TAG code was recorded in the TAG database; the window shows it at once.
  std::function<void(const QString& code)> tagCodeGiven;
  // The track row is stored: from here on the window edits this row.
  std::function<void(qint64 id, const Row& stored)> stored;
};

// The journal's action code of a save: 1 new, 3 a changed path (exact
// comparison), 2 otherwise.
int actionFor(const Target& t, const QString& pathBox);

// Runs the save. Throws on the first failing step up to the store of the
// track row (the hooks tell how far it got). The delivery of the journal row
// and the export line follows the store; what it holds back comes back as the
// one message to give (outbox::heldBackText: what is delivered later, and
// why), empty when all went well.
QStringList save(const Environment& env, const EditorValues& values, const Target& target, const Hooks& hooks);

// The columns of `fill` whose value differs from the stored row's (a changed
// letter case counts as a change).
Row changedColumns(const Row& fill, const Row& stored);

}  // namespace tracksave
