#pragma once
// The delete of a track record with its delete row in the sync journal
// (data/Outbox.h: recorded with the delete, delivered after it), and the
// completion at start of what an earlier version kept in quarsync.mdb for a
// delete or a batch run under way (table QuarnelPendingDelete: a delete row
// committed before its track's delete; QuarnelPendingChange, see
// data/PendingChanges.h).
#include "platform/Database.h"
#include "platform/Row.h"
#include "platform/Settings.h"

#include <QDateTime>
#include <optional>

namespace outbox {
class Outbox;
}

namespace trackdeletion {

// Deletes the track record `id` and records its delete row in the outbox
// (no journal: no row), in one transaction; the caller delivers it. Gives
// the record as it was; nothing when the track is not there. Throws DbError
// when the delete cannot be stored.
std::optional<Row> remove(const Database& tracks, outbox::Outbox& box, qint64 id, const QDateTime& now);

// Completes the deletes an earlier version left pending in the journal: each
// track still there (the same id, track number and TAG code) is deleted as
// the list deletes it (its record only). Returns how many tracks went.
// Throws DbError.
int completeInterrupted(const Database& tracks, const Database& journal);

// The start's completion of those records, on the station's track database
// and the list's journal (when that file is there, synchronisation on or
// off): the pending deletes, then a batch run's pending changes. Returns the
// changes completed; silent: a file that cannot be read or written now keeps
// its records for the next start.
int completeAtStart(const Settings& s);

}  // namespace trackdeletion
