// A track an import adds gets its TAG code and its number and is stored, all
// or nothing: outside a run's batch the TAG base and the track database are
// taken by the one order of core/WriteLocks.h (the track database stays
// free while the program waits for another station's TAG base), inside one
// the TAG row is a savepoint of the batch.
#include "CoreTestSupport.h"
#include "HeldLock.h"

#include "core/WriteBatch.h"
#include "data/NewTrack.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

std::string codes(const Database& tags) {
  return tags.scalar("SELECT group_concat(TagAlfa || TagNum) FROM (SELECT TagAlfa, TagNum FROM Tracks ORDER BY id)").toString().toStdString();
}

class NewTrack : public ::testing::Test {
 protected:
  QString path(const char* file) const { return inst_.dbFolder() + "/" + file; }

  TempInstall inst_;
  Database tags_ = inst_.open("tagbase.mdb"), tracks_ = inst_.open("quarnel.mdb");
};

TEST_F(NewTrack, OutsideABatchTheTrackDatabaseStaysFreeWhileTheTagBaseIsWaitedFor) {
  constexpr int kHeldMs = 1500;
  const qint64 id = tracks_.insert("Audio", Row{{"Artiest", "Ander"}, {"Titel", "eigen"}});
  HeldLock holder(path("tagbase.mdb"), HeldLock::Kind::Write, kHeldMs);
  ASSERT_TRUE(holder.held()) << holder.error().toStdString();
  std::future<QString> other =
      writeLater(300, path("quarnel.mdb"), 300, "UPDATE Audio SET Comment = 'ander station' WHERE id = ?", {id});
  QElapsedTimer t;
  t.start();
  const newtrack::Stored s =
      newtrack::store(tracks_, tags_, tagcode::TagCodeGiver(tags_), Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}});
  EXPECT_GE(t.elapsed(), kHeldMs - 500) << "the holder was waited for";
  EXPECT_EQ(other.get().toStdString(), "");
  EXPECT_EQ(s.row.text("TrackID").toStdString(), "TA1");
  EXPECT_EQ(s.row.value("tracknr").toInt(), 1);
  EXPECT_EQ(codes(tags_), "A1");
  EXPECT_EQ(tracks_.scalar("SELECT Comment FROM Audio WHERE id = ?", {id}).toString().toStdString(), "ander station");
  EXPECT_FALSE(tags_.inTransaction() || tracks_.inTransaction());
}

TEST_F(NewTrack, ATrackTheDatabaseRefusesKeepsNoCodeInOrOutsideABatch) {
  const tagcode::TagCodeGiver giver(tags_);
  tracks_.exec("CREATE TRIGGER refused BEFORE INSERT ON Audio WHEN NEW.Titel = 'weg' BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
  EXPECT_THROW(newtrack::store(tracks_, tags_, giver, Row{{"Artiest", "Abba"}, {"Titel", "weg"}}), DbError);
  EXPECT_EQ(codes(tags_), "");
  {
    WriteBatch batch{&tags_, &tracks_};
    batch.begin();
    newtrack::store(tracks_, tags_, giver, Row{{"Artiest", "Abba"}, {"Titel", "een"}});
    EXPECT_THROW(newtrack::store(tracks_, tags_, giver, Row{{"Artiest", "Abba"}, {"Titel", "weg"}}), DbError);
    newtrack::store(tracks_, tags_, giver, Row{{"Artiest", "Abba"}, {"Titel", "twee"}});
    EXPECT_TRUE(batch.commit().complete);
  }
  EXPECT_EQ(codes(tags_), "A1,A2");
  EXPECT_EQ(tracks_.scalar("SELECT group_concat(TrackID || ' ' || Titel) FROM (SELECT * FROM Audio ORDER BY id)").toString().toStdString(),
            "TA1 een,TA2 twee");
}

}  // namespace
