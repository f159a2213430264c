/*
 * Implements the fixture and helpers that drive the reference-list windows as a user would. SetUp
 * prepares a temporary installation with default settings, opens the reference and track
 * databases, defines the windows and hands the registry a shown MDI area. TearDown closes every
 * window and lets pending events run before detaching that area. Each helper that shows, clicks or
 * double-clicks calls settle afterwards, so the test reads widgets only after posted events and
 * deferred deletes have run.
 */
#include "RefListTestSupport.h"

#include "reflists/RefListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

void RefListTest::SetUp() {
  inst.writeDefaultIni();
  inst.loadSettings();
  refDb = inst.open("data.mdb");
  tracksDb = inst.open("quarnel.mdb");
  defineRefListWindows();
  mdi.resize(1200, 800);
  mdi.show();
  // The area is handed over last, after the windows are defined and the area is already shown and
  // sized.
  WindowRegistry::instance().setMdiArea(&mdi);
}

void RefListTest::TearDown() {
  WindowRegistry::instance().closeAll();
  // Settling while the area is still registered lets the closed windows' deferred deletes run
  // before it is detached.
  settle();
  WindowRegistry::instance().setMdiArea(nullptr);
}

QWidget* RefListTest::show(const QString& name) {
  QWidget* w = WindowRegistry::instance().show(name);
  settle();
  return w;
}

QWidget* RefListTest::window(const QString& name) const { return WindowRegistry::instance().window(name); }

bool RefListTest::isLoaded(const QString& name) const { return WindowRegistry::instance().isLoaded(name); }

void RefListTest::clickButton(QWidget* w, const QString& toolbar, int index) {
  auto* bar = child<QToolBar>(w, toolbar);
  ASSERT_NE(bar, nullptr);
  const QList<QAction*> actions = bar->actions();
  // Index counts from 1, so index 3 clicks actions[2], and index equal to the count clicks the
  // last action.
  ASSERT_LE(index, actions.size());
  QAction* a = actions[index - 1];
  // A hidden action fails the test here instead of being clicked.
  ASSERT_TRUE(a->isVisible()) << toolbar.toStdString() << " button " << index << " is hidden";
  QWidget* b = bar->widgetForAction(a);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

QStringList RefListTest::visibleTips(QWidget* w, const QString& toolbar) {
  QStringList tips;
  if (auto* bar = child<QToolBar>(w, toolbar))
    for (QAction* a : bar->actions())
      if (a->isVisible()) tips << a->toolTip();
  return tips;
}

QList<bool> RefListTest::enabledButtons(QWidget* w, const QString& toolbar) {
  QList<bool> out;
  if (auto* bar = child<QToolBar>(w, toolbar))
    for (QAction* a : bar->actions()) out << (a->isVisible() && a->isEnabled());
  return out;
}

void RefListTest::navigate(QWidget* w, const char* button) {
  auto* b = child<QWidget>(w, QString::fromLatin1(button));
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

void RefListTest::typeOver(QLineEdit* box, const QString& text) {
  ASSERT_NE(box, nullptr);
  box->setFocus();
  box->selectAll();
  // With the whole text selected, one Delete empties the box.
  if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
  else typeKeys(box, text);
}

void RefListTest::typeKeys(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    // ASCII characters go as ordinary key clicks; any other character is sent as event text with
    // Key_unknown.
    if (c.unicode() < 128)
      QTest::keyClick(w, static_cast<char>(c.unicode()));
    else  // a letter of a keyboard layout that has it
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void RefListTest::typeOver(QWidget* w, const QString& box, const QString& t) { typeOver(child<QLineEdit>(w, box), t); }

QString RefListTest::text(QWidget* w, const QString& box) {
  auto* b = child<QLineEdit>(w, box);
  return b ? b->text() : QString();
}

QStringList RefListTest::column(QAbstractItemView* grid, int c) {
  QStringList out;
  QAbstractItemModel* m = grid->model();
  for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
  return out;
}

void RefListTest::doubleClickRow(QAbstractItemView* grid, int c, const QString& t) {
  const QStringList texts = column(grid, c);
  // indexOf finds the first row holding the text, or -1 when none does.
  const int row = static_cast<int>(texts.indexOf(t));
  ASSERT_GE(row, 0) << t.toStdString() << " is not in the grid";
  const QModelIndex index = grid->model()->index(row, c);
  // Scrolling first keeps the cell's rectangle inside the viewport, so the clicks land on it.
  grid->scrollTo(index);
  const QPoint at = grid->visualRect(index).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  settle();
}

void RefListTest::settle() {
  // Three rounds give events posted while handling a deferred delete their own turn to run.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

QStringList RefListTest::names(const Database& db, const QString& table, const QString& c) const {
  QStringList out;
  for (const Row& r : db.rows(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY id").arg(c, table)))
    out << (r.isNull(c) ? QStringLiteral("<null>") : r.text(c));
  return out;
}
