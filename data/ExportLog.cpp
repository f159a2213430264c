#include "data/ExportLog.h"

#include "data/LogFile.h"
#include "core/FileRights.h"
#include "core/FileUtility.h"
#include "core/SystemText.h"
#include "core/UnnamedFiles.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exportlog {

QString fileName() { return QStringLiteral("quarnelexport.log"); }

QString logPath(const QString& exportFolder) { return fileutil::join(exportFolder, fileName()); }

QString lineOf(const QStringList& fields) {
  QStringList clean;
  clean.reserve(fields.size());
  for (QString f : fields) {
    for (QChar& c : f) {
      if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0) c = QLatin1Char(' ');
    }
    clean << f;
  }
  return clean.join(QLatin1Char(';'));
}

namespace {
std::function<void(bool)>& watcher() {
  static std::function<void(bool)> w;
  return w;
}
std::function<void(Moment, const QString&)>& momentWatcher() {
  static std::function<void(Moment, const QString&)> w;
  return w;
}
void moment(Moment m, const QString& path) {
  if (momentWatcher()) momentWatcher()(m, path);
}
}  // namespace

void setAppendWatcherForTests(std::function<void(bool before)> w) { watcher() = std::move(w); }
void setMomentWatcherForTests(std::function<void(Moment, const QString&)> w) { momentWatcher() = std::move(w); }

namespace {

// ExportPath of blanks only: no such folder, and nothing to keep lines for.
bool namesNoFolder(const QString& folder) { return folder.trimmed().isEmpty(); }

void requireFolder(const QString& folder) {
  if (!fileutil::folderExists(folder))
    throw ExportError(QStringLiteral("De exportmap %1 bestaat niet of is niet bereikbaar.").arg(folder));
}

[[noreturn]] void cannotWrite(const QString& path, int err) { throw cannotWriteError(path, err); }

[[noreturn]] void cannotSync(const QString& path, int err) { throw cannotSyncError(path, err); }

qint64 sizeOf(int fd, const QString& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) cannotWrite(path, errno);
  return st.st_size;
}

// Makes the log anew, with its rights before any other station can open it
// where the file system has files without a name (named once it has them);
// elsewhere (a share) under its name, given them at once. Errno-style
// result; EEXIST when another station made it first. The log is then
// opened by its name like any other: the descriptor that appends names it.
int makeLog(const QString& folder, const QString& path) {
  bool unnamed = false;
  const int fd = unnamedfiles::createFor(path, 0666, &unnamed);
  if (fd < 0) return errno;
  (void)giveNewLogRights(folder, fd);
  const int err = unnamed ? unnamedfiles::link(fd, path) : 0;
  ::close(fd);
  return err;
}

}  // namespace

int giveNewLogRights(const QString& exportFolder, int fd) { return filerights::giveLike(exportFolder, fd); }

QByteArray bytesOfLine(const QString& line) { return (line + QStringLiteral("\r\n")).toUtf8(); }

qint64 bytesOf(const QString& line) { return bytesOfLine(line).size(); }

ExportError cannotWriteError(const QString& path, int err) {
  return ExportError(QStringLiteral("Het exportbestand %1 kan niet geschreven worden: %2").arg(path, systemtext::ofErrno(err)));
}

ExportError cannotSyncError(const QString& path, int err) {
  return ExportError(
      QStringLiteral("Het exportbestand %1 kan niet naar schijf geschreven worden: %2").arg(path, systemtext::ofErrno(err)));
}

// The folder's entry of the log: without it a power cut can take the file
// away with its lines. Synced at every delivery, so that one that failed is
// made good by the next.
void syncLogFolder(const QString& folder) {
  if (const int err = fileutil::syncFolder(folder))
    throw ExportError(
        QStringLiteral("De exportmap %1 kan niet naar schijf geschreven worden: %2").arg(folder, systemtext::ofErrno(err)));
}

QString changingLog(const QString& path) {
  return QStringLiteral("Het exportbestand %1 werd bij elke poging tijdens het schrijven vervangen of weggenomen.")
      .arg(path);
}

void appendLine(const QString& exportFolder, const QStringList& fields) { appendLines(exportFolder, {fields}); }

void appendLines(const QString& exportFolder, const QList<QStringList>& lines) {
  if (lines.isEmpty() || namesNoFolder(exportFolder)) return;
  QStringList texts;
  for (const QStringList& fields : lines) texts << lineOf(fields);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    OpenLog log(exportFolder, true);
    const qint64 end = log.wholeLinesEnd();
    if (!log.append(end, texts, end)) continue;
    QList<QPair<qint64, QString>> placed;
    qint64 at = end;
    for (const QString& t : texts) {
      placed.append({at, t});
      at += bytesOf(t);
    }
    if (log.stillHolds(placed)) return;
  }
  throw ExportError(changingLog(logPath(exportFolder)));
}

OpenLog::OpenLog(const QString& exportFolder, bool make) : folder_(exportFolder), path_(logPath(exportFolder)) {
  if (namesNoFolder(exportFolder)) return;
  requireFolder(exportFolder);
  // A log that is not there is made only with `make`, never to be measured.
  // Another station may make it, or the playout side take it, in between.
  const QByteArray name = QFile::encodeName(path_);
  for (int attempt = 0;; ++attempt) {
    do fd_ = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) break;
    if (errno != ENOENT) cannotWrite(path_, errno);
    if (!make) return;
    if (attempt == kAttempts) throw ExportError(changingLog(path_));
    moment(Moment::Making, path_);
    if (const int err = makeLog(folder_, path_); err != 0 && err != EEXIST) cannotWrite(path_, err);
  }
  moment(Moment::Opened, path_);
}

OpenLog::~OpenLog() {
  if (fd_ >= 0) ::close(fd_);
}

qint64 OpenLog::wholeLinesEnd() {
  if (fd_ < 0) return 0;
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  if (size < 0) cannotWrite(path_, errno);
  const qint64 end = logfile::wholeLinesEnd(fd_, size);
  if (end < 0) cannotWrite(path_, errno);
  if (end != size && ::ftruncate(fd_, end) != 0) cannotWrite(path_, errno);
  moment(Moment::Measured, path_);
  return end;
}

bool OpenLog::holdsLineAt(qint64 at, const QString& line) const {
  if (fd_ < 0 || at < 0) return false;
  const QByteArray wanted = bytesOfLine(line);
  return logfile::readAt(fd_, at, wanted.size()) == wanted;
}

bool OpenLog::append(qint64 end, const QStringList& lines, qint64 cutBackTo) {
  if (fd_ < 0) return true;
  QByteArray bytes;
  for (const QString& line : lines) bytes += bytesOfLine(line);
  if (watcher() && !bytes.isEmpty()) watcher()(true);
  // Written at the file's end only while that is where its whole lines end:
  // a file another program cut or lengthened in place gets nothing glued
  // onto a line of its own, and the places the records keep still hold.
  if (sizeOf(fd_, path_) != end) return false;
  moment(Moment::Appending, path_);
  // What this delivery may not have on disk goes again: a write or sync
  // that fails leaves nothing it could have half done. Never past the end:
  // a file made shorter meanwhile gets no gap.
  const auto cutBack = [&] {
    const qint64 to = std::min(cutBackTo, end);
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > to) (void)!::ftruncate(fd_, to);
  };
  if (!bytes.isEmpty()) {
    if (!logfile::writeAll(fd_, bytes)) {
      const int err = errno;
      cutBack();
      cannotWrite(path_, err);
    }
    // The file changed in place in the instant since its size was checked:
    // the lines went to its end as it is now, perhaps onto a cut-off line.
    // They are taken back, and go again at places in the file as it is.
    const off_t after = ::lseek(fd_, 0, SEEK_CUR);
    if (after != end + bytes.size()) {
      if (after >= bytes.size() && sizeOf(fd_, path_) == after) (void)!::ftruncate(fd_, after - bytes.size());
      return false;
    }
  }
  // The descriptor that wrote: an error of the write-back is reported to it.
  // Linux reports such an error once and then calls the pages clean, so a
  // later sync would succeed without them: the lines are taken back instead.
  if (::fsync(fd_) != 0) {
    const int err = errno;
    cutBack();
    cannotSync(path_, err);
  }
  syncLogFolder(folder_);
  moment(Moment::Synced, path_);
  if (watcher() && !bytes.isEmpty()) watcher()(false);
  return true;
}

bool OpenLog::stillHolds(const QList<QPair<qint64, QString>>& placed) const {
  // No folder named: there is nothing to hold lines for.
  if (fd_ < 0) return placed.isEmpty() || namesNoFolder(folder_);
  struct stat mine {}, named {};
  if (::fstat(fd_, &mine) != 0 || ::stat(QFile::encodeName(path_).constData(), &named) != 0) return false;
  if (mine.st_dev != named.st_dev || mine.st_ino != named.st_ino) return false;
  for (const auto& [at, line] : placed)
    if (!holdsLineAt(at, line)) return false;
  return true;
}

QStringList fieldsOf(const Row& track, bool extended) {
  const QString path = track.text("path");
  QStringList f{track.text("TrackID"), track.text("Artiest"), track.text("Titel"),
                fileutil::folderOf(path), fileutil::fileNameOf(path)};
  if (extended) {
    for (const char* col : {"Jaartal", "Jaarcat", "Taal", "Tempo", "Genre", "LengteMin", "LengteSec"})
      f << track.text(QString::fromLatin1(col));
  }
  return f;
}

}  // namespace exportlog
