/*
 * Test base that sets up a temporary program install with a track database and drives the track
 * list window through simulated user input. SetUp builds the install, its settings, the scripted
 * messages and the connection in that order before the windows are defined; TearDown undoes them
 * in reverse, closing every window before the database. The helpers act on list_, so openList must
 * come first; clicks go to the grid's viewport and header, and waitUntil pumps the event loop so
 * that work the window posts gets done.
 */
#include "ListFixture.h"

#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

void ListFixture::SetUp() {
  install_ = std::make_unique<TempInstall>();
  install_->writeDefaultIni();
  install_->loadSettings();
  messages_ = std::make_unique<ScriptedMessages>();
  db_ = install_->open("quarnel.mdb");
  defineTrackListWindows();
}

void ListFixture::TearDown() {
  // Windows are closed first so that none still uses the database when it closes; list_ is cleared
  // because its window is gone.
  WindowRegistry::instance().closeAll();
  list_ = nullptr;
  db_.close();
  messages_.reset();
  install_.reset();
}

qint64 ListFixture::addTrack(const QString& artiest, const QString& titel, const QString& type, Row extra) {
  extra.set("Artiest", artiest);
  extra.set("Titel", titel);
  extra.set("Type", type);
  return db_.insert("Audio", extra);
}

TrackListWindow* ListFixture::openList() {
  list_ = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show("frmLijst"));
  if (list_) {
    list_->resize(1000, 600);
    QApplication::processEvents();
  }
  return list_;
}

QStringList ListFixture::shown(int column) const {
  QStringList out;
  auto* m = list_->model();
  for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
  return out;
}

void ListFixture::typeSearch(const QString& text) {
  auto* box = list_->findChild<QLineEdit*>("txtFast");
  box->setFocus();
  for (const QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(box, c.toLatin1());
    else  // no key code for it: the typed character only, as an input method gives it
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void ListFixture::clickHeader(int column) {
  QHeaderView* h = list_->grid()->horizontalHeader();
  // The middle of the column's section in viewport coordinates, so a scrolled header is still
  // clicked on the right column.
  const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
}

void ListFixture::chooseFromMenu(const char* action) {
  // Right-clicks near the grid's top left corner; the ASSERTs below return from this method early
  // when the menu is not shown or the action is missing.
  QTest::mouseClick(list_->grid()->viewport(), Qt::RightButton, {}, QPoint(20, 10));
  QMenu* menu = list_->selectMenu();
  ASSERT_TRUE(menu->isVisible());
  QAction* a = menu->findChild<QAction*>(action);
  ASSERT_NE(a, nullptr);
  menu->hide();
  a->trigger();
}

void ListFixture::clickButton(int index) {
  auto* bar = list_->findChild<QToolBar*>("tlbLijst");
  QAction* a = list_->findChild<QAction*>(QStringLiteral("tlbLijstButton%1").arg(index));
  auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

qint64 ListFixture::markerOf(qint64 id) const {
  return db_.scalar("SELECT Marker FROM Audio WHERE id=?", {id}).toLongLong();
}

void ListFixture::clickRow(int row) {
  TrackGridView* grid = list_->grid();
  // The grid's model holds rows from topRow on, so a row off screen is first made the top row: row
  // 25 with top 0 and 20 rows on screen becomes top 25 and model row 0.
  if (row < grid->topRow() || row >= grid->topRow() + grid->rowsOnScreen()) grid->setTopRow(row);
  QApplication::processEvents();
  const QModelIndex cell = grid->model()->index(row - grid->topRow(), 2);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

bool ListFixture::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one already true returns true even with a zero
  // timeout; each turn handles events for up to 20 ms, then sleeps 2 ms.
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qSleep(2);
  }
  return true;
}
