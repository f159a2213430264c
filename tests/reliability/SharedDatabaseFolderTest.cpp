// Two work stations on one database folder: this process saves new tracks in
// the editor's way while another process runs the database check's file walks
// over the same track database. Each save goes through or reports the
// database in use; no change of either is lost.
#include "TestSupport.h"

#include "data/Databases.h"
#include "editor/EditorValues.h"
#include "editor/TrackSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

TEST(SharedDatabaseFolder, SavesWhileAnotherStationChecksLoseNothing) {
  TempInstall inst;
  inst.writeDefaultIni();
  const int seeded = 1500;
  {
    Database db = inst.open("quarnel.mdb");
    db.transaction([&] {
      for (int i = 0; i < seeded; ++i)
        db.insert("Audio", {{"Titel", QStringLiteral("seed %1").arg(i)},
                            {"tracknr", 1000 + i},
                            {"path", inst.path(QStringLiteral("sounds/missing-%1.wav").arg(i))},
                            {"Marker", 0}});
    });
  }
  QProcess other;
  other.start(QCoreApplication::applicationDirPath() + "/quarnel-killrun",
              {"--child", "check", inst.programFolder()});
  ASSERT_TRUE(other.waitForStarted(10000));
  // The walks the other station has finished (it reports each in its progress file).
  const auto walksDone = [&] {
    QFile f(inst.path("progress"));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("missing\n")) : 0;
  };
  for (int i = 0; i < 1200 && walksDone() == 0; ++i) QThread::msleep(50);
  ASSERT_GT(walksDone(), 0);

  Database tracks = dbfiles::open(inst.dbFolder(), schema::DbFile::Tracks);
  Database journal = dbfiles::open(inst.dbFolder(), schema::DbFile::Sync);
  std::optional<Database> tagBase;
  tracksave::Environment env;
  env.tracks = &tracks;
  env.tagBase = [&]() -> const Database& {
    if (!tagBase) tagBase = dbfiles::open(inst.dbFolder(), schema::DbFile::TagBase);
    return *tagBase;
  };
  env.journal = &journal;
  QList<qint64> saved;
  int inUse = 0;
  for (int n = 0; n < 40; ++n) {
    EditorValues v = blankTrack();
    v.typeIndex = 1;
    v.artiest = "Tweede Station";
    v.titel = QStringLiteral("opname %1").arg(n);
    v.jaar = "2001";
    v.taal = "Engels";
    v.genre = "Pop";
    v.tempo = "Snel";
    v.path = "/muziek/opname.wav";
    v.lengteMin = "1";
    v.lengteSec = "2";
    tracksave::Hooks hooks;
    qint64 id = 0;
    hooks.stored = [&](qint64 storedId, const Row&) { id = storedId; };
    try {
      EXPECT_TRUE(tracksave::save(env, v, tracksave::Target{}, hooks).isEmpty());
      saved << id;
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbErrorKind::Busy) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains("in gebruik"));
      ++inUse;
    }
  }
  // A whole walk more after the saves began, then the other station stops.
  const int walksBefore = walksDone();
  for (int i = 0; i < 1200 && walksDone() < walksBefore + 1; ++i) QThread::msleep(50);
  other.kill();
  other.waitForFinished(10000);

  EXPECT_EQ(saved.size() + inUse, 40);
  EXPECT_GT(saved.size(), 0);
  for (qint64 id : saved) EXPECT_TRUE(tracks.first(Query{"Audio", "[id] = ?", {id}, {}})) << id;
  // The other station's marks: every seeded track's file is missing.
  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio WHERE Marker = -1 AND tracknr >= 1000 AND tracknr < ?",
                          {1000 + seeded}).toInt(), seeded);
  EXPECT_EQ(tracks.scalar("PRAGMA integrity_check").toString(), "ok");
}
