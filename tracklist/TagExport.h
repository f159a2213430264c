#pragma once
// frmLijst.ExporteerTags: writes the export log anew from the list, one line
// for every shown track that has a TAG code, in the grid's order, in the
// short or long form the settings choose. The new log replaces the old one
// only when it is complete, so a failure keeps the old log. It works on the
// ids of the rows the list shows (as its last refresh found them: not a
// track another station added since) and asks the list only to put its
// cursor on the first row, so it runs without the list's window.
#include "core/Database.h"
#include "core/Query.h"
#include "core/Settings.h"

#include <QVector>
#include <functional>

namespace tagexport {

// The tracks that get a line: the record source's tracks with a TAG code, in
// the grid's order (its sort, then the key). writeLog walks the record
// source's rows in that order and passes over those without a code.
Query exportQuery(const Query& recordSource);

// Writes the log of the export folder from the record source's tracks; with no
// line to write the old log is only removed. Other stations go on meanwhile:
// the tracks are read in short reads and the new log is written beside the
// old one; the track database's write lock, under which deliveries append
// their lines, is held only for an instant at the start (to know where the
// log stood) and at the end, when the lines delivered since come along into
// the new log and it takes the old one's place (data/NewExportLog.h).
// Returns the number of the record source's lines.
// Throws DbError(ReadOnly), before anything is written, when the connection cannot write
// the track database (it could take no lock), exportlog::ExportError when the
// log cannot be written or removed (the old log then stays), DbError when the
// tracks cannot be read.
qint64 writeLog(const Database& tracks, const Query& recordSource, const QString& exportFolder, bool extended);
// The same from the rows a list shows: the tracks with these ids, in this
// order (the grid's); one deleted since is passed over.
qint64 writeLog(const Database& tracks, const QVector<qint64>& shownIds, const QString& exportFolder, bool extended);

// Tests only: the moments of writeLog at which another station may deliver
// a line or the playout side act; nullptr: nothing. At a Locked moment the
// export holds the write lock: a delivery then waits for its end.
enum class Moment {
  LockedBeforeTheMark,       // the lock is taken; the log is not measured yet
  BeforeTheRead,             // the log's place is known, the lock let go; the tracks are read next
  NewLogWritten,             // the new log is written and synced beside the old one, without the lock
  LockedBeforeTheCarryOver,  // the lock is taken for the last step; nothing is carried over yet
  LockedBeforeTheRename,     // the lines delivered meanwhile are carried over and synced; the rename is next
  // Where the new log was a file without a name and the log is there: it
  // has a hidden name beside the log now, and the rename over the log is next.
  LockedAndLinkedBesideTheLog,
};
void setMomentWatcherForTests(std::function<void(Moment)> watcher);

// The whole operation, as toolbar button 10 runs it, on the rows the list
// shows (their ids, in the grid's order), into the export folder and form
// the settings choose; once the log is written `toFirstRow` puts the list's
// cursor on its first row. A station
// that may not write the track database is told so, naming the file and the
// reason, and exports nothing; so is one that could not replace the log
// because the export folder has the sticky bit and the log is another
// user's, before anything is asked.
void exporteerTags(const Database& tracks, const QVector<qint64>& shownIds, const Settings& s,
                   const std::function<void()>& toFirstRow);

}  // namespace tagexport
