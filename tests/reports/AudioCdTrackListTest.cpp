// The audio CD's track list: drops from the track list's grid, the 99-track
// limit, the moves and deletes, and the order the write hands to the writer.
#include "AudioCdFixture.h"

#include "app/WindowRegistry.h"
#include "reports/TrackDropList.h"
#include "tracklist/TrackGridView.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

const QStringList kPaths{"/music/1970/a.wav", "/music/1980/b.mp3", "/music/1990/c.mp2", "/music/d.wav",
                         "/music/e.wav"};

}  // namespace

class TrackListDrops : public AudioCdFixture {
 protected:
  void SetUp() override {
    AudioCdFixture::SetUp();
    addTracks(kPaths);
    openList();
    openWindow();
  }
  int selected() const { return window_->controls().ListView1->selectedRow(); }
  QStringList names() const { return listColumn(1); }
};

TEST_F(TrackListDrops, DroppedRowsAreAppendedInOrderAndTheNewLastIsSelected) {
  ASSERT_NE(window_, nullptr);
  dropRow(1);
  EXPECT_EQ(selected(), 0);
  dropRow(0);
  dropRow(1);  // the same track twice: two rows, two numbers
  EXPECT_EQ(listColumn(0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(names(), QStringList({"b.mp3", "a.wav", "b.mp3"}));
  EXPECT_EQ(fake_->tracks, QStringList({kPaths[1], kPaths[0], kPaths[1]}));
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(panel(4), "30,000 MB");
  EXPECT_TRUE(messages_->asked().empty());
}

TEST_F(TrackListDrops, DragsFromAnythingButTheTrackListGridAddNothing) {
  ASSERT_NE(window_, nullptr);
  TrackDropList* target = window_->controls().ListView1;
  QTableView otherGrid;
  window_->dropFrom(target);      // the list itself
  window_->dropFrom(&otherGrid);  // another grid
  window_->dropFrom(nullptr);
  // A drop that does not come from a drag of this program (another program's
  // files) reaches the list with no source.
  QMimeData data;
  data.setText(kPaths[0]);
  QDragEnterEvent enter(target->viewport()->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(target->viewport()->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target->viewport(), &drop);
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->trackCount(), 0);
  EXPECT_TRUE(fake_->tracks.isEmpty());
  EXPECT_TRUE(listColumn(0).isEmpty());
}

TEST_F(TrackListDrops, TheGridStartsADragOfItsCurrentRow) {
  TrackGridView* grid = list_->grid();
  const QRect cell = grid->visualRect(grid->model()->index(2, 2));
  // Qt's drag is created as a child of the grid; catch it as it is made.
  struct Catcher : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::ChildAdded) seen = true;
      return false;
    }
    bool seen = false;
  } catcher;
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(list_->currentValue(17).toString(), kPaths[2]);
  grid->installEventFilter(&catcher);
  // A press and a move past the drag distance, as a hand makes it.
  for (int step = 1; step <= 3; ++step)
    QTest::mouseMove(grid->viewport(), cell.center() + QPoint(QApplication::startDragDistance() * step, 0));
  grid->removeEventFilter(&catcher);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_TRUE(catcher.seen);
  EXPECT_TRUE(grid->dragEnabled());
}

TEST_F(TrackListDrops, The99thDropShowsTheLimitAndA100thChangesNothing) {
  ASSERT_NE(window_, nullptr);
  for (int i = 0; i < 98; ++i) dropRow(i % kPaths.size());
  EXPECT_TRUE(messages_->asked().empty());
  dropRow(3);
  ASSERT_EQ(messages_->texts(), QStringList({"CDDA Disc Limited with 99 Tracks!"}));
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::None);
  EXPECT_EQ(messages_->asked()[0].title, "Quarnel");
  EXPECT_EQ(listColumn(0).size(), 99);
  EXPECT_EQ(listColumn(0).last(), "99");
  EXPECT_EQ(fake_->tracks.size(), 99);
  EXPECT_EQ(panel(4), "990,000 MB");

  fake_->log.clear();
  dropRow(4);
  EXPECT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(listColumn(0).size(), 99);
  EXPECT_TRUE(fake_->log.isEmpty());

  // One deleted: the next drop fills the 99th place again, with the message.
  clickListRow(10);
  click("DeleteBtn");
  EXPECT_EQ(listColumn(0).size(), 98);
  dropRow(4);
  EXPECT_EQ(messages_->asked().size(), 2u);
  EXPECT_EQ(listColumn(0).size(), 99);
  EXPECT_EQ(names().last(), "e.wav");
}

TEST_F(TrackListDrops, UpAndDnMoveTheSelectedTrackAndTheWriteTakesTheNewOrder) {
  for (int i = 0; i < 5; ++i) dropRow(i);
  clickListRow(2);
  click("UpBtn");
  EXPECT_EQ(names(), QStringList({"a.wav", "c.mp2", "b.mp3", "d.wav", "e.wav"}));
  EXPECT_EQ(listColumn(0), QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(selected(), 1);
  // The writer's list keeps the old order until the next rebuild.
  EXPECT_EQ(fake_->tracks, kPaths);
  click("UpBtn");
  click("UpBtn");  // on row 1: nothing
  EXPECT_EQ(names(), QStringList({"c.mp2", "a.wav", "b.mp3", "d.wav", "e.wav"}));
  EXPECT_EQ(selected(), 0);
  clickListRow(4);
  click("DnBtn");  // on the last row: nothing
  clickListRow(3);
  click("DnBtn");
  EXPECT_EQ(names(), QStringList({"c.mp2", "a.wav", "b.mp3", "e.wav", "d.wav"}));
  EXPECT_EQ(selected(), 4);
  // The keyboard chooses rows too.
  window_->controls().ListView1->setFocus();
  QTest::keyClick(window_->controls().ListView1, Qt::Key_Home);
  QTest::keyClick(window_->controls().ListView1, Qt::Key_Down);
  click("DnBtn");
  EXPECT_EQ(names(), QStringList({"c.mp2", "b.mp3", "a.wav", "e.wav", "d.wav"}));

  whenModal("frmWriteDisc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  click("WriteNowBtn");
  EXPECT_EQ(fake_->tracks, QStringList({kPaths[2], kPaths[1], kPaths[0], kPaths[4], kPaths[3]}));
  EXPECT_TRUE(messages_->asked().empty());
}

TEST_F(TrackListDrops, VerwijderTakesTheSelectedTrackOutAndSelectsTheOneInItsPlace) {
  for (int i = 0; i < 5; ++i) dropRow(i);
  clickListRow(1);
  click("DeleteBtn");
  EXPECT_EQ(names(), QStringList({"a.wav", "c.mp2", "d.wav", "e.wav"}));
  EXPECT_EQ(listColumn(0), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(fake_->tracks, QStringList({kPaths[0], kPaths[2], kPaths[3], kPaths[4]}));
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(panel(4), "40,000 MB");
  clickListRow(3);
  QTest::keyClick(window_->controls().ListView1, Qt::Key_Delete);  // the key does what the button does
  EXPECT_EQ(names(), QStringList({"a.wav", "c.mp2", "d.wav"}));
  EXPECT_EQ(selected(), 2);
}

TEST_F(TrackListDrops, WithNoRowSelectedUpDnAndVerwijderDoNothing) {
  for (int i = 0; i < 3; ++i) dropRow(i);
  // The rebuild before a write leaves no row selected.
  whenModal("frmWriteDisc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  click("WriteNowBtn");
  ASSERT_EQ(selected(), -1);
  fake_->log.clear();
  for (const char* b : {"UpBtn", "DnBtn", "DeleteBtn"}) click(b);
  EXPECT_EQ(names(), QStringList({"a.wav", "b.mp3", "c.mp2"}));
  EXPECT_TRUE(fake_->log.isEmpty());
  EXPECT_TRUE(messages_->asked().empty());  // no error report
}

TEST_F(TrackListDrops, VerwijderAllesEmptiesListAndWriterAndShowsItsEstimate) {
  click("DeleteBtn");  // on an empty list: nothing
  EXPECT_TRUE(fake_->log.endsWith("refresh"));
  for (int i = 0; i < 3; ++i) dropRow(i);
  fake_->script().estimateExtra = 5 * 1024 * 1024;
  click("DeleteAllBtn");
  EXPECT_TRUE(listColumn(0).isEmpty());
  EXPECT_TRUE(fake_->tracks.isEmpty());
  EXPECT_EQ(panel(4), "5,000 MB");
  EXPECT_EQ(window_->controls().shpEstWriteSize->width(), qRound(573.0 * 5 / 702));
  click("DeleteAllBtn");  // on an empty list: bar and text again from the writer
  EXPECT_EQ(panel(4), "5,000 MB");
  dropRow(2);
  EXPECT_EQ(names(), QStringList({"c.mp2"}));
}

// The compilation from the keyboard: Ctrl+D in the track list, or the entry
// "Toevoegen aan Audio CD" of its menu, adds the marked tracks in the list's
// order, or else the current track, each as a drop would.
class TrackListKeys : public AudioCdFixture {
 protected:
  void SetUp() override {
    AudioCdFixture::SetUp();
    addTracks(kPaths);
  }
  void mark(std::initializer_list<int> rows) {
    for (int r : rows) db_.exec("UPDATE Audio SET Marker = -1 WHERE path = ?", {kPaths[r]});
  }
  // Ctrl+D with the keyboard focus in the list's grid.
  void ctrlD() {
    list_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list_));
    list_->grid()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list_->grid());
    QTest::keyClick(list_->grid(), Qt::Key_D, Qt::ControlModifier);
  }
  QStringList names() const { return listColumn(1); }
};

TEST_F(TrackListKeys, CtrlDAddsTheMarkedTracksInTheListsOrder) {
  mark({3, 1});
  openList();
  ASSERT_NE(openWindow(), nullptr);
  list_->grid()->setCurrentRow(4);  // not marked: not added
  ctrlD();
  EXPECT_EQ(names(), QStringList({"b.mp3", "d.wav"}));
  EXPECT_EQ(listColumn(0), QStringList({"1", "2"}));
  EXPECT_EQ(fake_->tracks, QStringList({kPaths[1], kPaths[3]}));
  EXPECT_EQ(window_->controls().ListView1->selectedRow(), 1);
  EXPECT_EQ(panel(4), "20,000 MB");
  // The list's own order: sorted by performer from Z to A, the marks come the other way round.
  list_->headerClick(2);
  ASSERT_TRUE(list_->currentQuery().orderBy.endsWith("DESC"));
  ctrlD();
  EXPECT_EQ(names(), QStringList({"b.mp3", "d.wav", "d.wav", "b.mp3"}));
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM Audio WHERE Marker = -1").toInt(), 2);  // the marks stay
  EXPECT_TRUE(messages_->asked().empty());
}

TEST_F(TrackListKeys, WithoutMarksTheCurrentTrackIsAddedFromTheMenuToo) {
  openList();
  ASSERT_NE(openWindow(), nullptr);
  TrackGridView* grid = list_->grid();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 2)).center());
  ctrlD();
  EXPECT_EQ(names(), QStringList({"c.mp2"}));
  // The menu key opens the list's menu at the current row; its last entry adds.
  QTest::keyClick(grid, Qt::Key_Menu);
  QMenu* menu = list_->selectMenu();
  ASSERT_TRUE(menu->isVisible());
  QAction* add = menu->findChild<QAction*>("mnuAddToAudioCd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->text(), "Toevoegen aan Audio CD");
  EXPECT_EQ(add->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  QTest::keyClick(menu, Qt::Key_Up);  // from the first entry round to the last
  ASSERT_EQ(menu->activeAction(), add);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(names(), QStringList({"c.mp2", "c.mp2"}));
  EXPECT_EQ(fake_->tracks, QStringList({kPaths[2], kPaths[2]}));
}

TEST_F(TrackListKeys, AClosedAudioCdWindowIsOpenedForTheTracks) {
  mark({0});
  openList();
  ctrlD();
  window_ = qobject_cast<AudioCdWindow*>(WindowRegistry::instance().window("frmAudioCDWriter"));
  ASSERT_NE(window_, nullptr);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(names(), QStringList({"a.wav"}));
}

TEST_F(TrackListKeys, MarksBeyondTheLimitFillTheCompilationWithOneMessage) {
  // 120 marked tracks, one place taken already.
  QStringList many;
  for (int i = 0; i < 120; ++i) many << QStringLiteral("/music/many/%1.wav").arg(i, 3, 10, QLatin1Char('0'));
  db_.exec("DELETE FROM Audio");
  addTracks(many);
  db_.exec("UPDATE Audio SET Marker = -1");
  openList();
  ASSERT_NE(openWindow(), nullptr);
  list_->grid()->setCurrentRow(119);
  window_->dropFrom(list_->grid());
  QCoreApplication::processEvents();
  ctrlD();
  ASSERT_EQ(messages_->texts(), QStringList({"CDDA Disc Limited with 99 Tracks!"}));
  EXPECT_EQ(window_->trackCount(), 99);
  EXPECT_EQ(names().first(), "119.wav");
  EXPECT_EQ(names()[1], "000.wav");
  EXPECT_EQ(names().last(), "097.wav");
  EXPECT_EQ(fake_->tracks.size(), 99);
  // Full: nothing more, and no second message.
  fake_->log.clear();
  ctrlD();
  EXPECT_EQ(window_->trackCount(), 99);
  EXPECT_EQ(messages_->asked().size(), 1u);
  EXPECT_TRUE(fake_->log.isEmpty());
}
