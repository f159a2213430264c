#pragma once
// The completion at start of a batch run of an earlier version whose two
// files a sudden end cut apart.
//
// That version stored the journal's rows of a batch's changed tracks first,
// with the tracks' ids in table QuarnelPendingChange of quarsync.mdb; a batch
// whose track database never committed left rows that report values the
// tracks do not hold. The start gives each
// pending track that is still there one more changed-track row, a copy of
// the track as it is now: the playout side's last word on it is then what
// the database holds, and a later edit of another station is never undone.
#include "core/Database.h"

namespace pendingchanges {

// Appends the rows and clears the pending records, in one journal
// transaction. Returns the rows appended. Throws DbError.
int completeInterrupted(const Database& tracks, const Database& journal);

}  // namespace pendingchanges
