// Two work stations on one database folder: this process saves new tracks in
// the editor's way while another process works on the same databases (the
// database check's file walks, an audio-file import copying its files, or a
// batch run deleting the marked tracks from its window).
// Each save goes through or reports the database in use; no change of either
// is lost.
#include "CaseNames.h"
#include "TestSupport.h"

#include "data/Databases.h"
#include "data/Schema.h"
#include "editor/EditorValues.h"
#include "data/Outbox.h"
#include "editor/TrackSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct OtherStation {
  const char* operation;  // what quarnel-killrun's child runs there
  const char* name;
};
void PrintTo(const OtherStation& o, std::ostream* os) { *os << o.name; }

class SharedDatabaseFolder : public ::testing::TestWithParam<OtherStation> {};

constexpr int kSeeded = 1500;
constexpr int kBatchSeeded = 12000;

void writeWav(const QString& path) {
  const quint32 frames = 4410, data = frames * 4;
  QByteArray h("RIFF");
  const auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) h.append(char((v >> (8 * i)) & 0xff)); };
  const auto u16 = [&](quint16 v) { h.append(char(v & 0xff)).append(char(v >> 8)); };
  u32(36 + data);
  h.append("WAVEfmt ");
  u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
  h.append("data");
  u32(data);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(h + QByteArray(data, '\0'));
}
constexpr int kImportFiles = 150;  // the child's import run

TEST_P(SharedDatabaseFolder, SavesWhileAnotherStationWorksLoseNothing) {
  const OtherStation other = GetParam();
  const bool batch = QByteArray(other.operation) == "batch";
  // The batch deletes the marked half of its tracks over several of its stored batches.
  const int seeded = batch ? kBatchSeeded : kSeeded;
  TempInstall inst;
  inst.writeDefaultIni();
  {
    Database db = inst.open("quarnel.mdb");
    db.transaction([&] {
      for (int i = 0; i < seeded; ++i)
        db.insert("Audio", {{"Titel", QStringLiteral("seed %1").arg(i)},
                            {"tracknr", 1000 + i},
                            {"path", inst.path(QStringLiteral("sounds/missing-%1.wav").arg(i))},
                            {"Marker", batch && i % 2 == 0 ? -1 : 0}});
    });
  }
  // The other station's folder reaches the same databases; its import takes
  // its sound files from "bron" beside it.
  const QString station = inst.path("station");
  QDir().mkpath(station + "/dest");
  QDir().mkpath(station + "/export");
  ASSERT_TRUE(QFile::link(inst.dbFolder(), station + "/db"));
  const QString progressFile = station + "/progress";
  const auto reported = [&](const QByteArray& line) {
    QFile f(progressFile);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count(line)) : 0;
  };
  const auto lines = [&] { return reported("\n"); };

  // The batch station's journal, where its window finds it: <station>/sync/data.
  const QString batchJournal = station + "/sync/data/quarsync.mdb";
  if (batch) {
    QDir().mkpath(station + "/sync/data");
    schema::createDatabase(batchJournal, schema::DbFile::Sync);
  }
  if (QByteArray(other.operation) == "audioimport") {
    // The import's sources, named as the child lists them: short silent WAV files.
    QDir().mkpath(inst.path("bron"));
    for (int i = 0; i < kImportFiles; ++i) writeWav(inst.path(QStringLiteral("bron/artiest %1 - titel %1.wav").arg(i)));
  }
  QProcess process;
  process.start(QCoreApplication::applicationDirPath() + "/quarnel-killrun",
                {"--child", other.operation, station});
  ASSERT_TRUE(process.waitForStarted(10000));
  // Waiting on the process, not sleeping: its end is noticed only so.
  for (int i = 0; i < 1200 && lines() == 0 && process.state() == QProcess::Running; ++i) process.waitForFinished(50);
  ASSERT_GT(lines(), 0) << "the other station did not get going";

  Database tracks = dbfiles::open(inst.dbFolder(), schema::DbFile::Tracks);
  Database journal = dbfiles::open(inst.dbFolder(), schema::DbFile::Sync);
  std::optional<Database> tagBase;
  tracksave::Environment env;
  env.tracks = &tracks;
  env.tagBase = [&]() -> const Database& {
    if (!tagBase) tagBase = dbfiles::open(inst.dbFolder(), schema::DbFile::TagBase);
    return *tagBase;
  };
  outbox::Outbox box(tracks, journal);
  env.outbox = &box;
  QList<qint64> saved;
  int inUse = 0;
  for (int n = 0; n < 40; ++n) {
    EditorValues v = blankTrack();
    v.typeIndex = 1;
    // The import's performers start with an A too: both stations give codes of one letter.
    v.artiest = "Andere Station";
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
  // The other station's work runs on to a whole step after the saves: a
  // second walk, or the import's end.
  const bool walks = QByteArray(other.operation) == "check";
  const int walksBefore = reported("missing\n");
  for (int i = 0; i < 2400; ++i) {
    if (walks ? reported("missing\n") > walksBefore : reported("run\n") > 0) break;
    if (process.state() == QProcess::NotRunning) break;
    process.waitForFinished(50);
  }
  ASSERT_EQ(process.state(), QProcess::Running)
      << "the other station failed: " << process.readAllStandardError().toStdString();
  process.kill();
  process.waitForFinished(10000);

  EXPECT_EQ(saved.size() + inUse, 40);
  EXPECT_GT(saved.size(), 0);
  for (qint64 id : saved) EXPECT_TRUE(tracks.first(Query{"Audio", "[id] = ?", {id}, {}})) << id;
  if (walks) {
    // Its marks: every seeded track's file is missing.
    EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio WHERE Marker = -1 AND tracknr >= 1000 AND tracknr < ?",
                            {1000 + kSeeded}).toInt(), kSeeded);
  } else {
    ASSERT_EQ(reported("run\n"), 1) << "the other station's run did not reach its end";
  }
  if (batch) {
    // Every marked track is gone with its delete row, or (a batch the other
    // station could not store, and counted) still there without one; the
    // unmarked ones stay.
    const Database journal = Database::open(batchJournal);
    EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio WHERE tracknr BETWEEN 1000 AND ? AND tracknr % 2 = 1",
                            {999 + seeded}).toInt(), seeded / 2);
    const int left = tracks.scalar("SELECT COUNT(*) FROM Audio WHERE tracknr BETWEEN 1000 AND ? AND tracknr % 2 = 0",
                                    {999 + seeded}).toInt();
    EXPECT_LT(left, seeded / 2) << "the batch deleted nothing";
    EXPECT_EQ(journal.scalar("SELECT COUNT(DISTINCT tracknr) FROM Audio WHERE Action = 4").toInt(), seeded / 2 - left);
    EXPECT_EQ(journal.scalar("SELECT COUNT(*) FROM Audio").toInt(), seeded / 2 - left);
    EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio").toInt(), seeded - (seeded / 2 - left) + saved.size());
  } else {
    EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio").toInt(), kSeeded + saved.size() + (walks ? 0 : kImportFiles));
  }
  EXPECT_EQ(tracks.scalar("PRAGMA integrity_check").toString(), "ok");
  EXPECT_TRUE(tracks.scalar("SELECT TrackID FROM Audio WHERE TrackID IS NOT NULL GROUP BY TrackID HAVING COUNT(*) > 1")
                  .isNull());
  EXPECT_TRUE(tracks.scalar("SELECT tracknr FROM Audio GROUP BY tracknr HAVING COUNT(*) > 1").isNull());
  EXPECT_TRUE(inst.open("tagbase.mdb")
                  .scalar("SELECT TagAlfa || TagNum FROM Tracks GROUP BY TagAlfa, TagNum HAVING COUNT(*) > 1")
                  .isNull());
}

INSTANTIATE_TEST_SUITE_P(Stations, SharedDatabaseFolder,
                         ::testing::Values(OtherStation{"check", "database check"},
                                           OtherStation{"audioimport", "audio-file import"},
                                           OtherStation{"batch", "batch run with deletes"}),
                         ReadableName());

}  // namespace
