#pragma once
// The export log written anew (the tag export) while other stations go on
// delivering lines into the old one. The long work, writing every line and
// having the disk hold it, happens beside the old log without the track
// database's write lock; only the last step holds it: the lines the old log
// got since the export began are carried over, and the new log takes the
// old one's place. Deliveries append under that same lock
// (data/Outbox.h), so a line delivered during the export is in the new log,
// perhaps twice (its track may be among the export's own), never lost.
//
// The new log is a file without a name until it takes the log's place, where
// the file system has such files: nothing of it stays however the program
// ends. Elsewhere (a network share) it has a hidden name of this station's
// (core/StationFiles.h), and what a sudden end left of it goes at the
// station's next start or its next export.
#include <QByteArray>
#include <QString>
#include <functional>

namespace exportlog {

// Where the log stood at a moment: which file had its name and its whole
// lines then.
struct LogMark {
  bool there = false;  // a regular file had the log's name
  quint64 device = 0;
  quint64 inode = 0;
  qint64 end = 0;      // where its whole lines ended
  QByteArray lines;    // its bytes up to `end`: the same file rewritten in place is told apart
  qint64 renewals = 0;  // the deliveries' count of the log begun anew then (data/LogRenewals.h)
};

// Measures the log of the folder. Taken while no delivery is halfway through
// an append, that is holding the track database's write lock; `before`, the
// log measured a moment earlier without the lock, spares reading again what
// it holds still (the lock is held for less). Throws ExportError when the
// log is there but cannot be read.
LogMark markOf(const QString& exportFolder, LogMark before = {});

// Removes the new logs this station's exports left beside the log of the
// folder when they ended suddenly (a file of another station, or of an
// export still running, stays). Silent; returns how many went.
int removeLeftovers(const QString& exportFolder);

// Tests only: called in putInPlace when a new log that was a file without a
// name has a hidden name beside the log and the rename is next; nullptr:
// nothing.
void setBesideTheLogWatcherForTests(std::function<void()> watcher);

class NewLog {
 public:
  // A new file beside the log of the folder, without a name or under a
  // hidden one of this station's; this station's leftovers go first. Throws
  // ExportError when it cannot be made.
  explicit NewLog(const QString& exportFolder);
  ~NewLog();  // a file not put in place goes
  NewLog(const NewLog&) = delete;
  NewLog& operator=(const NewLog&) = delete;

  // Adds a line (a lineOf text; its CR LF is added). Throws ExportError.
  void add(const QString& line);
  // Writes what is gathered and has the disk hold it, so that the last step
  // has little left to sync. Throws ExportError.
  void sync();

  // The last step, both parts holding the track database's write lock:
  // first the whole lines the log got since `mark` are added (past the mark
  // when it is still the same file with the same bytes up to the mark and
  // no delivery found it begun anew since, `renewals` being the deliveries'
  // count now; all of the log there now when it is another file, or the
  // same one rewritten in place or emptied and filled again) and the new
  // log is synced; returns how many lines came along.
  qint64 carryOver(const LogMark& mark, qint64 renewals);
  // Then the new log takes the log's place and the folder is synced. With no
  // line at all, neither its own nor carried over, the log is removed
  // instead. Throws ExportError only while the log there stays as it is:
  // once the new log has its place (or the old one is gone), the export is
  // done, and a folder sync the disk refuses then is only noted (the next
  // delivery into the log syncs the folder again, or fails). A folder's
  // sticky bit refuses both over another user's log (EPERM), which
  // filerights::keptByStickyFolder tells beforehand.
  void putInPlace();

 private:
  [[noreturn]] void fail(int err) const;
  void flush();
  void dropFile();  // the file not put in place goes

  QString folder_, path_;
  QString named_;       // its hidden name; empty while it has none
  int fd_ = -1;
  int oldLog_ = -1;     // the log carried from, open until this goes
  QByteArray pending_;  // gathered, not yet written
  qint64 lines_ = 0;    // its own and those carried over
};

}  // namespace exportlog
