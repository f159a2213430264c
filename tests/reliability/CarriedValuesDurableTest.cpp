// A power cut keeps what was synced. A TAG code or a reference entry that a
// stored track carries must be on disk before the track can be (any sync of
// the track database) and before its journal row or export line goes out:
// otherwise the next start hands the same code out again to another track,
// while the first one's row and line are already with the playout side. Each
// writer that gives codes or adds entries is watched at the level of the
// files' writes and syncs, on a local disk and on a network folder (a
// rollback journal, where the TAG base is held so that its commit waits for
// nobody before the track database is taken).
#include "CaseNames.h"
#include "SyncOrder.h"
#include "TestSupport.h"
#include "Writers.h"

#include "data/ExportLog.h"
#include "data/Schema.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using writers::Writer;

constexpr int kNew = 3;

struct Case {
  Writer writer;
  bool network;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << writers::nameOf(c.writer) << (c.network ? " on a network folder" : " on a local disk");
}

class CarriedValuesDurable : public ::testing::TestWithParam<Case> {
 protected:
  Writer writer() const { return GetParam().writer; }
  void SetUp() override {
    syncorder::install();
    writers::setUpInstallation(inst_);
    if (writer() != Writer::EditorNew) schema::createDatabase(journalPath(), schema::DbFile::Sync);
    exportlog::setAppendWatcherForTests([](bool before) {
      if (before) syncorder::exportLine();
    });
  }
  void TearDown() override {
    syncorder::stop();
    exportlog::setAppendWatcherForTests(nullptr);
  }

  QString journalPath() const {
    return writer() == Writer::EditorNew ? writers::editorJournalPath(inst_) : writers::listJournalPath(inst_);
  }
  QString db(const char* file) const { return inst_.dbFolder() + "/" + file; }

  void editorSave() const {
    const Database t = inst_.open("quarnel.mdb"), j = Database::open(journalPath());
    const EditorValues v = writers::typedTrack(inst_, QStringLiteral("Nieuw"), QStringLiteral("nieuwe titel"));
    EXPECT_TRUE(writers::editorSave(inst_, t, j, v).isEmpty());
  }

  void catalogueRun(catalogue::Format f) const {
    const Database work = writers::createCatalogueWork(inst_.path("work.mdb"), f);
    writers::addCatalogueTracks(work, f, kNew, [](Row& r, int i) { r.set("taal", QStringLiteral("Taal %1").arg(i)); });
    const importrun::Report r = writers::catalogueImport(inst_, f, work, Database::open(journalPath()), false);
    EXPECT_TRUE(r.fatal.isEmpty()) << r.fatal.toStdString();
    EXPECT_EQ(r.imported, kNew) << r.problems.join(QLatin1Char(' ')).toStdString();
  }

  void audioRun() const {
    const QString source = inst_.path("bron");
    ASSERT_TRUE(writers::writeSoundFiles(source, kNew, 8000));
    const writers::AudioCounts counts = writers::audioImport(inst_, Database::open(journalPath()),
                                                             writers::soundFileNames(kNew), writers::audioSettings(source));
    EXPECT_EQ(counts.imported, kNew);
  }

  std::unique_ptr<NetworkFolderMode> network_ =
      GetParam().network ? std::make_unique<NetworkFolderMode>() : nullptr;  // before the files are opened
  TempInstall inst_;
};

TEST_P(CarriedValuesDurable, TagCodesAndReferenceEntriesAreOnDiskBeforeTheTracksThatCarryThem) {
  // Every file is opened once before the writer runs; the watch starts from there.
  for (const char* file : {"quarnel.mdb", "tagbase.mdb", "data.mdb"}) inst_.open(file);
  Database::open(journalPath());
  syncorder::watch({db("tagbase.mdb"), db("data.mdb")}, db("quarnel.mdb"), journalPath());
  switch (writer()) {
    case Writer::EditorNew: editorSave(); break;
    case Writer::OldCatalogue: catalogueRun(catalogue::Format::Old); break;
    case Writer::NewCatalogue: catalogueRun(catalogue::Format::New); break;
    case Writer::AudioFiles: audioRun(); break;
    default: break;  // not among this test's cases
  }
  const QStringList faults = syncorder::faults();
  syncorder::stop();
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  // The writer did deliver: the check saw the moments it guards.
  EXPECT_GT(inst_.open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks").toInt(), 0);
  EXPECT_GT(Database::open(journalPath()).scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, CarriedValuesDurable,
                         ::testing::Values(Case{Writer::EditorNew, false}, Case{Writer::OldCatalogue, false},
                                           Case{Writer::NewCatalogue, false}, Case{Writer::AudioFiles, false},
                                           Case{Writer::EditorNew, true}, Case{Writer::OldCatalogue, true},
                                           Case{Writer::NewCatalogue, true}, Case{Writer::AudioFiles, true}),
                         ReadableName());

}  // namespace
