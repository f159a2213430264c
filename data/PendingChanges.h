#pragma once
// The completion at start of a batch whose two files a sudden end cut apart.
//
// A batch run stores the journal's rows of its changed tracks first, with the
// tracks' ids in table QuarnelPendingChange of quarsync.mdb
// (batch/RunWrites.h); a batch whose track database never committed leaves
// rows that report values the tracks do not hold. The start gives each
// pending track that is still there one more changed-track row, a copy of
// the track as it is now: the playout side's last word on it is then what
// the database holds, and a later edit of another station is never undone.
#include "platform/Database.h"

namespace pendingchanges {

// Appends the rows and clears the pending records, in one journal
// transaction. Returns the rows appended. Throws DbError.
int completeInterrupted(const Database& tracks, const Database& journal);

}  // namespace pendingchanges
