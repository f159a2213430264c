// The save of a new track gives its TAG code while another program holds
// the TAG base (another station's save or import, the TAG rebuild; on a
// network folder also a mere reader of it): the save waits for the TAG base
// alone, holding no lock of the track database meanwhile, so that every
// other writer of quarnel.mdb goes on; once the holder lets go, the track is
// stored with its one code.
#include "CaseNames.h"
#include "EditorTestSupport.h"
#include "HeldLock.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct Holder {
  const char* name;
  bool network;         // a network folder: every database with a rollback journal
  HeldLock::Kind kind;  // what the other program holds of tagbase.mdb
};
void PrintTo(const Holder& h, std::ostream* os) { *os << h.name; }

constexpr int kHeldMs = 2500;

class SaveBesideATagBaseHolder : public EditorTest, public ::testing::WithParamInterface<Holder> {
 protected:
  SaveBesideATagBaseHolder() {
    if (GetParam().network) network_.emplace();
  }
  std::optional<NetworkFolderMode> network_;  // before the fixture opens a file
};

TEST_P(SaveBesideATagBaseHolder, AnotherWriterOfTheTrackDatabaseGoesOnAndTheTrackGetsItsCode) {
  const qint64 other = insertTrack(sampleTrack());
  ASSERT_NE(openNew(), nullptr);
  activate();
  fillMinimal("abba", "waterloo");
  ScriptedMessages msgs;

  HeldLock holder(inst.dbFolder() + "/tagbase.mdb", GetParam().kind, kHeldMs);
  ASSERT_TRUE(holder.held()) << holder.error().toStdString();
  // Another station's save of a track, a moment into the save: it waits for
  // another's lock at most 300 ms.
  const QString tracksPath = inst.dbFolder() + "/quarnel.mdb";
  std::future<QString> otherSave =
      writeLater(300, tracksPath, 300, "UPDATE Audio SET Comment = ? WHERE id = ?", {"ander station", other});
  QElapsedTimer saving;
  saving.start();
  save();
  const qint64 savedAfter = saving.elapsed();

  EXPECT_EQ(otherSave.get().toStdString(), "");
  EXPECT_GE(savedAfter, kHeldMs - 1000) << "the save waited for the TAG base";
  EXPECT_EQ(msgs.texts(), QStringList{});
  EXPECT_EQ(track(other).text("Comment").toStdString(), "ander station");
  EXPECT_EQ(control<QLineEdit>("txtTrackID")->text().toStdString(), "TA1");
  EXPECT_EQ(tagDb.scalar("SELECT group_concat('T' || TagAlfa || TagNum) FROM Tracks").toString().toStdString(), "TA1");
  const QVector<Row> all = tracks();
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all.last().text("Titel").toStdString(), "WATERLOO");
  EXPECT_EQ(all.last().text("TrackID").toStdString(), "TA1");
}

INSTANTIATE_TEST_SUITE_P(
    Holders, SaveBesideATagBaseHolder,
    ::testing::Values(Holder{"a holder of its write lock on a local disk", false, HeldLock::Kind::Write},
                      Holder{"a holder of its write lock on a network folder", true, HeldLock::Kind::Write},
                      Holder{"a reader of it on a network folder", true, HeldLock::Kind::Read}),
    ReadableName());

}  // namespace
