#pragma once
// How the tag export tells a log that was emptied in place and filled again
// from one that only grew at its end. The bytes alone cannot: the same batch
// delivered again writes the very lines the log held. The deliveries can:
// each places its lines holding the track database's write lock and knows
// where their append begins. A delivery that begins at the log's start, or
// before where the last delivery's lines ended, finds the log begun anew (the
// playout side emptied it, took it away, or cut it short) and counts that,
// per export folder, in the track database, in the transaction that keeps
// the lines' places. The tag export reads the count holding the same lock
// as it marks the log and again at its last step: a count that moved means
// every line of the log there then may be new.
#include "core/Database.h"

#include <QString>

namespace exportlog {

// The count for the log of the folder (as the settings name it); 0 where no
// delivery counted yet. Throws DbError.
qint64 renewalsOf(const Database& tracks, const QString& exportFolder);

// Within the transaction that keeps the places of lines about to be
// appended to the log of the folder, the first at `begin`, the last ending
// at `end`: counts a log begun anew and keeps where the lines end. Throws
// DbError.
void notePlaced(const Database& tracks, const QString& exportFolder, qint64 begin, qint64 end);

}  // namespace exportlog
