#pragma once
// The completion at start of what an earlier version kept in the list's
// journal (quarsync.mdb) for a delete or a batch run under way: table
// QuarnelPendingDelete, a delete row committed before its track's delete;
// table QuarnelPendingChange, see data/PendingChanges.h. This version writes
// neither; the start completes what is left once.
#include "core/Database.h"
#include "core/Settings.h"

namespace earlierpending {

// Completes the deletes an earlier version left pending in the journal: each
// track still there (the same id, track number and TAG code) is deleted as
// the list deletes it (its record only). Returns how many tracks went.
// Throws DbError.
int completeDeletes(const Database& tracks, const Database& journal);

// The start's completion of those records, on the station's track database
// and the list's journal (when that file is there, synchronisation on or
// off): the pending deletes, then a batch run's pending changes. Returns the
// changes completed; silent: a file that cannot be read or written now keeps
// its records for the next start.
int completeAtStart(const Settings& s);

}  // namespace earlierpending
