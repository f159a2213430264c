#pragma once
// The export log quarnelexport.log in the export folder: one line per track,
// fields joined by ";", ended by CR LF; the short line has 5 fields, the long
// one 12. A new track's line is written through the outbox (data/Outbox.h),
// which appends it once the track is stored, also after a sudden end, and
// keeps it while the folder is missing or cannot take it.
#include "core/Row.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

namespace exportlog {

class ExportError : public std::runtime_error {
 public:
  explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString fileName();  // "quarnelexport.log"
QString logPath(const QString& exportFolder);

// The line of the given fields: joined by ";" as they are, except that a line
// break or NUL inside a field becomes a blank so that one track is one line.
QString lineOf(const QStringList& fields);

// Appends one line to the log of the folder and has the disk hold it and the
// folder's entry of the log. Throws ExportError when the folder does not
// exist or cannot be reached, or the file cannot be written or synced; a
// write or sync that fails is taken back, so the log never ends in half a
// line and a line whose sync failed is written again, never taken for
// written. A folder name of blanks only names no folder: nothing is written
// and nothing thrown.
void appendLine(const QString& exportFolder, const QStringList& fields);
// The same for several lines at once (the tracks of one stored batch), in
// one write.
void appendLines(const QString& exportFolder, const QList<QStringList>& lines);

// The steps of a delivery that knows each line's place in the log
// (data/Outbox.cpp), taken while it holds the track database's write lock:
//
// The length of the log's whole lines, 0 when there is none. A log that does
// not end in a line break (an append a sudden end cut off) is cut back to
// its last one first: a line never continues a cut-off one. Throws
// ExportError as above.
qint64 wholeLinesEnd(const QString& exportFolder);
// True when the log holds `line` (a lineOf text), with its line break, from
// byte `at` on.
bool holdsLineAt(const QString& exportFolder, qint64 at, const QString& line);
// The bytes `line` takes in the log, its line break included.
qint64 bytesOf(const QString& line);
// Appends `lines` (lineOf texts) to a log of `end` bytes (wholeLinesEnd) and
// has the disk hold the log and its folder's entry; with no lines it only
// syncs (lines an earlier append wrote before a sudden end). When the write
// or the sync fails the log is cut back to `cutBackTo` (at most `end`), so
// that what it may not hold is written and synced again. Throws ExportError.
void appendAt(const QString& exportFolder, qint64 end, const QStringList& lines, qint64 cutBackTo);

// Tests only: called right before (true) and after (false) every append,
// so that a test can end the process at that moment; nullptr: nothing.
void setAppendWatcherForTests(std::function<void(bool before)> watcher);

// The fields of a track row, short (5) or long (12): folder and file name from
// `path`, numbers as decimal text, Null as empty text.
QStringList fieldsOf(const Row& track, bool extended);

}  // namespace exportlog
