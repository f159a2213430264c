#include "data/NewExportLog.h"

#include "data/ExportLog.h"
#include "data/LogFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exportlog {
namespace {

// How much of the log's end the mark keeps: a few lines' worth.
constexpr qint64 kTail = 512;
// Gathered lines are written in pieces of about this size.
constexpr qint64 kPiece = 1 << 20;

int openForReading(const QString& path) {
  int fd;
  do fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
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

// The whole lines of the log there now that a log measured at `mark` did
// not hold: past the mark when it is still the same file, grown only at its
// end; all of them otherwise (the playout side took the old log away and a
// delivery made a new one, or the file was rewritten in place). A line may
// so come twice, never not at all.
QByteArray linesSince(const QString& path, const LogMark& mark) {
  const int fd = openForReading(path);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    throw cannotWriteError(path, errno);
  }
  const Closing closing{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw cannotWriteError(path, errno);
  if (!S_ISREG(st.st_mode)) return {};
  const qint64 end = logfile::wholeLinesEnd(fd, st.st_size);
  if (end < 0) throw cannotWriteError(path, errno);
  const bool sameFile = mark.there && mark.device == static_cast<quint64>(st.st_dev) &&
                        mark.inode == static_cast<quint64>(st.st_ino);
  qint64 from = 0;
  if (sameFile && end >= mark.end &&
      logfile::readAt(fd, mark.end - mark.tail.size(), mark.tail.size()) == mark.tail)
    from = mark.end;
  const QByteArray lines = logfile::readAt(fd, from, end - from);
  if (lines.size() != end - from) throw cannotWriteError(path, EIO);
  return lines;
}

}  // namespace

LogMark markOf(const QString& exportFolder) {
  const QString path = logPath(exportFolder);
  LogMark mark;
  const int fd = openForReading(path);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return mark;
    throw cannotWriteError(path, errno);
  }
  const Closing closing{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw cannotWriteError(path, errno);
  if (!S_ISREG(st.st_mode)) return mark;
  mark.end = logfile::wholeLinesEnd(fd, st.st_size);
  if (mark.end < 0) throw cannotWriteError(path, errno);
  mark.there = true;
  mark.device = static_cast<quint64>(st.st_dev);
  mark.inode = static_cast<quint64>(st.st_ino);
  const qint64 from = std::max<qint64>(0, mark.end - kTail);
  mark.tail = logfile::readAt(fd, from, mark.end - from);
  return mark;
}

NewLog::NewLog(const QString& exportFolder) : folder_(exportFolder), path_(logPath(exportFolder)) {
  // A name of its own beside the log, made here and nowhere else (O_EXCL);
  // readable by whoever reads the log, as the umask allows.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = path_ + QStringLiteral(".%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    fd_ = ::open(QFile::encodeName(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) fail(errno);
  }
  // The log's own rights carry over to the new one, as they were.
  struct stat old {};
  if (::stat(QFile::encodeName(path_).constData(), &old) == 0 && S_ISREG(old.st_mode))
    (void)::fchmod(fd_, old.st_mode & 07777);
}

NewLog::~NewLog() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(QFile::encodeName(temp_).constData());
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

qint64 NewLog::replace(const LogMark& mark) {
  flush();
  const QByteArray carried = linesSince(path_, mark);
  const qint64 count = carried.count('\n');
  if (lines_ == 0 && count == 0) {
    // Nothing to write: the log goes, as a new empty export. Only a file:
    // whatever else has its name is not the log's to remove.
    struct stat st {};
    const QByteArray name = QFile::encodeName(path_);
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(name.constData()) != 0 &&
        errno != ENOENT)
      fail(errno);
  } else {
    if (!logfile::writeAll(fd_, carried)) fail(errno);
    if (::fsync(fd_) != 0) throw cannotSyncError(path_, errno);
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) fail(errno);
    ::close(fd_);
    fd_ = -1;
  }
  syncLogFolder(folder_);
  return count;
}

}  // namespace exportlog
