#include "ListFixture.h"

#include "tracklist/TrackListModel.h"

#include <QMenu>
#include <QTest>

namespace {

void chooseFromMenu(TrackListWindow* list, const char* action) {
  TrackGridView* grid = list->grid();
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(20, 10));
  QMenu* menu = list->selectMenu();
  ASSERT_TRUE(menu->isVisible());
  QAction* a = menu->findChild<QAction*>(action);
  ASSERT_NE(a, nullptr);
  menu->hide();
  a->trigger();
}

}  // namespace

TEST_F(ListFixture, SelectAllAfterAQuickSearchMarksExactlyItsTracks) {
  const qint64 abba = addTrack("Abba", "a");
  const qint64 abc = addTrack("ABC", "b");
  const qint64 blondie = addTrack("Blondie", "c");
  const qint64 cher = addTrack("Cher", "d", "HITS", Row{{"Marker", -1}});
  db_.exec("UPDATE Audio SET Aantal_keer_gedraaid = 7");
  ASSERT_NE(openList(), nullptr);
  typeSearch("ab");
  list()->grid()->setCurrentRow(1);

  chooseFromMenu(list(), "mnuSelectAll");
  EXPECT_EQ(markerOf(abba), -1);
  EXPECT_EQ(markerOf(abc), -1);
  EXPECT_EQ(markerOf(blondie), 0);
  EXPECT_EQ(markerOf(cher), -1);  // outside the query: keeps its mark
  EXPECT_EQ(list()->grid()->currentRow(), 0);
  EXPECT_TRUE(list()->grid()->isVisible());
  EXPECT_EQ(list()->grid()->model()->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);

  chooseFromMenu(list(), "mnuDeselectAll");
  EXPECT_EQ(markerOf(abba), 0);
  EXPECT_EQ(markerOf(abc), 0);
  EXPECT_EQ(markerOf(cher), -1);
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM Audio WHERE Aantal_keer_gedraaid = 7").toInt(), 4);
}

TEST_F(ListFixture, SelectAllOnAnEmptyListChangesNothing) {
  const qint64 a = addTrack("Abba", "a");
  ASSERT_NE(openList(), nullptr);
  typeSearch("zz");
  chooseFromMenu(list(), "mnuSelectAll");
  EXPECT_EQ(markerOf(a), 0);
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
