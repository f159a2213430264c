// The reader of the list's ids: it holds the file as the refresh counted it,
// reads the ids on a thread of its own, and until it has, the rows of a
// place in the list are read in that same state, whatever another station
// committed since. On a local disk, where another station commits beside a
// read (on a network folder its commit waits for the read).
#include "data/ListSnapshot.h"

#include "CoreTestSupport.h"
#include "data/ListQueries.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

class ListSnapshotTest : public ::testing::Test {
 protected:
  void TearDown() override { ListSnapshot::setReadAfterForTests(std::chrono::milliseconds(0)); }
  QString tracksPath() const { return inst_.dbFolder() + "/quarnel.mdb"; }
  qint64 addTrack(const QString& artiest) { return db_.insert("Audio", Row{{"Artiest", artiest}, {"Titel", "t"}}); }

  TempInstall inst_;
  Database db_ = inst_.open("quarnel.mdb");
};

TEST_F(ListSnapshotTest, APlaceIsReadInTheHeldStateUntilTheIdsAreRead) {
  QVector<qint64> byPerformer;
  for (int i = 0; i < 10; ++i) byPerformer << addTrack(QStringLiteral("B%1").arg(i));
  // The read waits until its ids are asked for.
  ListSnapshot::setReadAfterForTests(std::chrono::seconds(60));
  ListSnapshot reader(Database::open(tracksPath()));
  const Query q = listquery::initialRecordSource();
  const QString order = listquery::pagingOrder(q);
  ASSERT_TRUE(reader.hold());
  const std::shared_ptr<ListSnapshot::Read> read = reader.read(q, order);
  ASSERT_NE(read, nullptr);

  // Another station adds a track that sorts first and deletes the third.
  const Database other = Database::open(tracksPath());
  other.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "nieuw"}});
  other.remove("Audio", "id", byPerformer[2]);

  EXPECT_EQ(reader.idsInHeldState(*read, q, order, 0, 4), byPerformer.mid(0, 4));
  EXPECT_EQ(reader.idsInHeldState(*read, q, order, 8, 4), byPerformer.mid(8, 2)) << "the end of the list";
  EXPECT_FALSE(read->settled()) << "no wait for the ids of every row";

  EXPECT_EQ(read->ids(), byPerformer) << "the ids: the same state";
  EXPECT_EQ(reader.idsInHeldState(*read, q, order, 0, 4), std::nullopt) << "once read, the file is let go";

  // A read the reader gave before another hold is no longer held.
  ASSERT_TRUE(reader.hold());
  const std::shared_ptr<ListSnapshot::Read> next = reader.read(q, order);
  EXPECT_EQ(reader.idsInHeldState(*read, q, order, 0, 4), std::nullopt);
  const QVector<qint64> now = reader.idsInHeldState(*next, q, order, 0, 2).value_or(QVector<qint64>{});
  ASSERT_EQ(now.size(), 2);
  EXPECT_EQ(now[1], byPerformer[0]) << "the new hold holds the file as it is now";
  reader.end();
  EXPECT_EQ(reader.idsInHeldState(*next, q, order, 0, 2), std::nullopt) << "nothing is held after the end";
}

}  // namespace
