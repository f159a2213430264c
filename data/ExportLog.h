#pragma once
// The export log quarnelexport.log in the export folder: one line per track,
// fields joined by ";", ended by CR LF; the short line has 5 fields, the long
// one 12. A new track's line is written through the outbox (data/Outbox.h),
// which appends it once the track is stored, also after a sudden end, and
// keeps it while the folder is missing or cannot take it.
#include "core/Row.h"

#include <QList>
#include <QPair>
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
// written; a log replaced or taken away meanwhile gets the line again in the
// log now there. A folder name of blanks only names no folder: nothing is
// written and nothing thrown.
void appendLine(const QString& exportFolder, const QStringList& fields);
// The same for several lines at once (the tracks of one stored batch), in
// one write.
void appendLines(const QString& exportFolder, const QList<QStringList>& lines);

// The log as one open descriptor sees it: a delivery that knows each line's
// place (data/Outbox.cpp) measures the log, cuts back a cut-off line, reads a
// line at its place, writes and syncs through this one descriptor, so that
// what it measured is the file it writes. The log is not this program's
// alone: the tag export puts a new log in its place and the playout side
// takes the log away, at any moment. Appends go to the end of the file
// (O_APPEND): never a gap, never over another's bytes. After the sync
// stillHolds() tells whether the log's name still names the file written,
// with the lines at their places; if not, they go again into the log now
// there.
class OpenLog {
 public:
  // Opens the log of the folder; a missing log is made when `make`, with
  // the rights of a log made anew (giveNewLogRights) before another station
  // can open it where the file system allows, and otherwise holds nothing
  // (isThere() false). Throws ExportError when the folder does not exist or
  // cannot be reached, or the log cannot be opened. A folder name of blanks
  // only names no folder: nothing is opened.
  OpenLog(const QString& exportFolder, bool make);
  ~OpenLog();
  OpenLog(const OpenLog&) = delete;
  OpenLog& operator=(const OpenLog&) = delete;

  bool isThere() const { return fd_ >= 0; }

  // The length of the log's whole lines, 0 when there is none. A log that
  // does not end in a line break (an append a sudden end cut off) is cut
  // back to its last one first: a line never continues a cut-off one.
  // Throws ExportError.
  qint64 wholeLinesEnd();
  // True when the log holds `line` (a lineOf text), with its line break,
  // from byte `at` on.
  bool holdsLineAt(qint64 at, const QString& line) const;
  // Appends `lines` (lineOf texts) to the log, whose whole lines end at
  // `end`, and has the disk hold the log and its folder's entry; with no
  // lines it only syncs (lines an earlier append wrote before a sudden end).
  // Returns false, having written nothing, when the file no longer ends at
  // `end` (another program shortened or lengthened it in place, also in the
  // instant of the write: the lines are then taken back). When the
  // write or the sync fails the log is cut back to `cutBackTo` (at most
  // `end`), so that what it may not hold is written and synced again; throws
  // ExportError.
  bool append(qint64 end, const QStringList& lines, qint64 cutBackTo);
  // True when the log's name still names the file this opened (it was not
  // removed, renamed or replaced) and the file holds `line` at `at` for each
  // of `placed`. What does not hold goes again into the log now there.
  bool stillHolds(const QList<QPair<qint64, QString>>& placed) const;

 private:
  QString folder_, path_;
  int fd_ = -1;
};

// Gives a log made anew in the folder, open at fd, its rights: the export
// folder's read and write rights per user, group and everyone else, so that
// whoever may write the folder may append to the log (they may replace it
// anyway) and whoever may only read the folder reads it; its owner and the
// folder's owner read and write it (core/FileRights.h). A file system
// without ACLs gets the mode bits as near as they go. Errno-style result.
int giveNewLogRights(const QString& exportFolder, int fd);

// The bytes of `line` (a lineOf text) in the log, its line break included,
// and how many they are.
QByteArray bytesOfLine(const QString& line);
qint64 bytesOf(const QString& line);

// The log cannot be written, or the disk cannot be made to hold it, for the
// system's reason `err` (an errno).
ExportError cannotWriteError(const QString& logPath, int err);
ExportError cannotSyncError(const QString& logPath, int err);
// Has the disk hold the export folder's entries (the log's name made,
// renamed or removed there). Throws ExportError.
void syncLogFolder(const QString& exportFolder);

// How often lines go again into a log that another program replaced or took
// away during their append, before they wait for a later delivery; and the
// reason they wait then.
inline constexpr int kAttempts = 5;
QString changingLog(const QString& logPath);

// Tests only: called right before (true) and after (false) every append,
// so that a test can end the process at that moment; nullptr: nothing.
void setAppendWatcherForTests(std::function<void(bool before)> watcher);
// Tests only: the moments of a delivery at which another program may
// replace, take away or shorten the log; called with the log's path.
enum class Moment {
  Making,     // the log is not there: right before this delivery makes it
  Opened,     // the descriptor is open
  Measured,   // its whole lines are measured (and a cut-off line cut back)
  Appending,  // the file's size checked, right before the write
  Synced,     // the append is written and synced, before stillHolds
};
void setMomentWatcherForTests(std::function<void(Moment, const QString& path)> watcher);

// The fields of a track row, short (5) or long (12): folder and file name from
// `path`, numbers as decimal text, Null as empty text.
QStringList fieldsOf(const Row& track, bool extended);

}  // namespace exportlog
