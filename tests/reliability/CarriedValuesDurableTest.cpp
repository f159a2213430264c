// A power cut keeps what was synced. A TAG code or a reference entry that a
// stored track carries must be on disk before the track can be (any sync of
// the track database) and before its journal row or export line goes out:
// otherwise the next start hands the same code out again to another track,
// while the first one's row and line are already with the playout side. Each
// writer that gives codes or adds entries is watched at the level of the
// files' writes and syncs.
#include "CaseNames.h"
#include "SyncOrder.h"
#include "TestSupport.h"

#include "../sound/WavFile.h"
#include "catalogimport/CatalogueImport.h"
#include "data/CatalogueColumns.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "editor/TrackSave.h"
#include "fileimport/ImportRun.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

enum class Writer { EditorNew, OldCatalogue, NewCatalogue, AudioFiles };

const char* nameOf(Writer w) {
  switch (w) {
    case Writer::EditorNew: return "editor saves a new track";
    case Writer::OldCatalogue: return "old catalogue import";
    case Writer::NewCatalogue: return "new catalogue import";
    case Writer::AudioFiles: return "audio file import";
  }
  return "";
}
void PrintTo(Writer w, std::ostream* os) { *os << nameOf(w); }

constexpr int kNew = 3;

class CarriedValuesDurable : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    syncorder::install();
    inst_.writeDefaultIni(QStringLiteral("AutoExport=1\r\nLongExport=1\r\nSynchro=1\r\nSyncLoc=%1\r\n").arg(inst_.path("sync")));
    inst_.loadSettings();
    QDir().mkpath(inst_.path("sync/data"));
    QDir().mkpath(inst_.exportFolder());
    QDir().mkpath(inst_.path("dest"));
    if (GetParam() != Writer::EditorNew) schema::createDatabase(journalPath(), schema::DbFile::Sync);
    exportlog::setAppendWatcherForTests([](bool before) {
      if (before) syncorder::exportLine();
    });
  }
  void TearDown() override {
    syncorder::stop();
    exportlog::setAppendWatcherForTests(nullptr);
  }

  QString journalPath() const {
    return GetParam() == Writer::EditorNew ? inst_.dbFolder() + "/quarsync.mdb" : inst_.path("sync/data/quarsync.mdb");
  }
  QString db(const char* file) const { return inst_.dbFolder() + "/" + file; }

  void editorSave() const {
    const Database t = inst_.open("quarnel.mdb"), tags = inst_.open("tagbase.mdb"), j = Database::open(journalPath());
    outbox::Outbox box(t, j, {true, true, inst_.exportFolder()});
    tracksave::Environment env;
    env.tracks = &t;
    env.tagBase = [&]() -> const Database& { return tags; };
    env.outbox = &box;
    EditorValues v = blankTrack();
    v.typeIndex = 1;
    v.artiest = QStringLiteral("Nieuw");
    v.titel = QStringLiteral("nieuwe titel");
    v.jaar = QStringLiteral("1999");
    v.path = inst_.path("nieuw.wav");
    v.lengteMin = QStringLiteral("3");
    v.lengteSec = QStringLiteral("15");
    EXPECT_TRUE(tracksave::save(env, v, {}, {}).isEmpty());
  }

  void catalogueRun(catalogue::Format f) const {
    const QString workPath = inst_.path("work.mdb");
    schema::createDatabase(workPath, f == catalogue::Format::Old ? schema::DbFile::Work : schema::DbFile::Work2);
    const Database work = Database::open(workPath);
    for (int i = 0; i < kNew; ++i)
      work.insert(catalogue::newTracksTable(f),
                  Row{{"Marker", -1},
                      {"artiest", QStringLiteral("Artiest %1").arg(i)},
                      {"titel", QStringLiteral("Titel %1").arg(i)},
                      {"jaartal", 1981 + i},
                      {"taal", QStringLiteral("Taal %1").arg(i)},
                      {"path", f == catalogue::Format::Old ? QStringLiteral("\\kelvasto\\1980\\t%1.mp2").arg(i)
                                                           : QStringLiteral("pop\\t%1.mp3").arg(i)}});
    importrun::Databases dbs{work, inst_.open("quarnel.mdb"), inst_.open("data.mdb"), inst_.open("tagbase.mdb"),
                             Database::open(journalPath())};
    const importrun::Report r = importrun::CatalogueImport(f, dbs, {inst_.path("medium"), inst_.path("dest"), false},
                                                           {true, true, inst_.exportFolder()}, {})
                                    .run();
    EXPECT_TRUE(r.fatal.isEmpty()) << r.fatal.toStdString();
    EXPECT_EQ(r.imported, kNew) << r.problems.join(QLatin1Char(' ')).toStdString();
  }

  void audioRun() const {
    msg::setTestHandler([](const msg::Asked&) { return msg::Reply{msg::Answer::No, {}}; });
    const QString source = inst_.path("bron");
    QDir().mkpath(source);
    QStringList files;
    for (int i = 0; i < kNew; ++i) {
      files << QStringLiteral("artiest %1 - titel %1.wav").arg(i);
      ASSERT_TRUE(writeWav(source + "/" + files.last(), 8000, 8000, 1));
    }
    const Database t = inst_.open("quarnel.mdb"), ref = inst_.open("data.mdb"), tags = inst_.open("tagbase.mdb"),
                   j = Database::open(journalPath());
    audioimport::RunSettings rs;
    rs.method = audioimport::Method::Wav;
    rs.sourceFolder = source + QLatin1Char('/');
    rs.separator = QStringLiteral("-");
    rs.language = QStringLiteral("Nederlands");
    rs.tempo = QStringLiteral("Medium");
    rs.genre = QStringLiteral("Pop");
    rs.year = 1999;
    rs.category = QStringLiteral("NORM");
    rs.copy = false;
    audioimport::ImportRun run(rs, files, {&t, &ref, &tags, &j}, {true, true});
    run.run({});
    msg::setTestHandler(nullptr);
    EXPECT_EQ(run.importedCount(), kNew);
  }

  TempInstall inst_;
};

TEST_P(CarriedValuesDurable, TagCodesAndReferenceEntriesAreOnDiskBeforeTheTracksThatCarryThem) {
  // Every file is opened once before the writer runs; the watch starts from there.
  for (const char* file : {"quarnel.mdb", "tagbase.mdb", "data.mdb"}) inst_.open(file);
  Database::open(journalPath());
  syncorder::watch({db("tagbase.mdb"), db("data.mdb")}, db("quarnel.mdb"), journalPath());
  switch (GetParam()) {
    case Writer::EditorNew: editorSave(); break;
    case Writer::OldCatalogue: catalogueRun(catalogue::Format::Old); break;
    case Writer::NewCatalogue: catalogueRun(catalogue::Format::New); break;
    case Writer::AudioFiles: audioRun(); break;
  }
  const QStringList faults = syncorder::faults();
  syncorder::stop();
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  // The writer did deliver: the check saw the moments it guards.
  EXPECT_GT(inst_.open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks").toInt(), 0);
  EXPECT_GT(Database::open(journalPath()).scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, CarriedValuesDurable,
                         ::testing::Values(Writer::EditorNew, Writer::OldCatalogue, Writer::NewCatalogue, Writer::AudioFiles),
                         ReadableName());

}  // namespace
