// A database file written by an older program lacks indexes the schema has
// since gained; the program adds them when it opens the file, once.
#include "CoreTestSupport.h"

#include "data/Databases.h"
#include "data/Schema.h"
#include "core/Row.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The list's sort indexes and the audio-file import's duplicate look-up.
const QStringList kLaterIndexes = {"ix_Audio_Lengte", "ix_Audio_BPM", "ix_Audio_Uren", "ix_Audio_Dubbel"};

QStringList indexNames(const Database& db) {
  QStringList names;
  for (const Row& r : db.rows("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"))
    names << r.at(0).toString();
  return names;
}

// quarnel.mdb as the program wrote it before these indexes, with a
// few tracks in it.
QString olderTrackFile(const QTemporaryDir& dir) {
  // Creates the full current schema and then drops the later indexes, which gives the same shape
  // as a file written before they existed.
  const QString path = dbfiles::pathIn(dir.path(), schema::DbFile::Tracks);
  schema::createDatabase(path, schema::DbFile::Tracks);
  const Database db = Database::open(path);
  for (const QString& index : kLaterIndexes) db.exec(QStringLiteral("DROP INDEX [%1]").arg(index));
  // The 20 rows vary each sorted column. BPM is NULL wherever i % 3 is 0, so i = 0 has no BPM and
  // i = 1 has 91.5. Uren cycles through 0, 24, 48 and 72.
  db.transaction([&] {
    for (int i = 0; i < 20; ++i)
      db.insert("Audio", {{"Artiest", QStringLiteral("Artiest %1").arg(i)},
                          {"LengteMin", i % 5},
                          {"LengteSec", (i * 7) % 60},
                          {"BPM", i % 3 ? QVariant(90.5 + i) : QVariant()},
                          {"Uren", 24 * (i % 4)}});
  });
  return path;
}

TEST(SchemaIndexes, AnOlderTrackFileGetsTheListSortIndexesWhenOpened) {
  QTemporaryDir dir;
  const QString path = olderTrackFile(dir);
  // Each check uses `Database::open` directly, which does not add the indexes, so the file is
  // still missing them before `dbfiles::open` runs.
  for (const QString& index : kLaterIndexes) ASSERT_FALSE(indexNames(Database::open(path)).contains(index));

  // `dbfiles::open` is the call that finds the missing indexes and creates them.
  const Database db = dbfiles::open(dir.path(), schema::DbFile::Tracks);
  const QStringList names = indexNames(db);
  for (const QString& index : kLaterIndexes) EXPECT_TRUE(names.contains(index)) << index.toStdString();
  EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
  // The sorts read the index instead of sorting the table.
  for (const char* order : {"[lengtemin] DESC, [lengtesec] DESC, [id] DESC", "[bpm], [id]", "[uren] DESC, [id] DESC"}) {
    QStringList plan;
    for (const Row& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM Audio ORDER BY %1 LIMIT 10").arg(order)))
      plan << r.text("detail");
    // SQLite's query plan names a "TEMP B-TREE" when it has to sort the rows itself. If that
    // phrase is absent, the order comes from an index.
    EXPECT_FALSE(plan.join(' ').contains("TEMP B-TREE")) << order << ": " << plan.join(" | ").toStdString();
  }
  // Adding the indexes leaves all 20 rows in place.
  EXPECT_EQ(db.count(Query{"Audio", {}, {}, {}}), 20);
}

TEST(SchemaIndexes, AFileThatHasThemIsNotWrittenAtOpening) {
  QTemporaryDir dir;
  schema::createMissingDatabases(dir.path());
  auto schemaVersion = [&] {
    // SQLite raises `schema_version` on every schema change, so an unchanged value after two
    // openings shows that neither opening wrote to the schema.
    return Database::open(dbfiles::pathIn(dir.path(), schema::DbFile::Tracks)).scalar("PRAGMA schema_version").toInt();
  };
  const int before = schemaVersion();
  for (int i = 0; i < 2; ++i) dbfiles::open(dir.path(), schema::DbFile::Tracks);
  EXPECT_EQ(schemaVersion(), before);
}

TEST(SchemaIndexes, AFileTheProgramCannotWriteOpensWithoutThem) {
  QTemporaryDir dir;
  const QString path = olderTrackFile(dir);
  openToOthers(dir.path());
  // The folder is open to everyone, but the file can only be read by other users, so the
  // unprivileged user can open it but cannot write to it.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  const QString answer = asUnprivilegedUser([&] {
    try {
      const Database db = dbfiles::open(dir.path(), schema::DbFile::Tracks);
      return QStringLiteral("%1 tracks, %2").arg(db.count(Query{"Audio", {}, {}, {}})).arg(indexNames(db).join(','));
    } catch (const DbError& e) {
      return e.message();
    }
  });
  // The test is skipped on machines that have no unprivileged user to run as.
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();
  EXPECT_TRUE(answer.startsWith("20 tracks, ")) << answer.toStdString();
  // The opening still succeeds and shows all 20 tracks, but without the later indexes.
  for (const QString& index : kLaterIndexes) EXPECT_FALSE(answer.contains(index)) << answer.toStdString();
  // Once it can be written, the next opening adds them.
  const Database db = dbfiles::open(dir.path(), schema::DbFile::Tracks);
  for (const QString& index : kLaterIndexes) EXPECT_TRUE(indexNames(db).contains(index)) << index.toStdString();
}

}  // namespace
