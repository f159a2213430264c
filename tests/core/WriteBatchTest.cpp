// Batches of a long run over several databases: an item refused inside a
// batch takes back only itself, the databases store their parts in the
// order given, and a part that cannot be stored takes the later ones along;
// a batch ends by its time and before a step that waits for a device.
#include "CaseNames.h"
#include "CoreTestSupport.h"

#include "core/Database.h"
#include "core/WriteBatch.h"

#include <QThread>
#include <gtest/gtest.h>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

int countOf(const Database& db, const QString& table) {
  return db.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).toInt();
}

TEST(WriteBatch, ARefusedItemTakesBackOnlyItsOwnWritesOnEveryDatabase) {
  TempInstall inst;
  const Database tracks = inst.open("quarnel.mdb");
  const Database tags = inst.open("tagbase.mdb");
  // What the other connections see: nothing before the commit.
  const Database other = inst.open("quarnel.mdb");
  WriteBatch batch{&tags, &tracks};
  batch.begin();
  const auto item = [&](const QString& title, bool refuse) {
    tracks.transaction([&] {
      tags.transaction([&] {
        tags.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", title.toInt()}});
        tracks.insert("Audio", Row{{"Artiest", "A"}, {"Titel", title}});
        if (refuse) throw std::runtime_error("refused");
      });
    });
  };
  item("1", false);
  EXPECT_THROW(item("2", true), std::runtime_error);
  item("3", false);
  EXPECT_TRUE(batch.intact());
  EXPECT_EQ(countOf(other, "Audio"), 0);
  const WriteBatch::Outcome out = batch.commit();
  EXPECT_TRUE(out.complete);
  EXPECT_TRUE(out.holds(&tracks) && out.holds(&tags));
  EXPECT_FALSE(batch.isOpen());
  EXPECT_EQ(other.scalar("SELECT group_concat(Titel) FROM (SELECT Titel FROM Audio ORDER BY id)").toString(), "1,3");
  EXPECT_EQ(inst.open("tagbase.mdb").scalar("SELECT group_concat(TagNum) FROM (SELECT TagNum FROM Tracks ORDER BY id)").toString(), "1,3");
  EXPECT_FALSE(tracks.inTransaction());
  EXPECT_FALSE(tags.inTransaction());
}

TEST(WriteBatch, APartThatCannotBeStoredTakesTheLaterPartsAlongButNotTheEarlierOnes) {
  TempInstall inst;
  const Database tags = inst.open("tagbase.mdb");
  const Database tracks = inst.open("quarnel.mdb");
  const Database journal = inst.open("quarsync.mdb");
  // The track database refuses the commit itself: a row that breaks a rule
  // checked only at the commit.
  tracks.exec("CREATE TABLE Owner (id INTEGER PRIMARY KEY)");
  tracks.exec("CREATE TABLE Owned (owner INTEGER REFERENCES Owner(id) DEFERRABLE INITIALLY DEFERRED)");
  tracks.exec("PRAGMA foreign_keys = ON");
  {
    WriteBatch batch{&tags, &tracks, &journal};
    batch.begin();
    tags.insert("Tracks", Row{{"TagAlfa", "B"}, {"TagNum", 1}});
    tracks.insert("Audio", Row{{"Artiest", "B"}, {"Titel", "x"}});
    tracks.insert("Owned", Row{{"owner", 7}});
    journal.insert("Audio", Row{{"Action", 1}, {"Artiest", "B"}, {"Titel", "x"}});
    const WriteBatch::Outcome out = batch.commit();
    EXPECT_FALSE(out.complete);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_TRUE(out.holds(&tags));  // stored first: a gap in the codes, never a code given twice
    EXPECT_FALSE(out.holds(&tracks));
    EXPECT_FALSE(out.holds(&journal));  // no journal row for a track that is not there
    EXPECT_FALSE(tracks.inTransaction());
    EXPECT_FALSE(journal.inTransaction());
  }
  EXPECT_EQ(countOf(inst.open("tagbase.mdb"), "Tracks"), 1);
  EXPECT_EQ(countOf(inst.open("quarnel.mdb"), "Audio"), 0);
  EXPECT_EQ(countOf(inst.open("quarsync.mdb"), "Audio"), 0);
}

TEST(WriteBatch, HoldsTheWriteLockForItsWholeBatchAndGivesTheSettingsBack) {
  TempInstall inst;
  const Database tracks = inst.open("quarnel.mdb");
  const qlonglong cache = tracks.scalar("PRAGMA cache_size").toLongLong();
  const Database other = inst.open("quarnel.mdb");
  other.exec("PRAGMA busy_timeout = 50");
  {
    WriteBatch batch{&tracks, nullptr};
    batch.begin();
    // Another writer cannot come in between the batch's reads and writes.
    EXPECT_THROW(other.insert("Audio", Row{{"Artiest", "Ander"}}), DbError);
    tracks.insert("Audio", Row{{"Artiest", "Run"}});
    EXPECT_TRUE(batch.commit().complete);
    other.insert("Audio", Row{{"Artiest", "Ander"}});  // free again
    batch.begin();
    tracks.insert("Audio", Row{{"Artiest", "Lost"}});
  }  // an open batch ends rolled back
  EXPECT_EQ(tracks.scalar("SELECT group_concat(Artiest) FROM (SELECT Artiest FROM Audio ORDER BY id)").toString(), "Run,Ander");
  EXPECT_EQ(tracks.scalar("PRAGMA cache_size").toLongLong(), cache);
}

// When an open batch is to be stored before the run's next step: once its
// time is up, and before a step that would wait for its device longer than
// an instant, unless a test fixed the batch time (then its time alone, the
// same in every run).
struct BeforeAStep {
  const char* name;
  bool open;
  int batchMs;        // the run's own batch time
  int fixedForTests;  // 0: none
  int readyAfterMs;   // when the step's device has what it needs; -1: not for seconds
  bool due;
};
void PrintTo(const BeforeAStep& c, std::ostream* os) { *os << c.name; }

class WriteBatchBeforeAStep : public ::testing::TestWithParam<BeforeAStep> {
 protected:
  void TearDown() override { WriteBatch::setBatchTimeForTests(0); }
};

TEST_P(WriteBatchBeforeAStep, IsStoredWhenItsTimeIsUpOrTheStepWaits) {
  const BeforeAStep c = GetParam();
  TempInstall inst;
  const Database tracks = inst.open("quarnel.mdb");
  WriteBatch::setBatchTimeForTests(c.fixedForTests);
  WriteBatch batch{{&tracks}, c.batchMs};
  if (c.open) batch.begin();
  QThread::msleep(2);  // past a time of 1 ms
  std::vector<qint64> asked;  // how long the step's device was waited for, each time asked
  EXPECT_EQ(batch.dueBefore([&](std::chrono::milliseconds within) {
    asked.push_back(within.count());
    return c.readyAfterMs >= 0 && c.readyAfterMs <= within.count();
  }),
            c.due);
  for (const qint64 ms : asked) EXPECT_LE(ms, 100) << "an instant at most";
}

INSTANTIATE_TEST_SUITE_P(
    , WriteBatchBeforeAStep,
    ::testing::Values(BeforeAStep{"nothing open", false, 60000, 0, -1, false},
                      BeforeAStep{"a step that is ready", true, 60000, 0, 0, false},
                      BeforeAStep{"a step ready within an instant", true, 60000, 0, 5, false},
                      BeforeAStep{"a step that waits", true, 60000, 0, -1, true},
                      BeforeAStep{"its time up", true, 0, 0, 0, true},
                      BeforeAStep{"a step that waits with the time fixed for tests", true, 60000, 60000, -1, false},
                      BeforeAStep{"its time up when fixed for tests", true, 60000, 1, 0, true}),
    ReadableName());

}  // namespace
