// The reader of the list's ids: it holds the file as the refresh counted it,
// reads the ids on a thread of its own, and until it has, the rows of a
// place in the list are read in that same state, whatever another station
// committed since. On a local disk, where another station commits beside a
// read (on a network folder its commit waits for the read).
#include "data/ListSnapshot.h"

#include "CoreTestSupport.h"
#include "data/ListQueries.h"

#include <chrono>
#include <future>
#include <memory>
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

// Places read on the window thread while the reader's thread reads the ids
// on the same connection: they take turns, and every answer is of the state
// held.
TEST_F(ListSnapshotTest, PlacesReadWhileTheIdsAreReadAreOfTheStateHeld) {
  constexpr int kRows = 50000;
  QVector<qint64> byPerformer;
  db_.transaction([&] {
    for (int i = 0; i < kRows; ++i) byPerformer << addTrack(QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')));
  });
  ListSnapshot::setReadAfterForTests(std::chrono::seconds(60));
  ListSnapshot reader(Database::open(tracksPath()));
  const Query q = listquery::initialRecordSource();
  const QString order = listquery::pagingOrder(q);
  ASSERT_TRUE(reader.hold());
  const auto read = reader.read(q, order);
  Database::open(tracksPath()).insert("Audio", Row{{"Artiest", "A"}, {"Titel", "nieuw"}});
  // Another thread asks for the ids: the reader reads them now.
  auto asking = std::async(std::launch::async, [&] { return read->ids(); });
  int answered = 0;
  for (int place = 0;; place = (place + 4999) % (kRows - 64)) {
    const auto ids = reader.idsInHeldState(*read, q, order, place, 64);
    if (!ids) break;  // the ids are read: the file was let go
    ASSERT_EQ(*ids, byPerformer.mid(place, 64)) << "at " << place;
    ++answered;
  }
  EXPECT_EQ(asking.get(), byPerformer);
  EXPECT_GT(answered, 0) << "places were read while the ids were";
}

// Every way a read ends settles it, so that no wait for its ids outlasts
// the reader: read, replaced before it began, ended, or its reader stopped.
TEST_F(ListSnapshotTest, EveryReadIsSettledHoweverItEnds) {
  for (int i = 0; i < 5; ++i) addTrack(QStringLiteral("B%1").arg(i));
  ListSnapshot::setReadAfterForTests(std::chrono::seconds(60));
  auto reader = std::make_unique<ListSnapshot>(Database::open(tracksPath()));
  const Query q = listquery::initialRecordSource();
  const QString order = listquery::pagingOrder(q);

  ASSERT_TRUE(reader->hold());
  const auto replaced = reader->read(q, order);
  ASSERT_TRUE(reader->hold());  // the next refresh, before the first read began
  EXPECT_TRUE(replaced->settled());
  EXPECT_EQ(replaced->ids(), std::nullopt) << "replaced: lost";

  const auto ended = reader->read(q, order);
  reader->end();
  EXPECT_EQ(ended->ids(), std::nullopt) << "ended before it began: lost";

  // Asked for at a take-over: read at once, from the file held.
  ASSERT_TRUE(reader->hold());
  const auto finished = reader->read(q, order);
  db_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "t"}});
  reader->finish();
  EXPECT_TRUE(finished->settled());
  ASSERT_TRUE(finished->ids().has_value());
  EXPECT_EQ(finished->ids()->size(), 5) << "the file as it was held, not the track added since";

  ASSERT_TRUE(reader->hold());
  const auto stopped = reader->read(q, order);
  reader->stop();
  EXPECT_EQ(stopped->ids(), std::nullopt) << "its reader stopped: lost";
  EXPECT_FALSE(reader->hold());
  EXPECT_EQ(reader->read(q, order), nullptr);

  // A read outlives its reader, with its ids.
  auto again = std::make_unique<ListSnapshot>(Database::open(tracksPath()));
  ASSERT_TRUE(again->hold());
  const auto kept = again->read(q, order);
  ASSERT_EQ(kept->ids()->size(), 6);
  again.reset();
  EXPECT_EQ(kept->ids()->size(), 6);
}

}  // namespace
