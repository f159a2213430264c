#include "data/ExportLog.h"

#include "platform/Settings.h"
#include "platform/FileUtility.h"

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

void appendLine(const QString& exportFolder, const QStringList& fields) { appendLines(exportFolder, {fields}); }

void appendLines(const QString& exportFolder, const QList<QStringList>& lines) {
  if (lines.isEmpty() || !fileutil::folderExists(exportFolder)) return;
  const QString path = logPath(exportFolder);
  QByteArray bytes;
  for (const QStringList& fields : lines) bytes += (lineOf(fields) + QStringLiteral("\r\n")).toUtf8();
  QFile f(path);
  // Unbuffered: the lines go out in one write, never a line cut in two by a
  // buffer's edge.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || f.write(bytes) != bytes.size())
    throw ExportError(QStringLiteral("Het exportbestand %1 kan niet geschreven worden: %2").arg(path, f.errorString()));
}

void schrijfExport(const QString& trackId, const QString& artiest, const QString& titel,
                   const QString& folder, const QString& file) {
  appendLine(settings().exportFolder, {trackId, artiest, titel, folder, file});
}

void schrijfExportLang(const QString& trackId, const QString& artiest, const QString& titel,
                       const QString& folder, const QString& file, const QString& jaartal,
                       const QString& jaarcat, const QString& taal, const QString& tempo,
                       const QString& genre, const QString& lengteMin, const QString& lengteSec) {
  appendLine(settings().exportFolder, {trackId, artiest, titel, folder, file, jaartal, jaarcat, taal,
                                       tempo, genre, lengteMin, lengteSec});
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

void writeTrack(const Row& track, bool extended) {
  appendLine(settings().exportFolder, fieldsOf(track, extended));
}

}  // namespace exportlog
