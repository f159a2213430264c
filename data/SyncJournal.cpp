#include "data/SyncJournal.h"

#include "data/TrackColumns.h"
#include "platform/FileUtility.h"

#include <QVector>
#include <optional>

namespace syncjournal {

QString pathFor(Writer w, const Settings& s) {
  if (w == Writer::Editor) return fileutil::join(s.databaseFolder, QStringLiteral("quarsync.mdb"));
  return fileutil::join(fileutil::join(s.syncFolder, QStringLiteral("data")), QStringLiteral("quarsync.mdb"));
}

Database open(Writer w, const Settings& s) {
  if (!s.syncEnabled) return {};
  if (w == Writer::Other && !fileutil::folderExists(s.syncFolder)) return {};
  const QString path = pathFor(w, s);
  if (!fileutil::fileExists(path)) return {};
  return Database::open(path, {QStringLiteral("Audio")});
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

// Columns the editor fills from its own controls, in the order it sets them.
const QStringList& editorOwnColumns() {
  static const QStringList cols = {
      "type", "Artiest", "titel", "Jaartal", "jaarcat", "mood", "score", "taal", "genre", "tempo",
      "Stem", "comment", "path", "lengtemin", "lengtesec", "intro", "cue", "Outtro", "OuttroMix",
      "startpos", "startref", "stopref", "BPM", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9",
      "M10", "M11", "M12", "MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "VM", "NM", "AV", "NA", "uren",
      "Nonstop", "Live", "Opener", "afterpromo", "fade", "componist", "hoedanigheidSABUMA",
      "LabelSABUMA", "CatNummerSABUMA", "TrackNrSABUMA"};
  return cols;
}

// Columns the editor carries from the track row; a zero-length text becomes "-".
const QStringList& editorDashCopies() {
  static const QStringList cols = {
      "original", "artiest2", "artiest1SABUMA", "artiest2SABUMA", "titelSABUMA",
      "UitvoeringSABUMA", "deelSABUMA", "ISRC-SABUMA", "componist2SABUMA", "arrangeurSABUMA",
      "dirigentSABUMA", "orkestSABUMA", "categoriemuziekSABUMA", "titeldragerSABUMA", "RDS-Text",
      "WEB-Text"};
  return cols;
}

QVariant dashCopy(const Row& track, const QString& column) {
  const QVariant v = track.value(column);
  if (!v.isNull() && v.typeId() == QMetaType::QString && v.toString().isEmpty())
    return QStringLiteral("-");
  return v;
}

std::optional<ColumnType> typeOf(const QString& name) {
  for (const TrackColumn& c : trackColumns())
    if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.type;
  return std::nullopt;
}

}  // namespace

QString storedDateTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

Row editorRow(const Row& track, const QString& trackIdBoxText) {
  Row r;
  for (const QString& c : editorOwnColumns()) r.set(c, track.value(c));
  for (const QString& c : editorDashCopies()) r.set(c, dashCopy(track, c));
  r.set(QStringLiteral("WebRequestable"), track.value(QStringLiteral("WEBrequestable")));
  r.set(QStringLiteral("WEBmaxReq"), dashCopy(track, QStringLiteral("WEBmaxReq")));
  for (const char* c : {"sounddisk", "soundpath", "soundfile"}) r.set(QString::fromLatin1(c), dashCopy(track, QString::fromLatin1(c)));
  for (int h = 0; h < 24; ++h) {
    const QString c = QStringLiteral("H%1").arg(h);
    r.set(c, track.value(c));
  }
  // A typed code keeps its blanks here; the track row holds it trimmed.
  r.set(QStringLiteral("trackid"), trackIdBoxText.isNull() ? QStringLiteral("") : trackIdBoxText);
  r.set(QStringLiteral("tracknr"), track.value(QStringLiteral("tracknr")));
  return r;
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

// A column of the batch's row: a fixed value, or (invalid) the track's own.
QVariant fixedInCopiedRow(const QString& c, const QDateTime& now) {
  if (c.compare(QLatin1String("path"), Qt::CaseInsensitive) == 0) return QStringLiteral("-");
  if (c.compare(QLatin1String("marker"), Qt::CaseInsensitive) == 0) return yesNo(false);
  if (c.compare(QLatin1String("import"), Qt::CaseInsensitive) == 0) return storedDateTime(now);
  return {};
}

}  // namespace

QVector<CopiedColumn> copiedColumns(const QDateTime& now) {
  QVector<CopiedColumn> out;
  out.reserve(fullJournalColumns().size());
  for (const QString& c : fullJournalColumns()) out.push_back({c, fixedInCopiedRow(c, now)});
  return out;
}

Row copiedRow(const Row& track, const QDateTime& now) {
  Row r;
  for (const CopiedColumn& c : copiedColumns(now)) r.set(c.name, c.fixed.isValid() ? c.fixed : track.value(c.name));
  return r;
}

}  // namespace syncjournal
