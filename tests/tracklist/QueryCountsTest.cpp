// The list's row counts kept between queries: whatever wrote to the track
// file since a count, the next query of the same rows counts them again.
#include "TestSupport.h"

#include "data/ListQueries.h"
#include "tracklist/QueryCounts.h"

#include <gtest/gtest.h>

namespace {

class QueryCountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = inst_.open("quarnel.mdb");
    other_ = inst_.open("quarnel.mdb");
    for (int i = 0; i < 5; ++i) add(other_, i < 3 ? "HITS" : "NORM");
  }
  static void add(const Database& db, const char* type) {
    db.exec("INSERT INTO Audio (Artiest, Titel, Type) VALUES ('A', 'T', ?)", {QString::fromLatin1(type)});
  }
  qint64 hits() { return counts_.count(list_, listquery::typeRecordSource(hitsType())); }
  static int hitsType() {
    for (int t = 1; t < listquery::kTypeCount; ++t)
      if (listquery::baseQuery(t).binds.value(0).toString() == "HITS") return t;
    return -1;
  }

  TempInstall inst_;
  Database list_, other_;
  QueryCounts counts_;
};

TEST_F(QueryCountsTest, CountsAgainAfterEveryKindOfWrite) {
  ASSERT_GT(hitsType(), 0);
  EXPECT_EQ(hits(), 3);
  EXPECT_EQ(hits(), 3);  // nothing changed
  add(other_, "HITS");   // another connection commits
  EXPECT_EQ(hits(), 4);
  list_.exec("DELETE FROM Audio WHERE id = (SELECT MIN(id) FROM Audio WHERE Type = 'HITS')");  // the list's own
  EXPECT_EQ(hits(), 3);
  other_.transaction([&] {
    add(other_, "HITS");
    add(other_, "HITS");
  });
  EXPECT_EQ(hits(), 5);
}

// A connection let go (while side files are taken over) and opened again
// starts its own numbers anew: what another station committed meanwhile is
// counted.
TEST_F(QueryCountsTest, CountsAgainOnAConnectionOpenedAgain) {
  list_ = inst_.open("quarnel.mdb");  // its numbers begin where those of the one opened again will
  EXPECT_EQ(hits(), 3);
  ASSERT_TRUE(list_.letGo());
  add(other_, "HITS");
  list_.takeBack();
  EXPECT_EQ(hits(), 4);
}

TEST_F(QueryCountsTest, KeepsEachQueryApartByItsValues) {
  const Query all = listquery::typeRecordSource(0);
  const Query someHits = listquery::quickSearch(hitsType(), listquery::SearchColumn::Performer, "A");
  const Query noHits = listquery::quickSearch(hitsType(), listquery::SearchColumn::Performer, "B");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(counts_.count(list_, all), 5);
    EXPECT_EQ(counts_.count(list_, someHits), 3);
    EXPECT_EQ(counts_.count(list_, noHits), 0);
    EXPECT_EQ(hits(), 3);
  }
}

TEST_F(QueryCountsTest, ARefusedQueryThrowsAndKeepsNothing) {
  Query bad = listquery::typeRecordSource(0);
  bad.andWhere("[NoSuchColumn] = ?", {1});
  EXPECT_THROW(counts_.count(list_, bad), DbError);
  EXPECT_THROW(counts_.count(list_, bad), DbError);
  EXPECT_EQ(hits(), 3);
}

}  // namespace
