#include "data/ExportLog.h"

#include "core/FileUtility.h"
#include "core/SystemText.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
}  // namespace

void setAppendWatcherForTests(std::function<void(bool before)> w) { watcher() = std::move(w); }

namespace {

// ExportPath of blanks only: no such folder, and nothing to keep lines for.
bool namesNoFolder(const QString& folder) { return folder.trimmed().isEmpty(); }

void requireFolder(const QString& folder) {
  if (!fileutil::folderExists(folder))
    throw ExportError(QStringLiteral("De exportmap %1 bestaat niet of is niet bereikbaar.").arg(folder));
}

[[noreturn]] void cannotWrite(const QString& path, int err) {
  throw ExportError(QStringLiteral("Het exportbestand %1 kan niet geschreven worden: %2").arg(path, systemtext::ofErrno(err)));
}

[[noreturn]] void cannotSync(const QString& path, int err) {
  throw ExportError(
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

// A descriptor that closes itself.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}

QByteArray bytesOfLine(const QString& line) { return (line + QStringLiteral("\r\n")).toUtf8(); }

}  // namespace

void appendLine(const QString& exportFolder, const QStringList& fields) { appendLines(exportFolder, {fields}); }

void appendLines(const QString& exportFolder, const QList<QStringList>& lines) {
  if (lines.isEmpty() || namesNoFolder(exportFolder)) return;
  QStringList texts;
  for (const QStringList& fields : lines) texts << lineOf(fields);
  const qint64 end = wholeLinesEnd(exportFolder);
  appendAt(exportFolder, end, texts, end);
}

qint64 bytesOf(const QString& line) { return bytesOfLine(line).size(); }

qint64 wholeLinesEnd(const QString& exportFolder) {
  if (namesNoFolder(exportFolder)) return 0;
  requireFolder(exportFolder);
  const QString path = logPath(exportFolder);
  Fd f;
  f.fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (f.fd < 0) {
    if (errno == ENOENT) return 0;
    cannotWrite(path, errno);
  }
  const off_t size = ::lseek(f.fd, 0, SEEK_END);
  if (size < 0) cannotWrite(path, errno);
  // Back from the end, a block at a time, to the last line break.
  constexpr off_t kBlock = 4096;
  off_t end = size;
  char block[kBlock];
  while (end > 0) {
    const off_t from = std::max<off_t>(0, end - kBlock);
    const ssize_t n = ::pread(f.fd, block, static_cast<size_t>(end - from), from);
    if (n < 0 && errno == EINTR) continue;
    if (n != end - from) cannotWrite(path, n < 0 ? errno : EIO);
    const char* hit = static_cast<const char*>(::memrchr(block, '\n', static_cast<size_t>(n)));
    if (hit) {
      end = from + (hit - block) + 1;
      break;
    }
    end = from;
  }
  if (end != size && ::ftruncate(f.fd, end) != 0) cannotWrite(path, errno);
  return end;
}

bool holdsLineAt(const QString& exportFolder, qint64 at, const QString& line) {
  if (at < 0 || namesNoFolder(exportFolder)) return false;
  QFile f(logPath(exportFolder));
  if (!f.open(QIODevice::ReadOnly) || !f.seek(at)) return false;
  const QByteArray wanted = bytesOfLine(line);
  return f.read(wanted.size()) == wanted;
}

void appendAt(const QString& exportFolder, qint64 end, const QStringList& lines, qint64 cutBackTo) {
  if (namesNoFolder(exportFolder)) return;
  requireFolder(exportFolder);
  const QString path = logPath(exportFolder);
  QByteArray bytes;
  for (const QString& line : lines) bytes += bytesOfLine(line);
  if (watcher() && !bytes.isEmpty()) watcher()(true);
  Fd f;
  f.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (f.fd < 0) {
    // Nothing to sync of a log that is not there (the playout side took it away).
    if (bytes.isEmpty() && errno == ENOENT) return;
    cannotWrite(path, errno);
  }
  // What this delivery may not have on disk goes again: a write or sync
  // that fails leaves nothing it could have half done.
  const auto cutBack = [&] { (void)!::ftruncate(f.fd, std::min(cutBackTo, end)); };
  if (!bytes.isEmpty()) {
    // The lines go out in one write at the end of the whole lines: never a
    // line glued onto a cut-off one.
    if (::lseek(f.fd, end, SEEK_SET) != end) cannotWrite(path, errno);
    if (!writeAll(f.fd, bytes)) {
      const int err = errno;
      cutBack();
      cannotWrite(path, err);
    }
  }
  // The descriptor that wrote: an error of the write-back is reported to it.
  // Linux reports such an error once and then calls the pages clean, so a
  // later sync would succeed without them: the lines are taken back instead.
  if (::fsync(f.fd) != 0) {
    const int err = errno;
    cutBack();
    cannotSync(path, err);
  }
  syncLogFolder(exportFolder);
  if (watcher() && !bytes.isEmpty()) watcher()(false);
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
