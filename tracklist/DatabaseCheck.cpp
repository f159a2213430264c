/*
 * Checks the Audio table in phases and writes its findings into Marker, LengteMin and LengteSec.
 * Missing data is marked by one UPDATE statement. Missing files and lengths are found by walk,
 * which reads the table page by page in id order. It hands each row to a visit lambda that gathers
 * the changes and to a flush lambda that writes them per page in one transaction. Each write is
 * guarded by kSamePath. run calls the chosen phases in a fixed order and stops at the first
 * finding or stop, and recordSourceAfter turns that outcome into the list's query.
 */
#include "tracklist/DatabaseCheck.h"

#include "data/ListQueries.h"
#include "core/FileUtility.h"
#include "core/Row.h"
#include "sound/SoundLength.h"

#include <QVector>
#include <limits>

namespace dbcheck {
namespace {

// Rows read per page of a walk: the file test is quick, a measurement is not,
// so its pages are small and their writes reach the database soon.
constexpr int kFilePage = 1000;
constexpr int kLengthPage = 50;

// incompleteCondition tests these columns; each name goes between brackets, so none may contain
// "]".
const char* const kRequired[] = {"Artiest", "Titel", "Jaartal", "Genre", "Tempo", "Taal", "path"};

// A length found during a page, held until that page's flush writes it.
struct LengthChange {
  qint64 id;
  QVariant path;  // the path measured: a track given another file since keeps the length stored with it
  qint64 minutes;
  qint64 seconds;
};

// A walk stores what it found for a track only while the track still has the
// path it looked at (exactly, letter case included): another station may have
// given it another file since.
const char* const kSamePath = "[path] IS ? COLLATE BINARY";

// A function-local static, so a single watcher is shared by every walk in the process; while it is
// empty, aboutToLookAt calls nothing.
std::function<void(const QString&)>& fileWatcher() {
  static std::function<void(const QString&)> w;
  return w;
}

void aboutToLookAt(const QString& path) {
  if (fileWatcher()) fileWatcher()(path);
}

// Walks the tracks in key order, a page at a time; visit() handles one row
// and returns false to stop after it; flush() stores what the page found.
template <class Visit, class Flush>
WalkResult walk(const Database& db, const QString& columns, int pageSize, const Progress& progress, Visit visit,
                Flush flush) {
  WalkResult r;
  const qint64 total = db.count(listquery::baseQuery(0));
  // Starts below every possible id, so the first page begins at the smallest id.
  qint64 after = std::numeric_limits<qint64>::min();
  // Keyset paging: each page goes on after the last id seen. With pageSize 50 and ids 1 to 120,
  // the pages hold 1–50, 51–100 and 101–120, and a fourth, empty page ends the loop.
  const QString sql = QStringLiteral("SELECT [id],%1 FROM [Audio] WHERE [id] > ? ORDER BY [id] LIMIT ?").arg(columns);
  while (!r.stopped) {
    const QVector<Row> page = db.rows(sql, {after, pageSize});
    if (page.isEmpty()) break;
    for (const Row& row : page) {
      after = row.integer(QStringLiteral("id"));
      // A visit returning true counts as a finding, whether or not it queued a write.
      if (visit(row)) ++r.found;
      ++r.done;
      // A false from progress stops after this row; the break still leads to the flush below, so
      // the page's findings so far are written.
      if (progress && !progress(r.done, total)) {
        r.stopped = true;
        break;
      }
    }
    // Runs after every page, the stopped one included, so no gathered change is lost.
    flush();
  }
  return r;
}

}  // namespace

// An empty function switches the watcher off again.
void setFileWatcherForTests(std::function<void(const QString&)> watcher) { fileWatcher() = std::move(watcher); }

QString phaseText(Phase p) {
  switch (p) {
    case Phase::Preparing: return QStringLiteral("Voorbereiden van de controle van de database");
    case Phase::MissingData: return QStringLiteral("Controleert database op ontbrekende gegevens....");
    case Phase::MissingFiles: return QStringLiteral("Controleert de database op ontbrekende bestanden...");
    case Phase::Lengths: return QStringLiteral("Controleert de tijden van de geluidsbestanden");
  }
  // Reached only for a value outside the enum.
  return {};
}

QString incompleteCondition() {
  QStringList parts;
  // For "Titel" this gives "[Titel] IS NULL OR LENGTH([Titel]) = 0"; joined with OR, one empty
  // column of the seven is enough.
  for (const char* c : kRequired) parts << QStringLiteral("[%1] IS NULL OR LENGTH([%1]) = 0").arg(QLatin1String(c));
  return parts.join(QStringLiteral(" OR "));
}

Statement incompleteMarking() {
  const QString mark = QStringLiteral("CASE WHEN %1 THEN ? ELSE ? END").arg(incompleteCondition());
  const QVariant yes = yesNo(true), no = yesNo(false);
  // The CASE appears twice, in SET and in WHERE, so its yes/no pair is bound twice. IS NOT
  // compares Null as a value, so a row whose Marker is Null is written too.
  return {QStringLiteral("UPDATE [Audio] SET [Marker] = %1 WHERE [Marker] IS NOT %1").arg(mark), {yes, no, yes, no}};
}

qint64 markIncomplete(const Database& db) {
  const Statement marking = incompleteMarking();
  db.exec(marking.sql, marking.binds);
  return db.count(listquery::markedQuery());
}

WalkResult markMissingFiles(const Database& db, const Progress& progress) {
  // Prepared once and reused by every page's flush.
  const Database::Statement markOne = db.prepare(
      QStringLiteral("UPDATE [Audio] SET [Marker] = ? WHERE [id] = ? AND %1").arg(QLatin1String(kSamePath)));
  QVector<std::pair<qint64, QVariant>> toMark;
  return walk(
      db, QStringLiteral("[path],[Marker]"), kFilePage, progress,
      [&](const Row& row) {
        aboutToLookAt(row.text(QStringLiteral("path")));
        if (fileutil::fileExists(row.text(QStringLiteral("path")))) return false;
        // A track that is already marked counts as found but is not written again.
        if (row.integer(QStringLiteral("Marker")) != yesNo(true))
          toMark.append({row.integer(QStringLiteral("id")), row.value(QStringLiteral("path"))});
        return true;
      },
      [&] {
        if (toMark.isEmpty()) return;
        db.transaction([&] {
          // The path bound is the one read, so kSamePath skips a track whose path changed since
          // the read.
          for (const auto& [id, path] : toMark) markOne.exec({yesNo(true), id, path});
        });
        // Emptied so the next page's flush does not write these rows again.
        toMark.clear();
      });
}

WalkResult measureLengths(const Database& db, const Progress& progress) {
  const Database::Statement store =
      db.prepare(QStringLiteral("UPDATE [Audio] SET [LengteMin] = ?, [LengteSec] = ? WHERE [id] = ? AND %1")
                     .arg(QLatin1String(kSamePath)));
  QVector<LengthChange> changes;
  return walk(
      db, QStringLiteral("[path],[LengteMin],[LengteSec]"), kLengthPage, progress,
      [&](const Row& row) {
        const QString path = row.text(QStringLiteral("path"));
        aboutToLookAt(path);
        // A missing file is not this phase's finding; its stored length stays.
        if (!fileutil::fileExists(path)) return false;
        const std::optional<qint64> ms = sound::lengthMs(path);
        if (!ms) return false;
        const sound::TimeSplit t = sound::split(*ms);
        // A Null in either column counts as different, so a track with no stored length gets one.
        // A file of 185 s gives 3 and 5 and is written unless it already holds exactly these.
        const bool same = !row.isNull(QStringLiteral("LengteMin")) && !row.isNull(QStringLiteral("LengteSec")) &&
                          row.integer(QStringLiteral("LengteMin")) == t.minutes &&
                          row.integer(QStringLiteral("LengteSec")) == t.seconds;
        if (same) return false;
        changes.append({row.integer(QStringLiteral("id")), row.value(QStringLiteral("path")), t.minutes, t.seconds});
        return true;
      },
      [&] {
        if (changes.isEmpty()) return;
        db.transaction([&] {
          for (const LengthChange& c : changes) store.exec({c.minutes, c.seconds, c.id, c.path});
        });
        changes.clear();
      });
}

Outcome run(const Database& db, const Options& options, const Callbacks& callbacks) {
  auto start = [&](Phase p) {
    if (callbacks.phaseStarted) callbacks.phaseStarted(p);
  };
  start(Phase::Preparing);
  // An empty table ends the check before any phase starts.
  if (db.count(listquery::baseQuery(0)) == 0) return Outcome::NoTracks;
  if (options.missingData) {
    start(Phase::MissingData);
    if (markIncomplete(db) > 0) return Outcome::MissingData;
  }
  if (options.missingFiles) {
    start(Phase::MissingFiles);
    const WalkResult r = markMissingFiles(db, callbacks.progress);
    // Tested before found, so a stop reports Stopped even after findings.
    if (r.stopped) return Outcome::Stopped;
    if (r.found > 0) return Outcome::MissingFiles;
  }
  if (options.trackLengths) {
    start(Phase::Lengths);
    // Changed lengths never end the run with a finding of their own; only a stop does.
    if (measureLengths(db, callbacks.progress).stopped) return Outcome::Stopped;
  }
  return Outcome::Checked;
}

Query recordSourceAfter(Outcome outcome, const Options& options) {
  switch (outcome) {
    case Outcome::MissingData:
    case Outcome::MissingFiles: return listquery::markedQuery();
    case Outcome::Checked:
      // Only the missing-data phase ran and nothing was marked, so this query shows none.
      if (options.missingData && !options.missingFiles && !options.trackLengths) return listquery::markedQuery();
      return listquery::baseQuery(0);
    case Outcome::NoTracks:
    case Outcome::Stopped: break;
  }
  return listquery::baseQuery(0);
}

}  // namespace dbcheck
