#include "data/ExportLog.h"

#include "platform/FileUtility.h"
#include "platform/SystemText.h"

#include <QFile>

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

void appendLines(const QString& exportFolder, const QList<QStringList>& lines) {
  if (lines.isEmpty() || !fileutil::folderExists(exportFolder)) return;
  const QString path = logPath(exportFolder);
  QByteArray bytes;
  for (const QStringList& fields : lines) bytes += (lineOf(fields) + QStringLiteral("\r\n")).toUtf8();
  QFile f(path);
  if (watcher()) watcher()(true);
  // Unbuffered: the lines go out in one write, never a line cut in two by a
  // buffer's edge.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || f.write(bytes) != bytes.size())
    throw ExportError(
        QStringLiteral("Het exportbestand %1 kan niet geschreven worden: %2").arg(path, systemtext::ofFile(f)));
  if (watcher()) watcher()(false);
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
