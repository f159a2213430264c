#include "tracklist/TagExport.h"

#include "data/ExportLog.h"
#include "data/ListQueries.h"
#include "data/LogRenewals.h"
#include "data/NewExportLog.h"
#include "data/ShortReads.h"
#include "core/FileRights.h"
#include "core/FileUtility.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <optional>

namespace tagexport {
namespace {

const QString kNotice = QStringLiteral("Mededeling");

// The columns a line is made of, in the order the export-log module names them.
const QStringList& lineColumns() {
  static const QStringList cols = {"TrackID", "Artiest", "Titel",   "path",  "Jaartal",  "Jaarcat",
                                   "Taal",    "Tempo",   "Genre",   "LengteMin", "LengteSec"};
  return cols;
}

std::function<void(Moment)>& momentWatcher() {
  static std::function<void(Moment)> w;
  return w;
}
void moment(Moment m) {
  if (momentWatcher()) momentWatcher()(m);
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

namespace {

// Writes the log from the tracks whose ids `shown` gives, asked once the
// log's place is known.
qint64 writeLogOf(const Database& tracks, const std::function<QVector<qint64>()>& shown, const QString& exportFolder,
                  bool extended) {
  // Where the log stands as the export begins, measured holding the write
  // lock, under which every delivery appends: no append is halfway. The log
  // is read once before, so that under the lock it is only checked. A
  // station that may not write the track database takes no lock, and no
  // delivery would wait for it: it is refused at the lock, before anything
  // is written.
  exportlog::LogMark mark = exportlog::markOf(exportFolder);
  tracks.underWriteLock([&] {
    moment(Moment::LockedBeforeTheMark);
    mark = exportlog::markOf(exportFolder, std::move(mark));
    mark.renewals = exportlog::renewalsOf(tracks);
  });
  // The long work without the lock, beside the old log: other stations go on
  // storing tracks and delivering their lines meanwhile.
  exportlog::NewLog out(exportFolder);
  moment(Moment::BeforeTheRead);
  qint64 lines = 0;
  // The TAG code is looked at row by row, which costs nothing more there
  // than in a read of the ids of the tracks that have one.
  const auto each = [&](const shortreads::Values& values) {
    Row track;
    for (int c = 0; c < values.size(); ++c) track.set(lineColumns()[c], values[c]);
    if (track.isNull(QStringLiteral("TrackID"))) return;
    out.add(exportlog::lineOf(exportlog::fieldsOf(track, extended)));
    ++lines;
  };
  shortreads::forEachRowOf(tracks, QStringLiteral("Audio"), shown(), lineColumns(), each);
  out.sync();
  moment(Moment::NewLogWritten);
  // The lines delivered into the old log since the mark come along, and the
  // new log takes its place; with no line at all the old log only goes.
  // Neither instant writes in the track database: the lock is let go
  // without waiting for other stations' reads.
  tracks.underWriteLock([&] {
    moment(Moment::LockedBeforeTheCarryOver);
    out.carryOver(mark, exportlog::renewalsOf(tracks));
    moment(Moment::LockedBeforeTheRename);
    out.putInPlace();
  });
  return lines;
}

}  // namespace

qint64 writeLog(const Database& tracks, const Query& recordSource, const QString& exportFolder, bool extended) {
  // The rows in the grid's order, as the list reads their ids (the index of
  // the sort alone answers that).
  return writeLogOf(
      tracks,
      [&] {
        Query shown = recordSource;
        shown.orderBy = listquery::pagingOrder(recordSource);
        return shortreads::idsOf(tracks, shown);
      },
      exportFolder, extended);
}

qint64 writeLog(const Database& tracks, const QVector<qint64>& shownIds, const QString& exportFolder, bool extended) {
  return writeLogOf(tracks, [&] { return shownIds; }, exportFolder, extended);
}

void setMomentWatcherForTests(std::function<void(Moment)> watcher) {
  const bool watching = static_cast<bool>(watcher);
  momentWatcher() = std::move(watcher);
  exportlog::setBesideTheLogWatcherForTests(watching ? [] { moment(Moment::LockedAndLinkedBesideTheLog); }
                                                     : std::function<void()>());
}

void exporteerTags(const Database& tracks, const QVector<qint64>& shownIds, const Settings& s,
                   const std::function<void()>& toFirstRow) {
  if (shownIds.isEmpty()) {
    msg::exclamation(QStringLiteral("Er werden geen tracks gevonden"), kNotice);
    return;
  }
  // Such a station could not keep other stations' deliveries out of the
  // log while it puts the new one in place: it exports nothing.
  if (!tracks.canWrite()) {
    msg::exclamation(QStringLiteral("Het bestand %1 kan niet beschreven worden (%2): de Tag-export heeft er "
                                    "schrijfrechten op nodig. Er werd niets geëxporteerd.")
                         .arg(tracks.unwritableFile(), tracks.writeRefusal()),
                     kNotice);
    return;
  }
  // The new log takes the old one's place by a rename, which a folder's
  // sticky bit refuses over another user's log: that is said before anything
  // is asked or written, and the log stays as it is.
  const QString log = exportlog::logPath(s.exportFolder);
  if (const std::optional<filerights::StickyFolder> sticky = filerights::keptByStickyFolder(log)) {
    msg::exclamation(QStringLiteral("Het exportbestand %1 (eigenaar %2) kan niet vervangen worden: %3. Neem het "
                                    "sticky bit weg (chmod -t %4) of laat de beheerder het exportbestand aan %5 geven "
                                    "(chown %5 %1) terwijl geen werkstation exporteert. Er werd niets geëxporteerd.")
                         .arg(log, sticky->fileOwner, sticky->said(), sticky->folder, sticky->user),
                     kNotice);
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
    writeLog(tracks, shownIds, s.exportFolder, s.extendedExport);
  }
  toFirstRow();
  msg::info(QStringLiteral("Tag-export is voltooid"), kNotice);
}

}  // namespace tagexport
