/*
 * Checks that a RowCursor walks a query's rows in the same order as the track list's grid,
 * forwards and backwards, and that after find() it goes on from the found row. The fixture fills
 * Audio with ten rows that mix upper and lower case, nulls, repeated values and a non-ASCII
 * artist. Each parameter is an orderBy clause, and each is run with and without a Type filter. The
 * expected order is read back from a TrackListModel given the same query.
 */
#include "data/RowCursor.h"

#include "TestSupport.h"
#include "tracklist/TrackListModel.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

class RowCursorTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    db = inst.open("quarnel.mdb");
    const QVariant null;
    const QVariant artists[] = {"CHER", null, "abba", "ABBA", "Queen", null, "cher", "Bløf", "abba", "Zz Top"};
    const QVariant titles[] = {"b", "a", "c", "a", null, "b", "a", "x", "a", "m"};
    for (int i = 0; i < 10; ++i) {
      // tracknr runs 100, 93, … 37, falling as i rises. Type is NORM for i = 0, 3, 6 and 9 and
      // HITS for the other six, so the filtered walk has six rows.
      Row r{{"Artiest", artists[i]}, {"Titel", titles[i]}, {"tracknr", 100 - 7 * i}, {"Type", i % 3 ? "HITS" : "NORM"}};
      ids << db.insert("Audio", r);
    }
  }

  // The order the track list shows the query in: the rows of its grid, top to bottom.
  QList<qint64> expected(const Query& q) const {
    TrackListModel list;
    list.setDatabase(db);
    list.setQuery(q);
    QList<qint64> out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.value(r, TrackListModel::ColId).toLongLong();
    return out;
  }

  TempInstall inst;
  Database db;
  QList<qint64> ids;
};

TEST_P(RowCursorTest, WalksTheListInItsOrderBothWays) {
  for (const QString& where : {QString(), QStringLiteral("Type = ?")}) {
    Query q;
    q.orderBy = QString::fromLatin1(GetParam());
    if (!where.isEmpty()) q.andWhere(where, {"HITS"});
    const QList<qint64> want = expected(q);
    ASSERT_FALSE(want.isEmpty());

    RowCursor c(db, q);
    QList<qint64> forward;
    for (auto row = c.first(); row; row = c.next()) forward << row->integer("id");
    EXPECT_EQ(forward, want) << q.orderBy.toStdString() << " " << where.toStdString();
    // The forward loop ends when next() finds no row, yet currentId() must still name the last row
    // and not fall past it.
    EXPECT_EQ(c.currentId(), want.last());  // the current row stays at the end

    QList<qint64> backward;
    for (auto row = c.last(); row; row = c.previous()) backward.prepend(row->integer("id"));
    EXPECT_EQ(backward, want) << q.orderBy.toStdString();

    // Found by its id, the walk goes on from there.
    const int middle = want.size() / 2;
    // middle is 5 of 10 rows, or 3 of the six HITS rows, so both neighbours always exist.
    ASSERT_TRUE(c.find(want[middle]));
    auto next = c.next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->integer("id"), want[middle + 1]);
    ASSERT_TRUE(c.find(want[middle]));
    auto prev = c.previous();
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->integer("id"), want[middle - 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Sorts, RowCursorTest,
                         ::testing::Values("Artiest", "Artiest DESC", "Artiest, Titel", "[Titel] ASC, Artiest DESC",
                                           "tracknr DESC", "", "id DESC", "Titel DESC, Artiest", "[type] DESC",
                                           "[type] ASC", "[lengtemin],[lengtesec] ASC",
                                           "tracknr + 0"),  // not a column list: paged by offset
                         [](const auto& info) {
                           // "[Titel] ASC, Artiest DESC" reads TitelASCArtiestDESC; no sort reads NoSort.
                           std::string name;
                           // A '+' becomes "Plus", so "tracknr + 0" reads tracknrPlus0 and does
                           // not run into the plain "tracknr" names.
                           for (const char* p = info.param; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             else if (*p == '+') name += "Plus";
                           // gtest rejects an empty test name, and the empty orderBy strips to
                           // nothing.
                           return name.empty() ? std::string("NoSort") : name;
                         });

}  // namespace
