#include "data/NewExportLog.h"

#include "data/ExportLog.h"
#include "data/LogFile.h"
#include "core/FileRights.h"
#include "core/NativeName.h"
#include "core/StationFiles.h"
#include "core/UnnamedFiles.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exportlog {
namespace {

// Gathered lines are written, and a log compared, in pieces of about this size.
constexpr qint64 kPiece = 1 << 20;

QByteArray native(const QString& path) { return fileutil::nativeName(path); }

int openForReading(const QString& path) {
  int fd;
  do fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes the descriptor when it goes.
struct Closing {
  int fd;
  ~Closing() {
    if (fd >= 0) ::close(fd);
  }
};

// Memory for comparing a log piece by piece, the same for every comparison
// of a thread: new memory costs its first touch, and the comparisons run
// holding the write lock.
QByteArray& piece() {
  thread_local QByteArray buffer(kPiece, '\0');
  return buffer;
}

// True when the file holds exactly `bytes` from its start on.
bool beginsWith(int fd, const QByteArray& bytes) {
  char* const into = piece().data();
  for (qint64 at = 0; at < bytes.size(); at += kPiece) {
    const qint64 n = std::min<qint64>(kPiece, bytes.size() - at);
    if (logfile::readInto(fd, at, into, n) != n ||
        std::memcmp(into, bytes.constData() + at, static_cast<size_t>(n)) != 0)
      return false;
  }
  return true;
}

// The log, open for reading; -1 when there is none (a missing folder, or
// something else with its name). Throws ExportError when it cannot be read.
int openLog(const QString& path, struct stat& st) {
  const int fd = openForReading(path);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return -1;
    throw cannotWriteError(path, errno);
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw cannotWriteError(path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sameFile(const LogMark& mark, const struct stat& st) {
  return mark.there && mark.device == static_cast<quint64>(st.st_dev) && mark.inode == static_cast<quint64>(st.st_ino);
}

// The whole lines of the log open at fd that a log measured at `mark` did
// not hold: past the mark when it is still the same file, grown only at its
// end, with the very bytes it had up to the mark, and no delivery found it
// begun anew since; all of them otherwise (the playout side took the old log
// away and a delivery made a new one, which may have the old one's file
// number, or the file was emptied in place and refilled, perhaps with the
// very lines it held). A line may so come twice, never not at all.
QByteArray linesSince(int fd, const struct stat& st, const QString& path, const LogMark& mark, qint64 renewals) {
  const qint64 end = logfile::wholeLinesEnd(fd, st.st_size);
  if (end < 0) throw cannotWriteError(path, errno);
  const bool grown = renewals == mark.renewals && sameFile(mark, st) && end >= mark.end && beginsWith(fd, mark.lines);
  const qint64 from = grown ? mark.end : 0;
  const QByteArray lines = logfile::readAt(fd, from, end - from);
  if (lines.size() != end - from) throw cannotWriteError(path, EIO);
  return lines;
}

}  // namespace

LogMark markOf(const QString& exportFolder, LogMark before) {
  (void)piece();  // its first touch here, not in a comparison under the lock
  const QString path = logPath(exportFolder);
  struct stat st {};
  const int fd = openLog(path, st);
  if (fd < 0) return {};
  const Closing closing{fd};
  LogMark mark;
  mark.end = logfile::wholeLinesEnd(fd, st.st_size);
  if (mark.end < 0) throw cannotWriteError(path, errno);
  // What was read a moment before is checked, and only what came since is
  // read: the bytes are in memory touched already.
  qint64 known = 0;
  if (sameFile(before, st) && mark.end >= before.end && beginsWith(fd, before.lines)) {
    mark.lines = std::move(before.lines);
    known = mark.lines.size();
  }
  mark.lines.resize(mark.end);
  if (logfile::readInto(fd, known, mark.lines.data() + known, mark.end - known) != mark.end - known)
    throw cannotWriteError(path, EIO);
  // Room for a few lines more, so that the next reading need not move them.
  mark.lines.reserve(mark.end + kPiece);
  mark.there = true;
  mark.device = static_cast<quint64>(st.st_dev);
  mark.inode = static_cast<quint64>(st.st_ino);
  return mark;
}

namespace {

std::function<void()>& besideTheLogWatcher() {
  static std::function<void()> w;
  return w;
}

}  // namespace

void setBesideTheLogWatcherForTests(std::function<void()> watcher) { besideTheLogWatcher() = std::move(watcher); }

int removeLeftovers(const QString& exportFolder) {
  if (exportFolder.trimmed().isEmpty()) return 0;
  return stationfiles::removeLeftovers(exportFolder, fileName());
}

NewLog::NewLog(const QString& exportFolder) : folder_(exportFolder), path_(logPath(exportFolder)) {
  removeLeftovers(folder_);
  fd_ = unnamedfiles::create(folder_, 0666);
  if (fd_ < 0 && errno != EOPNOTSUPP) fail(errno);
  // No files without a name here: a hidden name of this station's, made here
  // and nowhere else (O_EXCL); readable by whoever reads the log, as the
  // umask allows.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    named_ = stationfiles::nameBeside(folder_, fileName());
    fd_ = ::open(native(named_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) {
      const int err = errno;
      named_.clear();
      fail(err);
    }
  }
  // The log's rights carry over to the new one, for the users they name:
  // whoever may append to the log now, its owner among them, may append to
  // the new one, which this station's user owns. A file system without ACLs
  // gets the mode bits as near as they go. Without a log, those of a log
  // made anew.
  struct stat old {};
  if (::stat(native(path_).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
    const int err = filerights::giveLike(path_, fd_);
    if (err != 0 && err != EOPNOTSUPP) (void)::fchmod(fd_, old.st_mode & 07777);
  } else {
    (void)giveNewLogRights(folder_, fd_);
  }
}

NewLog::~NewLog() {
  dropFile();
  if (oldLog_ >= 0) ::close(oldLog_);
}

void NewLog::dropFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!named_.isEmpty()) ::unlink(native(named_).constData());
  named_.clear();
}

void NewLog::fail(int err) const { throw cannotWriteError(path_, err); }

void NewLog::add(const QString& line) {
  pending_ += bytesOfLine(line);
  ++lines_;
  if (pending_.size() >= kPiece) flush();
}

void NewLog::flush() {
  if (pending_.isEmpty()) return;
  if (!logfile::writeAll(fd_, pending_)) fail(errno);
  pending_.clear();
}

void NewLog::sync() {
  flush();
  if (::fsync(fd_) != 0) throw cannotSyncError(path_, errno);
}

qint64 NewLog::carryOver(const LogMark& mark, qint64 renewals) {
  struct stat st {};
  QByteArray carried;
  if (const int fd = openLog(path_, st); fd >= 0) {
    // Kept open until the new log is in place and the lock let go: the old
    // file's memory is given back then, not while others wait.
    oldLog_ = fd;
    carried = linesSince(fd, st, path_, mark, renewals);
  }
  const qint64 count = carried.count('\n');
  pending_ += carried;
  lines_ += count;
  // Its own lines are on disk already (sync()); what came along must be too
  // before the file takes the log's place.
  if (!pending_.isEmpty()) sync();
  return count;
}

void NewLog::putInPlace() {
  flush();
  if (lines_ == 0) {
    // Nothing to write: the log goes, as a new empty export. The new file
    // goes first, so that the folder's sync below holds no name of it. Only
    // a file: whatever else has the log's name is not the log's to remove.
    dropFile();
    struct stat st {};
    const QByteArray name = native(path_);
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(name.constData()) != 0 &&
        errno != ENOENT)
      fail(errno);
  } else {
    if (named_.isEmpty()) {
      // A file without a name gets the log's; where the log is there, a
      // hidden name of this station's first, and over the log from there.
      int err = unnamedfiles::link(fd_, path_);
      for (int attempt = 0; err == EEXIST && attempt < 100; ++attempt) {
        named_ = stationfiles::nameBeside(folder_, fileName());
        err = unnamedfiles::link(fd_, named_);
        if (err != 0) named_.clear();
      }
      if (err != 0) fail(err);
      if (!named_.isEmpty() && besideTheLogWatcher()) besideTheLogWatcher()();
    }
    if (!named_.isEmpty()) {
      if (::rename(native(named_).constData(), native(path_).constData()) != 0) fail(errno);
      named_.clear();
    }
    ::close(fd_);
    fd_ = -1;
  }
  // Replaced: what is reported now is a done export, whatever the sync says.
  try {
    syncLogFolder(folder_);
  } catch (const ExportError& e) {
    qWarning().noquote() << "Tag-export:" << e.what();
  }
}

}  // namespace exportlog
