#pragma once
// The delete of a track record with its delete row in the sync journal, and
// the completion at start of a delete that a sudden end cut off.
//
// The journal (quarsync.mdb) and the track (quarnel.mdb) lie in two files,
// which SQLite cannot commit as one. The journal's row commits first, so that
// the playout side never misses a delete; with it, in the same journal
// transaction, goes a small pending record (table QuarnelPendingDelete of
// quarsync.mdb, beside the journal table, which keeps its form), cleared
// once the track's delete has committed. A pending record found at the next
// start is a delete the user confirmed whose record delete never committed:
// the start completes it. The pending table holds at most the deletes under
// way, so the start reads a handful of rows whatever the size of the track
// table or the journal.
#include "platform/Database.h"
#include "platform/Row.h"
#include "platform/Settings.h"

#include <QDateTime>
#include <optional>

namespace trackdeletion {

// Deletes the track record `id` with its delete row (journal not open: no
// row), or neither. Gives the record as it was; nothing when the track is not
// there. Throws DbError.
std::optional<Row> remove(const Database& tracks, const Database& journal, qint64 id, const QDateTime& now);

// Completes the deletes left pending in the journal: each track still there
// (the same id, track number and TAG code) is deleted as the list deletes it
// (its record only). Returns how many tracks went. Throws DbError.
int completeInterrupted(const Database& tracks, const Database& journal);

// The start's completion, on the station's track database and the list's
// journal (when that file is there, synchronisation on or off): the pending
// deletes, then a batch run's pending changes (data/PendingChanges.h). Silent: a
// file that cannot be read or written now keeps its pending records for the
// next start.
void completeAtStart(const Settings& s);

}  // namespace trackdeletion
