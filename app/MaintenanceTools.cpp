#include "app/MaintenanceTools.h"

#include "data/Databases.h"
#include "data/TagCode.h"
#include "platform/Messages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <limits>

namespace maintenance {
namespace {

constexpr int kBatch = 1000;

// The statement of each tool over one key range (id > ? AND id <= ?).
QString changeSql(Tool tool) {
  switch (tool) {
    case Tool::Renumber: return QStringLiteral("UPDATE Audio SET tracknr = id WHERE id > ? AND id <= ?");
    case Tool::ResetCounters:
      return QStringLiteral("UPDATE Audio SET Aantal_keer_gedraaid = 0 WHERE id > ? AND id <= ?");
    case Tool::ResetDates:
      return QStringLiteral("UPDATE Audio SET Laatst_gedraaid = ?, Laatst_gepland = ? WHERE id > ? AND id <= ?");
    case Tool::Wipe: return QStringLiteral("DELETE FROM Audio WHERE id > ? AND id <= ?");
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
  qint64 after = std::numeric_limits<qint64>::min();
  while (true) {
    // The highest key of the next batch; one statement then changes the batch.
    const QVariant upper = tracks.scalar(
        QStringLiteral("SELECT MAX(id) FROM (SELECT id FROM Audio WHERE id > ? ORDER BY id LIMIT ?)"),
        {after, kBatch});
    if (!upper.isValid() || upper.isNull()) break;
    const qint64 last = upper.toLongLong();
    QVariantList binds;
    if (tool == Tool::ResetDates) binds << zeroDate() << zeroDate();
    binds << after << last;
    tracks.transaction([&] { out.done += tracks.exec(changeSql(tool), binds); });
    after = last;
    if (progress && !progress(out.done, out.total)) {
      out.stopped = tracks.scalar(QStringLiteral("SELECT 1 FROM Audio WHERE id > ? LIMIT 1"), {after}).isValid();
      break;
    }
  }
  return out;
}

void clearTagBase(const Database& tagDb) {
  tagDb.transaction([&] { tagDb.exec(QStringLiteral("DELETE FROM Tracks")); });
}

Outcome rebuildTagCodes(const Database& tracks, const Database& tagDb, const Progress& progress) {
  // Keys and performers in performer order, read once: the rebuild changes
  // only TrackID, so the order stays as read.
  QVector<qint64> ids;
  QStringList performers;
  {
    QSqlQuery q(tracks.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, Artiest FROM Audio ORDER BY Artiest, id")))
      throw DbError(DbErrorKind::Other, q.lastError().text());
    while (q.next()) {
      ids << q.value(0).toLongLong();
      performers << q.value(1).toString();
    }
  }
  Outcome out;
  out.total = ids.size();
  while (out.done < out.total) {
    const qint64 end = qMin<qint64>(out.total, out.done + kBatch);
    // The TAG rows commit before the codes in the tracks, so that no track
    // ever holds a code the TAG database has not recorded.
    tracks.transactionKeepingDone([&] {
      tagDb.transactionKeepingDone([&] {
        for (; out.done < end; ++out.done) {
          const QString code = tagcode::giveTagCode(tagDb, performers[out.done]);
          tracks.update(QStringLiteral("Audio"), QStringLiteral("id"), ids[out.done], {{"TrackID", code}});
        }
      });
    });
    if (progress && !progress(out.done, out.total)) {
      out.stopped = out.done < out.total;
      break;
    }
  }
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
