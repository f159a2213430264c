// The import started while another program holds the track database (another
// station's save or run): its first batch waits for quarnel.mdb without
// holding the reference lists or the TAG base meanwhile, where another
// station adds a language and gives a code; once the holder lets go, the
// run stores every file with its code.
#include "ImportFixture.h"

#include "CaseNames.h"
#include "HeldLock.h"

#include <memory>

namespace {

struct Place {
  const char* name;
  bool network;  // a network folder: every database with a rollback journal
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

constexpr int kHeldMs = 2500;

class RunBesideAHeldTrackDatabase : public AudioImportFixture, public ::testing::WithParamInterface<Place> {
 protected:
  std::unique_ptr<NetworkFolderMode> network_ =
      GetParam().network ? std::make_unique<NetworkFolderMode>() : nullptr;  // before the fixture opens a file
};

TEST_P(RunBesideAHeldTrackDatabase, TheOtherFilesStayFreeWhileItsFirstBatchWaits) {
  withJournal("AutoExport=1\r\n");
  const QString src = folder("bron");
  for (const char* f : {"abba - een.wav", "bee gees - twee.wav"}) wav("bron", f);
  walkToStart(false, src);
  ASSERT_EQ(step(), 5);

  const BesideAHeldTrackDatabase beside = runBesideAHeldTrackDatabase(install_->dbFolder(), kHeldMs, [&] { start(); });
  ASSERT_EQ(beside.notHeld, "");
  EXPECT_EQ(beside.refused, QStringList{});
  EXPECT_GE(beside.runMs, kHeldMs - 1000) << "the run waited for the holder";
  EXPECT_EQ(messages_->texts(), QStringList{});
  QStringList stored;
  for (const Row& r : tracks()) stored << r.text("Titel") + " " + r.text("TrackID");
  EXPECT_EQ(stored, (QStringList{"EEN TA1", "TWEE TB1"}));
  EXPECT_EQ(tagRows().size(), 3);
  EXPECT_TRUE(names("Talen", "Taal").contains("Taal van station 1"));
  EXPECT_EQ(exportLines().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Places, RunBesideAHeldTrackDatabase,
                         ::testing::Values(Place{"on a local disk", false}, Place{"on a network folder", true}),
                         ReadableName());

}  // namespace
