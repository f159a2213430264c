#pragma once
// How the tag export tells a log that was emptied in place and filled again
// from one that only grew at its end. The bytes alone cannot: the same batch
// delivered again writes the very lines the log held. The deliveries can:
// each places its lines holding the track database's write lock and knows
// where their append begins. A delivery that begins at the log's start, or
// before where the last delivery's lines ended, finds the log begun anew (the
// playout side emptied it, took it away, or cut it short) and counts that in
// the track database, in the transaction that keeps the lines' places. The
// tag export reads the count holding the same lock as it marks the log and
// again at its last step: a count that moved means every line of the log
// there then may be new.
//
// There is one count for the track database, whatever the folder a delivery
// goes to: stations reach one share by different mount points, and their
// settings spell the same folder differently. A count that a delivery into
// another folder's log raised only has the export carry lines again: a line
// may come twice, never not at all.
#include "core/Database.h"

namespace exportlog {

// The count; 0 where no delivery counted yet. Counts an older version of
// the program kept per folder add to it. Throws DbError.
qint64 renewalsOf(const Database& tracks);

// Within the transaction that keeps the places of lines about to be
// appended to a log, the first at `begin`, the last ending at `end`: counts
// a log begun anew and keeps where the lines end. Throws DbError.
void notePlaced(const Database& tracks, qint64 begin, qint64 end);

}  // namespace exportlog
