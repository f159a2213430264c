#include "app/MaintenanceTools.h"

#include "data/Databases.h"
#include "data/TagCode.h"
#include "widgets/Messages.h"
#include "core/OwnConnections.h"
#include "core/SystemText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>
#include <limits>

namespace maintenance {
namespace {

constexpr qint64 kStep = 1000;  // rows between two steps of the gauge

// Runs `step` (the next rows; it returns how many it handled, 0 when none are
// left) with `tick` after every step. The steps go in transactions of about a
// tenth of the run each: on a large table every transaction rewrites much of
// an index, so their number stays fixed while the table grows. When tick asks
// to stop, what was done is committed and the run ends.
struct StepRun {
  qint64 done = 0;
  bool stopped = false;
};
StepRun runSteps(const Database& db, qint64 total, const std::function<qint64()>& step,
                 const std::function<bool(qint64 done)>& tick) {
  StepRun r;
  const qint64 perCommit = qMax<qint64>(kStep, total / 10);
  bool finished = false;
  while (!finished && !r.stopped) {
    const qint64 commitAt = r.done + perCommit;
    db.transaction([&] {
      while (r.done < commitAt) {
        const qint64 n = step();
        if (n == 0) {
          finished = true;
          return;
        }
        r.done += n;
        if (tick && !tick(r.done)) {
          r.stopped = true;
          return;
        }
      }
    });
  }
  return r;
}

// A page cache large enough for the indexes of a big table, for this run's
// connection only.
void tuneForRun(const Database& db) { db.exec(QStringLiteral("PRAGMA cache_size = -65536")); }

// The statement of each changing tool over one key range (id > ? AND id <= ?).
QString changeSql(Tool tool) {
  switch (tool) {
    case Tool::Renumber: return QStringLiteral("UPDATE Audio SET tracknr = id WHERE id > ? AND id <= ?");
    case Tool::ResetCounters:
      return QStringLiteral("UPDATE Audio SET Aantal_keer_gedraaid = 0 WHERE id > ? AND id <= ?");
    case Tool::ResetDates:
      return QStringLiteral("UPDATE Audio SET Laatst_gedraaid = ?, Laatst_gepland = ? WHERE id > ? AND id <= ?");
    case Tool::Wipe: break;
  }
  return {};
}

qint64 trackCount(const Database& tracks) { return tracks.scalar(QStringLiteral("SELECT COUNT(*) FROM Audio")).toLongLong(); }

}  // namespace

ToolTexts textsOf(Tool tool) {
  switch (tool) {
    case Tool::Renumber:
      return {QStringLiteral("Bent U echt zeker ? Hernummeren kan NIET ongedaan gemaakt worden !"),
              QStringLiteral("Hernummeren"), QStringLiteral("Database is hernummerd")};
    case Tool::ResetCounters:
      return {QStringLiteral("Bent U echt zeker ? Het op nul zetten van de tellers kan NIET ongedaan gemaakt worden !"),
              QStringLiteral("Resetten"), QStringLiteral("Tellers zijn gereset")};
    case Tool::ResetDates:
      return {QStringLiteral("Bent U echt zeker ? Het op nul zetten van de datums kan NIET ongedaan gemaakt worden !"),
              QStringLiteral("Resetten"), QStringLiteral("Datums zijn gereset")};
    case Tool::Wipe:
      return {QStringLiteral("Bent U echt zeker ? Wissen kan NIET ongedaan gemaakt worden !"),
              QStringLiteral("Wissen"), QStringLiteral("Database is gewist")};
  }
  return {};
}

QString zeroDate() { return QStringLiteral("1899-12-30T00:00:00"); }

Outcome applyTool(const Database& tracks, Tool tool, const Progress& progress) {
  Outcome out;
  out.total = trackCount(tracks);
  tuneForRun(tracks);
  if (tool == Tool::Wipe) {
    // One statement empties the table at once: deleting row by row rewrites
    // every index page again and again on a large table.
    tracks.transaction([&] { out.done = tracks.exec(QStringLiteral("DELETE FROM Audio")); });
    if (progress) progress(out.done, out.total);
    return out;
  }
  const Database::Statement lastOfStep = tracks.prepare(
      QStringLiteral("SELECT MAX(id) FROM (SELECT id FROM Audio WHERE id > ? ORDER BY id LIMIT ?)"));
  const Database::Statement change = tracks.prepare(changeSql(tool));
  qint64 after = std::numeric_limits<qint64>::min();
  // Each step changes the rows of the next key range with one statement.
  const StepRun r = runSteps(
      tracks, out.total,
      [&]() -> qint64 {
        const QVariant upper = lastOfStep.scalar({after, kStep});
        if (!upper.isValid() || upper.isNull()) return 0;
        QVariantList binds;
        if (tool == Tool::ResetDates) binds << zeroDate() << zeroDate();
        binds << after << upper;
        after = upper.toLongLong();
        return qMax(1, change.exec(binds));
      },
      [&](qint64 done) { return !progress || progress(qMin(done, out.total), out.total); });
  out.done = r.done;
  out.stopped = r.stopped && tracks.scalar(QStringLiteral("SELECT 1 FROM Audio WHERE id > ? LIMIT 1"), {after}).isValid();
  return out;
}

void clearTagBase(const Database& tagDb) {
  tagDb.transaction([&] { tagDb.exec(QStringLiteral("DELETE FROM Tracks")); });
}

Outcome rebuildTagCodes(const Database& tracks, const Database& tagDb, const Progress& progress) {
  tuneForRun(tracks);
  // Keys and performers in performer order, read once: the rebuild changes
  // only TrackID, so the order stays as read.
  QVector<qint64> ids;
  QStringList performers;
  {
    QSqlQuery q(tracks.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, Artiest FROM Audio ORDER BY Artiest, id")))
      throw DbError(DbErrorKind::Other, QStringLiteral("Databasefout in %1: %2.")
                                             .arg(tracks.path(), systemtext::ofSqlError(q.lastError())));
    while (q.next()) {
      ids << q.value(0).toLongLong();
      performers << q.value(1).toString();
    }
  }
  const qint64 total = ids.size();
  Outcome out;
  out.total = total;
  // The gauge runs to its middle while the codes are given and to its end
  // while they are written.
  auto tick = [&](qint64 half1, qint64 half2) { return !progress || progress((half1 + half2) / 2, total); };

  // First every code, in performer order, the TAG rows stored as they are
  // given. No track changes yet, so no track ever holds a code the TAG
  // database lacks.
  const tagcode::TagCodeGiver giver(tagDb);
  QVector<QString> codes(total);
  qint64 given = 0;
  const StepRun first = runSteps(
      tagDb, total,
      [&]() -> qint64 {
        const qint64 end = qMin(total, given + kStep);
        for (qint64 i = given; i < end; ++i) codes[i] = giver.give(performers[i]);
        const qint64 n = end - given;
        given = end;
        return n;
      },
      [&](qint64 done) { return tick(done, 0); });
  if (first.stopped && given < total) {
    out.stopped = true;
    return out;
  }

  // Then the codes into the tracks, in key order: on a large table that
  // writes each page of Audio once instead of once per track.
  QVector<qint64> byKey(total);
  std::iota(byKey.begin(), byKey.end(), 0);
  std::sort(byKey.begin(), byKey.end(), [&](qint64 a, qint64 b) { return ids[a] < ids[b]; });
  const Database::Statement writeCode = tracks.prepare(QStringLiteral("UPDATE Audio SET TrackID = ? WHERE id = ?"));
  const StepRun second = runSteps(
      tracks, total,
      [&]() -> qint64 {
        const qint64 end = qMin(total, out.done + kStep);
        for (qint64 k = out.done; k < end; ++k) writeCode.exec({codes[byKey[k]], ids[byKey[k]]});
        const qint64 n = end - out.done;
        out.done = end;
        return n;
      },
      [&](qint64 done) { return tick(total, done); });
  out.stopped = second.stopped && out.done < total;
  return out;
}

void runTool(Tool tool, const QString& databaseFolder, const Progress& gauge) {
  const ToolTexts t = textsOf(tool);
  if (msg::box(t.question, msg::Icon::Critical, msg::Buttons::YesNo, t.title) != msg::Answer::Yes) return;
  Database tracks = dbfiles::open(databaseFolder, schema::DbFile::Tracks);
  const qint64 count = trackCount(tracks);
  if (count == 0) {
    msg::box(QStringLiteral("Geen tracks in database"), msg::Icon::None, msg::Buttons::Ok);
    return;
  }
  // A connection that could only read is opened again for the tool, taking
  // the side files over; else the refusal of the moment, before the walk.
  ownconnections::forWriting(tracks);
  if (gauge) gauge(0, count);
  const Outcome out = applyTool(tracks, tool, gauge);
  if (out.stopped) return;
  msg::box(t.endMessage, msg::Icon::Information, msg::Buttons::Ok);
}

void runTagRebuild(const QString& databaseFolder, const Progress& gauge) {
  if (msg::box(QStringLiteral("Bent U zeker dat U de TAG-database opnieuw wenst op te bouwen ?"),
               msg::Icon::Question, msg::Buttons::YesNo,
               QStringLiteral("TAG-database heropbouwen")) != msg::Answer::Yes)
    return;
  // Both databases are opened before anything changes, so that a missing one
  // leaves the other as it was.
  Database tagDb = dbfiles::open(databaseFolder, schema::DbFile::TagBase);
  Database tracks = dbfiles::open(databaseFolder, schema::DbFile::Tracks);
  // Both ready for writing too (or the refusal of the moment) before the TAG
  // database is cleared.
  ownconnections::forWriting(tagDb);
  ownconnections::forWriting(tracks);
  clearTagBase(tagDb);
  const qint64 count = trackCount(tracks);
  if (count == 0) {
    msg::box(QStringLiteral("Trackdatabase is leeg, bewerking gaat niet door"), msg::Icon::Information,
             msg::Buttons::Ok, QStringLiteral("Mededeling"));
    return;
  }
  if (gauge) gauge(0, count);
  const Outcome out = rebuildTagCodes(tracks, tagDb, gauge);
  if (out.stopped) return;
  msg::box(QStringLiteral("TAG-Base werd opnieuw samengesteld"), msg::Icon::Information, msg::Buttons::Ok,
           QStringLiteral("Mededeling"));
}

}  // namespace maintenance
