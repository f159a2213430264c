#include "data/SyncJournal.h"

#include "data/TrackColumns.h"
#include "core/FileUtility.h"

#include <QVector>
#include <optional>

namespace syncjournal {

QString pathFor(Writer w, const Settings& s) {
  if (w == Writer::Editor) return fileutil::join(s.databaseFolder, QStringLiteral("quarsync.mdb"));
  return fileutil::join(fileutil::join(s.syncFolder, QStringLiteral("data")), QStringLiteral("quarsync.mdb"));
}

namespace {

// A file that can only be read is no journal to write: it waits instead.
Database openJournal(const QString& path) { return Database::openForWriting(path, {QStringLiteral("Audio")}); }

}  // namespace

Journal::Journal(const Database& open) : db_(open) {
  if (db_.isOpen()) path_ = db_.path();
}

Journal Journal::waiting(const QString& path, const QString& reason) {
  Journal j;
  j.path_ = path;
  j.reason_ = reason;
  return j;
}

bool Journal::reopen() {
  if (!kept()) return false;
  if (isOpen() && db_.canWrite()) return true;
  try {
    db_ = openJournal(path_);
    reason_.clear();
    return true;
  } catch (const DbError& e) {
    db_ = Database();
    reason_ = e.message();
    return false;
  }
}

Journal open(Writer w, const Settings& s) {
  if (!s.syncEnabled) return {};
  if (w == Writer::Other && !fileutil::folderExists(s.syncFolder)) return {};
  const QString path = pathFor(w, s);
  if (!fileutil::fileExists(path)) return {};
  return openAt(path);
}

Journal openAt(const QString& path) {
  try {
    return openJournal(path);
  } catch (const DbError& e) {
    if (e.kind() != DbErrorKind::ReadOnly) throw;
    return Journal::waiting(path, e.message());
  }
}

namespace {

// Action, then the track columns but id.
Row journalRow(int action, const Row& columns) {
  // The track's columns as they are (an Action among them stays), without id.
  Row row = columns;
  row.remove(QStringLiteral("id"));
  if (!row.contains(QStringLiteral("Action"))) row.set(QStringLiteral("Action"), action);
  return row;
}

}  // namespace

qint64 append(const Database& journal, int action, const Row& columns) {
  return journal.insert(QStringLiteral("Audio"), journalRow(action, columns));
}

QString idList(const QVector<qint64>& ids) {
  QStringList parts;
  parts.reserve(ids.size());
  for (qint64 id : ids) parts << QString::number(id);
  return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace syncjournal

namespace syncjournal {
namespace {

// Columns the editor carries from the track row without writing them; a
// zero-length text of them becomes "-".
const QStringList& editorDashCopies() {
  static const QStringList cols = {
      "original", "artiest2", "artiest1SABUMA", "artiest2SABUMA", "titelSABUMA",
      "UitvoeringSABUMA", "deelSABUMA", "ISRC-SABUMA", "componist2SABUMA", "arrangeurSABUMA",
      "dirigentSABUMA", "orkestSABUMA", "categoriemuziekSABUMA", "titeldragerSABUMA", "RDS-Text",
      "WEB-Text"};
  return cols;
}

bool zeroLengthText(const QVariant& v) {
  return !v.isNull() && v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// The journal table's track columns: every track column but id.
const QStringList& journalColumns() {
  static const QStringList cols = journalColumnNames();
  return cols;
}

std::optional<ColumnType> typeOf(const QString& name) {
  for (const TrackColumn& c : trackColumns())
    if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.type;
  return std::nullopt;
}

}  // namespace

QString storedDateTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

QVector<CopiedColumn> storedColumns(const Row& fixed) {
  QVector<CopiedColumn> out;
  out.reserve(journalColumns().size());
  for (const QString& c : journalColumns()) {
    const int own = fixed.indexOf(c);
    if (own < 0) {
      out.push_back({c, {}});
      continue;
    }
    // A writer's own "no value" stays its own: a typed Null, not the track's.
    const QVariant v = fixed.at(own);
    out.push_back({c, v.isValid() ? v : QVariant(QMetaType::fromType<QString>())});
  }
  return out;
}

Row fromStoredTrack(const Row& track, const Row& fixed) {
  Row r;
  r.reserve(journalColumns().size());
  for (const CopiedColumn& c : storedColumns(fixed)) {
    if (c.fixed.isValid()) {
      r.set(c.name, c.fixed);
      continue;
    }
    const int stored = track.indexOf(c.name);
    if (stored < 0)
      throw DbError(DbErrorKind::Other,
                    QStringLiteral("De journaalrij mist de kolom %1 van de opgeslagen track.").arg(c.name));
    r.set(c.name, track.at(stored));
  }
  return r;
}

Row editorRow(const Row& track, const std::optional<QString>& trackIdBoxText) {
  Row own;
  QStringList carried = editorDashCopies();
  carried << QStringLiteral("WEBmaxReq") << QStringLiteral("sounddisk") << QStringLiteral("soundpath")
          << QStringLiteral("soundfile");
  for (const QString& c : carried)
    if (zeroLengthText(track.value(c))) own.set(c, QStringLiteral("-"));
  // A typed code keeps its blanks here; the track row holds it trimmed.
  if (trackIdBoxText)
    own.set(QStringLiteral("trackid"), trackIdBoxText->isNull() ? QStringLiteral("") : *trackIdBoxText);
  return fromStoredTrack(track, own);
}

Row placeholderRow(const QVariant& tracknr, const QDateTime& now) {
  Row r;
  for (const QString& c : fullJournalColumns()) {
    if (c.compare(QLatin1String("tracknr"), Qt::CaseInsensitive) == 0) r.set(c, tracknr);
    else if (typeOf(c) == ColumnType::Date) r.set(c, storedDateTime(now));
    else if (typeOf(c) == ColumnType::Text) r.set(c, QStringLiteral("-"));
    else r.set(c, 0);  // numbers and flags (False is 0)
  }
  return r;
}

namespace {

// The batch's own values: path "-", Marker False, import the time of the run.
Row copiedFixed(const QDateTime& now) {
  Row fixed;
  fixed.set(QStringLiteral("path"), QStringLiteral("-"));
  fixed.set(QStringLiteral("Marker"), yesNo(false));
  fixed.set(QStringLiteral("import"), storedDateTime(now));
  return fixed;
}

}  // namespace

QVector<CopiedColumn> copiedColumns(const QDateTime& now) { return storedColumns(copiedFixed(now)); }

Row copiedRow(const Row& track, const QDateTime& now) { return fromStoredTrack(track, copiedFixed(now)); }

}  // namespace syncjournal
