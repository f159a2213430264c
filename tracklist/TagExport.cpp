#include "tracklist/TagExport.h"

#include "data/ExportLog.h"
#include "data/ListQueries.h"
#include "core/FileUtility.h"
#include "widgets/Messages.h"
#include "core/RowStream.h"
#include "core/SystemText.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>

namespace tagexport {
namespace {

const QString kNotice = QStringLiteral("Mededeling");

// The columns a line is made of, in the order the export-log module names them.
const QStringList& lineColumns() {
  static const QStringList cols = {"TrackID", "Artiest", "Titel",   "path",  "Jaartal",  "Jaarcat",
                                   "Taal",    "Tempo",   "Genre",   "LengteMin", "LengteSec"};
  return cols;
}

QString selectList() {
  QStringList out;
  for (const QString& c : lineColumns()) out << QLatin1Char('[') + c + QLatin1Char(']');
  return out.join(QLatin1Char(','));
}

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
  throw exportlog::ExportError(QStringLiteral("Het exportbestand %1 kan niet geschreven worden: %2").arg(path, why));
}

// Sets the cursor to a wait cursor while it lives.
class Busy {
 public:
  Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Busy() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

Query exportQuery(const Query& recordSource) {
  Query q = recordSource;
  q.andWhere(QStringLiteral("[TrackID] IS NOT NULL"));
  q.orderBy = listquery::pagingOrder(recordSource);
  return q;
}

qint64 writeLog(const Database& tracks, const Query& recordSource, const QString& exportFolder, bool extended) {
  const QString path = exportlog::logPath(exportFolder);
  const Query q = exportQuery(recordSource);
  qint64 lines = 0;
  // Under the track database's write lock, which every delivery of an export
  // line holds while it appends: no station's line lands in the old log
  // between the read of the tracks and the new log taking its place, where
  // the new log would lose it.
  tracks.transaction([&] {
    RowStream rows(tracks, q.selectSql(selectList()), q.binds);
    // Written beside the old log and put in its place only when whole.
    QSaveFile out(path);
    const int columns = static_cast<int>(lineColumns().size());
    while (rows.next()) {
      if (lines == 0 && !out.open(QIODevice::WriteOnly)) cannotWrite(path, systemtext::ofFile(out));
      Row track;
      for (int c = 0; c < columns; ++c) track.set(lineColumns()[c], rows.value(c));
      const QByteArray line = (exportlog::lineOf(exportlog::fieldsOf(track, extended)) + QStringLiteral("\r\n")).toUtf8();
      if (out.write(line) != line.size()) cannotWrite(path, systemtext::ofFile(out));
      ++lines;
    }
    if (lines > 0) {
      if (!out.commit()) cannotWrite(path, systemtext::ofFile(out));
      return;
    }
    // Nothing to write: the old log goes, as a new empty export.
    QFile old(path);
    if (fileutil::fileExists(path) && !old.remove()) cannotWrite(path, systemtext::ofFile(old));
  });
  return lines;
}

void exporteerTags(const Database& tracks, const Query& recordSource, const Settings& s,
                   const std::function<void()>& toFirstRow) {
  if (tracks.count(recordSource) == 0) {
    msg::exclamation(QStringLiteral("Er werden geen tracks gevonden"), kNotice);
    return;
  }
  if (!msg::askYesNo(QStringLiteral("De Tag's van de getoonde tracks exporteren ?"), QStringLiteral("Tag-Export")))
    return;
  if (!fileutil::folderExists(s.exportFolder)) {
    msg::exclamation(QStringLiteral("De exportmap %1 bestaat niet. Er werd niets geëxporteerd.").arg(s.exportFolder),
                     kNotice);
    return;
  }
  {
    Busy busy;
    writeLog(tracks, recordSource, s.exportFolder, s.extendedExport);
  }
  toFirstRow();
  msg::info(QStringLiteral("Tag-export is voltooid"), kNotice);
}

}  // namespace tagexport
