#include "data/PagedRows.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A table of 25 numbered rows in a real database file, read through the cache
// in pages of 4 with at most 3 pages held; every read is counted.
class PagedRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = inst.open("data.mdb");
    db.exec("CREATE TABLE Numbers (id INTEGER PRIMARY KEY, n INTEGER)");
    for (int i = 0; i < 25; ++i) db.insert("Numbers", Row{{"n", i * 10}});
  }

  PagedRows::Page read(int first, int count) {
    ++reads;
    PagedRows::Page rows;
    for (const Row& r : db.rows("SELECT n FROM Numbers ORDER BY id LIMIT ? OFFSET ?", {count, first}))
      rows.append({r.at(0)});
    return rows;
  }

  // The value at a place, or -1 when the cache gives no row.
  int at(int place) const {
    const PagedRows::Values* row = rows.row(place);
    return row ? row->at(0).toInt() : -1;
  }

  TempInstall inst;
  Database db;
  int reads = 0;
  QStringList failures;
  PagedRows rows{4, 3, [this](int first, int count) { return read(first, count); },
                 [this](const QString& message) { failures << message; }};
};

TEST_F(PagedRowsTest, ReadsAPageOnlyWhenARowOfItIsFirstAskedFor) {
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(at(5), 50);
  EXPECT_EQ(at(4), 40);
  EXPECT_EQ(at(7), 70);
  EXPECT_EQ(reads, 1) << "rows 4 to 7 make one page";
  EXPECT_EQ(at(8), 80);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(at(24), 240) << "the last page holds one row";
  EXPECT_EQ(at(25), -1) << "past the last row";
  EXPECT_EQ(at(-1), -1);
}

TEST_F(PagedRowsTest, HoldsOnlyThePagesUsedLast) {
  for (int place : {0, 4, 8}) at(place);  // pages 0, 1, 2
  at(1);                                   // page 0 used again: page 1 is now the oldest
  at(12);                                  // page 3 pushes page 1 out
  EXPECT_EQ(rows.pagesHeld(), 3);
  EXPECT_EQ(reads, 4);
  at(0);
  at(8);
  at(12);
  EXPECT_EQ(reads, 4) << "pages 0, 2 and 3 are held";
  at(4);
  EXPECT_EQ(reads, 5) << "page 1 was let go";
}

TEST_F(PagedRowsTest, ARowChangedInPlaceStaysChangedWhileItsPageIsHeld) {
  EXPECT_EQ(rows.heldRow(2), nullptr) << "nothing is read to find a held row";
  EXPECT_EQ(reads, 0);
  at(2);
  ASSERT_NE(rows.heldRow(2), nullptr);
  (*rows.heldRow(2))[0] = 999;
  EXPECT_EQ(at(2), 999);
  EXPECT_EQ(at(3), 30);
  rows.clear();
  EXPECT_EQ(at(2), 20) << "read again after a clear";
}

TEST_F(PagedRowsTest, AFailedReadIsToldOnceUntilTheNextReset) {
  at(0);
  db.exec("DROP TABLE Numbers");  // the file changed under the list
  EXPECT_EQ(at(1), 10) << "a page held is still shown";
  EXPECT_EQ(at(4), -1);
  EXPECT_EQ(at(5), -1);
  EXPECT_EQ(at(9), -1);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains("Numbers")) << failures[0].toStdString();

  rows.clear();
  EXPECT_EQ(at(0), -1);
  EXPECT_EQ(failures.size(), 1) << "a clear alone does not tell it again";
  rows.reset();
  EXPECT_EQ(at(0), -1);
  EXPECT_EQ(failures.size(), 2);

  // A page that failed is read again when next asked for.
  db.exec("CREATE TABLE Numbers (id INTEGER PRIMARY KEY, n INTEGER)");
  db.insert("Numbers", Row{{"n", 5}});
  EXPECT_EQ(at(0), 5);
  EXPECT_EQ(failures.size(), 2);
}

// Rows that carry their key (column 1): a page out of date is read again by
// its keys, so its rows stay in their places whatever the table holds now.
TEST_F(PagedRowsTest, APageOutOfDateIsReadAgainByTheKeysOfItsRows) {
  int byKeys = 0;
  PagedRows keyed{4, 3,
                  [this](int first, int count) {
                    ++reads;
                    PagedRows::Page page;
                    for (const Row& r : db.rows("SELECT n, id FROM Numbers ORDER BY n LIMIT ? OFFSET ?", {count, first}))
                      page.append({r.at(0), r.at(1)});
                    return page;
                  },
                  [this](const QString& message) { failures << message; }};
  keyed.readAgainByKeys(1, [&](const QVector<qint64>& keys) {
    ++byKeys;
    PagedRows::Page page;
    for (qint64 key : keys) {
      const QVariant n = db.scalar("SELECT n FROM Numbers WHERE id = ?", {key});
      page.append({n, key});  // a gone row: its key, and nothing else
    }
    return page;
  });
  const auto n = [&](int place) {
    const PagedRows::Values* row = keyed.row(place);
    return row ? row->at(0) : QVariant(QStringLiteral("no row"));
  };
  EXPECT_EQ(n(4).toInt(), 40);
  EXPECT_EQ(n(8).toInt(), 80);
  EXPECT_EQ(reads, 2);

  // Changed elsewhere: the row of 40 moves to the end, the one of 50 goes.
  db.exec("UPDATE Numbers SET n = 1000 WHERE n = 40");
  db.exec("DELETE FROM Numbers WHERE n = 50");
  EXPECT_EQ(n(4).toInt(), 40) << "held and not out of date: as read";
  keyed.outdate();
  EXPECT_EQ(n(4).toInt(), 1000) << "the same row in its place, as it is now";
  EXPECT_TRUE(n(5).isNull()) << "a gone row keeps its place, empty";
  EXPECT_EQ(keyed.row(5)->at(1).toLongLong(), 6) << "with the key of the row of 50";
  EXPECT_EQ(n(6).toInt(), 60);
  EXPECT_EQ(byKeys, 1);
  EXPECT_EQ(n(7).toInt(), 70);
  EXPECT_EQ(byKeys, 1) << "read again once";
  EXPECT_EQ(n(8).toInt(), 80);
  EXPECT_EQ(byKeys, 2) << "the other page held, when it is asked for";
  EXPECT_EQ(n(12).toInt(), 140) << "a page not held is read anew: the rows as they stand (40 and 50 gone)";
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(byKeys, 2);
  EXPECT_TRUE(failures.isEmpty());

  // One that cannot be read again shows empty, is told, and is read anew next time.
  keyed.outdate();
  db.exec("ALTER TABLE Numbers RENAME TO Gone");
  EXPECT_EQ(n(4).toString(), "no row");
  EXPECT_EQ(failures.size(), 1);
  db.exec("ALTER TABLE Gone RENAME TO Numbers");
  EXPECT_EQ(n(4).toInt(), 60);
  EXPECT_EQ(reads, 4);
}

}  // namespace
