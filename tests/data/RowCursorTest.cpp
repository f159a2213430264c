#include "data/RowCursor.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

// The walk in the list's own order, both ways and from a found row, is
// compared with the track list's grid in the list's suite.
namespace {

TEST(RowCursor, AnIdOutsideTheQueryIsNotFound) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  const qint64 hit = db.insert("Audio", {{"Artiest", "A"}, {"Type", "HITS"}});
  const qint64 norm = db.insert("Audio", {{"Artiest", "B"}, {"Type", "NORM"}});
  Query q;
  q.andWhere("Type = ?", {"HITS"});
  q.orderBy = "Artiest";
  RowCursor c(db, q);
  EXPECT_FALSE(c.find(norm));
  EXPECT_FALSE(c.currentId());
  EXPECT_TRUE(c.find(hit));
  EXPECT_TRUE(c.usesKeyset());
  // A track stored outside the query still counts as the current row for the walk.
  c.setCurrent(db.first(Query{"Audio", "id = ?", {norm}, {}}).value());
  EXPECT_FALSE(c.next());
  EXPECT_EQ(c.currentId(), norm);
  EXPECT_EQ(c.previous()->integer("id"), hit);
}

TEST(RowCursor, AnEmptyListHasNoRows) {
  TempInstall inst;
  RowCursor c(inst.open("quarnel.mdb"), Query{"Audio", {}, {}, "Artiest"});
  EXPECT_FALSE(c.first());
  EXPECT_FALSE(c.next());
  EXPECT_FALSE(c.find(1));
}

}  // namespace
