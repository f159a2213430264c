#pragma once
// The export log written anew (the tag export) while other stations go on
// delivering lines into the old one. The long work, writing every line and
// having the disk hold it, happens beside the old log without the track
// database's write lock; only the last step holds it: the lines the old log
// got since the export began are carried over, and the new log takes the
// old one's place. Deliveries append under that same lock
// (data/Outbox.h), so a line delivered during the export is in the new log,
// perhaps twice (its track may be among the export's own), never lost.
#include <QByteArray>
#include <QString>

namespace exportlog {

// Where the log stood at a moment: which file had its name and how far its
// whole lines reached.
struct LogMark {
  bool there = false;  // a regular file had the log's name
  quint64 device = 0;
  quint64 inode = 0;
  qint64 end = 0;      // where its whole lines ended
  QByteArray tail;     // its last bytes before `end`: the same file rewritten in place is told apart
};

// Measures the log of the folder. Taken while no delivery is halfway through
// an append, that is holding the track database's write lock. Throws
// ExportError when the log is there but cannot be read.
LogMark markOf(const QString& exportFolder);

class NewLog {
 public:
  // A new file beside the log of the folder, under a name of its own.
  // Throws ExportError when it cannot be made.
  explicit NewLog(const QString& exportFolder);
  ~NewLog();  // a file not put in place goes
  NewLog(const NewLog&) = delete;
  NewLog& operator=(const NewLog&) = delete;

  // Adds a line (a lineOf text; its CR LF is added). Throws ExportError.
  void add(const QString& line);
  // Writes what is gathered and has the disk hold it, so that the last step
  // has little left to sync. Throws ExportError.
  void sync();
  // The last step, holding the track database's write lock: the whole lines
  // the log got since `mark` (all of the log there now when it is another
  // file, or the same one rewritten in place) are added, the new log is
  // synced and renamed into the log's place, and the folder is synced. With
  // no line at all the log is removed instead. Returns how many lines were
  // carried over. Throws ExportError; the log there then stays as it is.
  qint64 replace(const LogMark& mark);

 private:
  void flush();
  [[noreturn]] void fail(int err) const;

  QString folder_, path_, temp_;
  int fd_ = -1;
  QByteArray pending_;  // gathered, not yet written
  qint64 lines_ = 0;
};

}  // namespace exportlog
