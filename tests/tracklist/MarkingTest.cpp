#include "ListFixture.h"

#include "data/ListSnapshot.h"
#include "data/Schema.h"
#include "tracklist/ListConnections.h"
#include "tracklist/TrackListModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>

TEST_F(ListFixture, SelectAllAfterAQuickSearchMarksExactlyItsTracks) {
  const qint64 abba = addTrack("Abba", "a");
  const qint64 abc = addTrack("ABC", "b");
  const qint64 blondie = addTrack("Blondie", "c");
  const qint64 cher = addTrack("Cher", "d", "HITS", Row{{"Marker", -1}});
  db_.exec("UPDATE Audio SET Aantal_keer_gedraaid = 7");
  ASSERT_NE(openList(), nullptr);
  typeSearch("ab");
  list()->grid()->setCurrentRow(1);

  chooseFromMenu("mnuSelectAll");
  EXPECT_EQ(markerOf(abba), -1);
  EXPECT_EQ(markerOf(abc), -1);
  EXPECT_EQ(markerOf(blondie), 0);
  EXPECT_EQ(markerOf(cher), -1);  // outside the query: keeps its mark
  EXPECT_EQ(list()->grid()->currentRow(), 0);
  EXPECT_TRUE(list()->grid()->isVisible());
  EXPECT_EQ(list()->grid()->model()->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);

  chooseFromMenu("mnuDeselectAll");
  EXPECT_EQ(markerOf(abba), 0);
  EXPECT_EQ(markerOf(abc), 0);
  EXPECT_EQ(markerOf(cher), -1);
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM Audio WHERE Aantal_keer_gedraaid = 7").toInt(), 4);
}

TEST_F(ListFixture, SelectAllOnAnEmptyListChangesNothing) {
  const qint64 a = addTrack("Abba", "a");
  ASSERT_NE(openList(), nullptr);
  typeSearch("zz");
  chooseFromMenu("mnuSelectAll");
  EXPECT_EQ(markerOf(a), 0);
  EXPECT_TRUE(list()->grid()->isVisible());
}

// Without the ids of the rows the list shows, marking refuses: it never
// marks the query's rows as they stand now.
TEST_F(ListFixture, WhereTheListLostItsRowsSelectAllAndDeselectAllChangeNothing) {
  const qint64 abba = addTrack("Abba", "a");
  const qint64 cher = addTrack("Cher", "d", "HITS", Row{{"Marker", -1}});
  ASSERT_NE(openList(), nullptr);
  listconnections::snapshot(schema::DbFile::Tracks)->stop();
  clickHeader(TrackListModel::ColTitel);  // a refresh that no reader holds
  const QString refusal = "De tracks die de lijst toont, konden niet gelezen worden. Vernieuw de lijst "
                          "(bijvoorbeeld door het type opnieuw te kiezen) en probeer opnieuw.";
  chooseFromMenu("mnuSelectAll");
  EXPECT_EQ(messages_->texts(), QStringList{refusal});
  chooseFromMenu("mnuDeselectAll");
  EXPECT_EQ(messages_->texts(), (QStringList{refusal, refusal}));
  EXPECT_EQ(markerOf(abba), 0);
  EXPECT_EQ(markerOf(cher), -1);
  EXPECT_TRUE(list()->grid()->isVisible());
}

TEST_F(ListFixture, LeftButtonOpensNoMenu) {
  addTrack("Abba", "a");
  ASSERT_NE(openList(), nullptr);
  QTest::mouseClick(list()->grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_FALSE(list()->selectMenu()->isVisible());
}

TEST_F(ListFixture, TickingTheMarkWritesOnlyThatColumn) {
  const qint64 a = addTrack("Abba", "Waterloo", "HITS", Row{{"Aantal_keer_gedraaid", 12}});
  ASSERT_NE(openList(), nullptr);
  TrackGridView* grid = list()->grid();
  grid->setCurrentIndex(grid->model()->index(0, TrackListModel::ColMarker));
  db_.exec("UPDATE Audio SET Aantal_keer_gedraaid = 13");  // the playout program counts a play meanwhile
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(markerOf(a), -1);
  EXPECT_EQ(db_.scalar("SELECT Aantal_keer_gedraaid FROM Audio WHERE id=?", {a}).toInt(), 13);
  EXPECT_EQ(grid->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

namespace {

// Marking while the list's rows depend on the marks: the rows keep their
// places until the next query, so no track shows twice and none goes missing.
struct MarkWhileSorted {
  const char* name;
  const char* command;    // the menu command
  int headerClicks;       // on the mark column: 1 descending, 2 ascending, 0 the marked tracks only
  bool markedOnlyQuery;   // the list holds the marked tracks (as the batch window leaves it)
};

void PrintTo(const MarkWhileSorted& c, std::ostream* os) { *os << c.name; }

class MarkingWhileSorted : public ListFixture, public ::testing::WithParamInterface<MarkWhileSorted> {
 protected:
  // 300 tracks, more than two pages of the grid; every other one marked (more than a page).
  void addTracks() {
    db_.transaction([&] {
      for (int i = 0; i < 300; ++i) {
        const bool marked = i % 2 == 0;
        const qint64 id = addTrack(QStringLiteral("Artiest %1").arg(i % 17), QStringLiteral("t%1").arg(i), "HITS",
                                   Row{{"Marker", marked ? -1 : 0}});
        (marked ? marked_ : unmarked_) << id;
      }
    });
  }
  // The ids the grid shows, top to bottom, as it scrolls through the whole list.
  QList<qint64> shownIds() const {
    TrackGridView* grid = list()->grid();
    QList<qint64> ids(grid->rows()->rowCount(), 0);
    for (int top = 0; top < ids.size(); top += grid->rowsOnScreen()) {
      grid->setTopRow(top);  // the last screen may start higher up
      for (int r = 0; r < grid->rowsOnScreen(); ++r)
        ids[grid->topRow() + r] = grid->model()->index(r, TrackListModel::ColId).data(Qt::EditRole).toLongLong();
    }
    grid->setTopRow(0);
    return ids;
  }
  QList<qint64> marked_, unmarked_;
};

QList<qint64> sortedIds(QList<qint64> ids, bool descending) {
  std::sort(ids.begin(), ids.end());
  if (descending) std::reverse(ids.begin(), ids.end());
  return ids;
}

TEST_P(MarkingWhileSorted, KeepsEveryTrackInItsPlaceUntilTheNextQuery) {
  const MarkWhileSorted c = GetParam();
  addTracks();
  ASSERT_NE(openList(), nullptr);
  list()->resize(1000, 400);  // a screen of rows: the later pages are read only when scrolled to
  QList<qint64> before;
  if (c.markedOnlyQuery) {
    Query q;
    q.andWhere("[Marker] = ?", {-1});
    list()->setRecordSource(q);
    before = sortedIds(marked_, false);
  } else {
    for (int i = 0; i < c.headerClicks; ++i) clickHeader(TrackListModel::ColMarker);
    // Marked (-1) before unmarked (0) ascending; ties by key in the sort's direction.
    const bool descending = c.headerClicks == 1;
    before = descending ? sortedIds(unmarked_, true) + sortedIds(marked_, true)
                        : sortedIds(marked_, false) + sortedIds(unmarked_, false);
  }
  ASSERT_EQ(list()->grid()->rows()->index(0, TrackListModel::ColId).data(Qt::EditRole).toLongLong(), before.first());

  chooseFromMenu(c.command);
  const bool mark = QByteArray(c.command) == "mnuSelectAll";
  const QList<qint64> after = shownIds();
  EXPECT_EQ(after, before);
  EXPECT_EQ(QSet<qint64>(after.begin(), after.end()).size(), before.size());
  EXPECT_EQ(list()->grid()->currentRow(), 0);
  for (qint64 id : before) EXPECT_EQ(markerOf(id), mark ? -1 : 0) << id;
  // The grid shows the new marks in the kept places.
  auto* model = list()->grid()->rows();
  for (int r = 0; r < model->rowCount(); r += 97)
    EXPECT_EQ(model->index(r, TrackListModel::ColMarker).data(Qt::CheckStateRole).toInt(),
              mark ? Qt::Checked : Qt::Unchecked);

  // The next query follows the marks again.
  clickHeader(TrackListModel::ColArtiest);
  const QList<qint64> requeried = shownIds();
  EXPECT_EQ(QSet<qint64>(requeried.begin(), requeried.end()).size(), requeried.size());
  EXPECT_TRUE(list()->shownOrder().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MarkingWhileSorted,
    ::testing::Values(MarkWhileSorted{"DeselectSortedOnTheMarkDescending", "mnuDeselectAll", 1, false},
                      MarkWhileSorted{"SelectSortedOnTheMarkDescending", "mnuSelectAll", 1, false},
                      MarkWhileSorted{"DeselectSortedOnTheMarkAscending", "mnuDeselectAll", 2, false},
                      MarkWhileSorted{"SelectSortedOnTheMarkAscending", "mnuSelectAll", 2, false},
                      MarkWhileSorted{"DeselectTheMarkedTracksOnly", "mnuDeselectAll", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarkingWhileSorted, OneMarkTickedWhileSortedOnTheMarkKeepsTheRowsInPlace) {
  addTracks();
  ASSERT_NE(openList(), nullptr);
  list()->resize(1000, 400);
  clickHeader(TrackListModel::ColMarker);  // descending: unmarked first
  const QList<qint64> before = sortedIds(unmarked_, true) + sortedIds(marked_, true);
  TrackGridView* grid = list()->grid();
  grid->setCurrentIndex(grid->model()->index(2, TrackListModel::ColMarker));
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(markerOf(before[2]), -1);
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_EQ(shownIds(), before);
}

// The menu key, Shift+F10 and the window system's own menu request (which
// follows the menu key) open the grid's menu as the right button does; the
// keyboard then chooses a command.
struct MenuKeyCase {
  const char* name;
  std::function<void(QWidget* grid)> press;
};

void PrintTo(const MenuKeyCase& c, std::ostream* os) { *os << c.name; }

class GridMenuFromTheKeyboard : public ListFixture, public ::testing::WithParamInterface<MenuKeyCase> {};

TEST_P(GridMenuFromTheKeyboard, OpensAtTheCurrentRowAndTakesEnter) {
  const qint64 a = addTrack("Abba", "a");
  const qint64 b = addTrack("Blondie", "b");
  ASSERT_NE(openList(), nullptr);
  TrackGridView* grid = list()->grid();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  GetParam().press(grid);
  QMenu* menu = list()->selectMenu();
  ASSERT_TRUE(menu->isVisible());
  const QRect row = grid->visualRect(grid->model()->index(1, TrackListModel::ColArtiest));
  EXPECT_LE(qAbs(menu->pos().y() - grid->viewport()->mapToGlobal(row.bottomLeft()).y()), 2);
  QTest::keyClick(menu, Qt::Key_Return);  // the first command, "Selecteer Alles"
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(markerOf(a), -1);
  EXPECT_EQ(markerOf(b), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridMenuFromTheKeyboard,
    ::testing::Values(MenuKeyCase{"MenuKey", [](QWidget* g) { QTest::keyClick(g, Qt::Key_Menu); }},
                      MenuKeyCase{"ShiftF10", [](QWidget* g) { QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier); }},
                      MenuKeyCase{"MenuRequestFromTheKeyboard",
                                  [](QWidget* g) {
                                    QContextMenuEvent ask(QContextMenuEvent::Keyboard, QPoint(0, 0));
                                    QApplication::sendEvent(g, &ask);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFixture, F10AloneOpensNoMenu) {
  addTrack("Abba", "a");
  ASSERT_NE(openList(), nullptr);
  QTest::keyClick(list()->grid(), Qt::Key_F10);
  EXPECT_FALSE(list()->selectMenu()->isVisible());
}

}  // namespace
