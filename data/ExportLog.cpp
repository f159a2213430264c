#include "data/ExportLog.h"

#include "core/FileUtility.h"
#include "core/SystemText.h"

#include <QFile>
#include <cerrno>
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

void appendLine(const QString& exportFolder, const QStringList& fields) { appendLines(exportFolder, {fields}); }

namespace {

// ExportPath of blanks only: no such folder, and nothing to keep lines for.
bool namesNoFolder(const QString& folder) { return folder.trimmed().isEmpty(); }

void requireFolder(const QString& folder) {
  if (!fileutil::folderExists(folder))
    throw ExportError(QStringLiteral("De exportmap %1 bestaat niet of is niet bereikbaar.").arg(folder));
}

void syncFile(int fd, const QString& path) {
  if (::fsync(fd) != 0)
    throw ExportError(QStringLiteral("Het exportbestand %1 kan niet naar schijf geschreven worden: %2")
                          .arg(path, systemtext::ofErrno(errno)));
}

// The folder's entry of a new log: without it a power cut can take the file
// away with its lines.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  if (fd >= 0 && ::fsync(fd) != 0) err = errno;
  if (fd >= 0) ::close(fd);
  // A file system that cannot sync a folder (some network shares) keeps its
  // entries its own way; that is no reason to hold the lines back for ever.
  if (err == 0 || err == EINVAL || err == ENOTSUP) return;
  throw ExportError(
      QStringLiteral("De exportmap %1 kan niet naar schijf geschreven worden: %2").arg(folder, systemtext::ofErrno(err)));
}

}  // namespace

void appendLines(const QString& exportFolder, const QList<QStringList>& lines) {
  if (lines.isEmpty() || namesNoFolder(exportFolder)) return;
  requireFolder(exportFolder);
  const QString path = logPath(exportFolder);
  QByteArray bytes;
  for (const QStringList& fields : lines) bytes += (lineOf(fields) + QStringLiteral("\r\n")).toUtf8();
  QFile f(path);
  if (watcher()) watcher()(true);
  const auto fail = [&path](const QString& why) {
    throw ExportError(QStringLiteral("Het exportbestand %1 kan niet geschreven worden: %2").arg(path, why));
  };
  // Unbuffered: the lines go out in one write, never a line cut in two by a
  // buffer's edge.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) fail(systemtext::ofFile(f));
  const qint64 before = f.size();
  if (f.write(bytes) != bytes.size()) {
    const QString why = systemtext::ofFile(f);
    // What got out of a write cut short goes again: the next line must not
    // start in the middle of this one.
    if (f.size() != before) f.resize(before);
    fail(why);
  }
  // The descriptor that wrote: an error of the write-back is reported to it.
  syncFile(f.handle(), path);
  if (before == 0) syncFolder(exportFolder);  // a log the playout side took away is new
  if (watcher()) watcher()(false);
}

void syncLog(const QString& exportFolder) {
  if (namesNoFolder(exportFolder)) return;
  requireFolder(exportFolder);
  const QString path = logPath(exportFolder);
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT)
    throw ExportError(QStringLiteral("Het exportbestand %1 kan niet geschreven worden: %2").arg(path, systemtext::ofErrno(errno)));
  if (fd >= 0) {
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0)
      throw ExportError(QStringLiteral("Het exportbestand %1 kan niet naar schijf geschreven worden: %2")
                            .arg(path, systemtext::ofErrno(err)));
  }
  syncFolder(exportFolder);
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
