// The main window as the user meets it: its toolbar, and closing it with its
// child windows open.
#include "AppTestSupport.h"

#include "app/MainWindow.h"
#include "app/SetupWindow.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// A child window that writes what it holds back when it closes, or refuses to close.
class NoteWindow : public QWidget {
 public:
  NoteWindow(bool refuse, QStringList* written) : refuse_(refuse), written_(written) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (refuse_) {
      e->ignore();
      return;
    }
    *written_ << objectName();
    e->accept();
  }

 private:
  bool refuse_;
  QStringList* written_;
};

class MainWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto& reg = WindowRegistry::instance();
    for (const char* name : {"frmBewaart", "frmWeigert"}) {
      const bool refuse = QByteArray(name) == "frmWeigert";
      reg.define(name, {WindowKind::Child, false, [this, name, refuse] {
                          auto* w = new NoteWindow(refuse, &written);
                          w->setObjectName(name);
                          return w;
                        }});
    }
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
    }
  }
  static QStringList childWindows(const MainWindow& main) {
    QStringList names;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
      if (sub->widget()) names << sub->widget()->objectName();
    return names;
  }

  QStringList written;
};

TEST_F(MainWindowTest, TheToolbarOffersNoMenuThatHidesIt) {
  MainWindow main;
  main.show();
  auto* bar = main.findChild<QToolBar*>("tlbMain");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(main.createPopupMenu(), nullptr);
  EXPECT_FALSE(bar->toggleViewAction()->isVisible());
  // The right button over the toolbar and over the window's frame: the window system asks for a menu.
  for (QWidget* target : {static_cast<QWidget*>(bar), static_cast<QWidget*>(&main)}) {
    QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &ask);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << target->objectName().toStdString();
  }
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(MainWindowTest, ClosingClosesEveryChildThroughItsOwnClosing) {
  MainWindow main;
  main.show();
  auto& reg = WindowRegistry::instance();
  reg.show("frmBewaart");
  reg.show(wnd::kSetup);
  ASSERT_EQ(childWindows(main).size(), 2);
  EXPECT_TRUE(main.close());
  settle();
  EXPECT_EQ(written, QStringList{"frmBewaart"});
  EXPECT_FALSE(reg.isLoaded("frmBewaart"));
  EXPECT_FALSE(reg.isLoaded(wnd::kSetup));
  EXPECT_FALSE(main.isVisible());
}

TEST_F(MainWindowTest, AChildThatRefusesKeepsTheProgramOpen) {
  MainWindow main;
  main.show();
  auto& reg = WindowRegistry::instance();
  reg.show("frmWeigert");
  reg.show("frmBewaart");
  EXPECT_FALSE(main.close());
  settle();
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(reg.isLoaded("frmWeigert"));
  EXPECT_EQ(written, QStringList{"frmBewaart"});  // the others closed as they would
  EXPECT_EQ(childWindows(main), QStringList{"frmWeigert"});
}

TEST_F(MainWindowTest, AChildWindowShownAfterTheMainWindowClosedBringsItBack) {
  auto& reg = WindowRegistry::instance();
  reg.define("frmEigen", {WindowKind::TopLevel, false, [] { return new QWidget; }});
  MainWindow main;
  main.show();
  reg.show("frmEigen");  // a window of its own keeps the program running
  EXPECT_TRUE(main.close());
  settle();
  ASSERT_FALSE(main.isVisible());
  // From that window, a child window of the main window is asked for (the
  // editor's leaving shows the list): it is seen, in the main window.
  QWidget* child = reg.show("frmBewaart");
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(child->isVisible());
  EXPECT_EQ(childWindows(main), QStringList{"frmBewaart"});
}

TEST_F(MainWindowTest, ARunningToolStopsAfterItsStepAndThenTheProgramCloses) {
  Database db = inst.open("quarnel.mdb");
  db.transaction([&] {
    for (int i = 0; i < 2500; ++i) db.insert("Audio", {{"Artiest", "X"}, {"tracknr", 0}});
  });
  MainWindow main;
  main.show();
  auto* setup = qobject_cast<SetupWindow*>(WindowRegistry::instance().show(wnd::kSetup));
  ASSERT_NE(setup, nullptr);
  child<QTabWidget>(setup, "tabSetup")->setCurrentIndex(3);
  msgs.answer(msg::Answer::Yes);
  bool closedAtOnce = true;
  // The main window's close box, pressed while the renumbering runs its first batch.
  QTimer::singleShot(0, &main, [&] {
    closedAtOnce = main.close();
    EXPECT_TRUE(main.isVisible());  // the tool is still at work
  });
  click(child<QWidget>(setup, "cmdIndex"));
  settle();
  EXPECT_FALSE(closedAtOnce);
  const qint64 renumbered = db.scalar("SELECT COUNT(*) FROM Audio WHERE tracknr = id").toLongLong();
  EXPECT_GT(renumbered, 0);
  EXPECT_LT(renumbered, 2500);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Audio WHERE tracknr <> id AND tracknr <> 0").toLongLong(), 0);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kSetup));
  EXPECT_FALSE(main.isVisible());
}

}  // namespace

namespace {

// A new track whose journal row and export line a sudden end left
// undelivered reaches both before the list shows, and the status line says
// so; a start with nothing left says nothing.
TEST_F(MainWindowTest, TheStartDeliversWhatASuddenEndLeftAndSaysHowMuch) {
  inst.writeDefaultIni("AutoExport=1\r\nSynchro=1\r\n");
  inst.loadSettings();
  const Database tracks = inst.open("quarnel.mdb"), journal = inst.open("quarsync.mdb");
  {
    outbox::Outbox box(tracks, journal, {true, false, settings().exportFolder});
    tracks.transaction([&] {
      const qint64 id = tracks.insert("Audio", Row{{"Artiest", "ABBA"}, {"Titel", "WATERLOO"}, {"TrackID", "TA1"},
                                                   {"tracknr", 1}, {"path", "/muziek/waterloo.mp3"}});
      box.record(syncjournal::Added, Row{{"Artiest", "ABBA"}, {"Titel", "WATERLOO"}, {"TrackID", "TA1"}, {"tracknr", 1}},
                 exportlog::fieldsOf(*tracks.first(Query{"Audio", "[id] = ?", {id}, {}}), false));
    });
  }  // the program ends before it delivers
  {
    MainWindow main;
    main.load();
    EXPECT_EQ(main.statusBar()->currentMessage(),
              "1 wijziging van een onderbroken sessie is aangevuld: 1 journaalrij in het synchronisatiejournaal en 1 "
              "exportregel in het exportbestand.");
  }
  EXPECT_EQ(journal.scalar("SELECT COUNT(*) FROM Audio WHERE Action = 1 AND TrackID = 'TA1'").toInt(), 1);
  EXPECT_EQ(fileBytes(exportlog::logPath(settings().exportFolder)),
            QByteArray("TA1;ABBA;WATERLOO;/muziek;waterloo.mp3\r\n"));
  MainWindow again;
  again.load();
  EXPECT_TRUE(again.statusBar()->currentMessage().isEmpty());
  EXPECT_EQ(journal.scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
}

// A delete an earlier version left pending in the list's journal (its delete
// row written, its track still there) is completed by the same start as a
// record a sudden end left in the outbox, and the status line counts both.
TEST_F(MainWindowTest, TheStartAlsoCompletesWhatAnEarlierVersionLeftPending) {
  inst.writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(inst.path("sync")));
  inst.loadSettings();
  QDir().mkpath(inst.path("sync/data"));
  const QString listJournalPath = inst.path("sync/data/quarsync.mdb");
  schema::createDatabase(listJournalPath, schema::DbFile::Sync);
  const Database tracks = inst.open("quarnel.mdb"), listJournal = Database::open(listJournalPath);
  const qint64 earlier = addTrack(Row{{"Artiest", "ABBA"}, {"Titel", "SOS"}, {"tracknr", 8}, {"TrackID", "TA8"}});
  listJournal.exec(schema::pendingDeleteTableSql());
  const qint64 deleteRow =
      syncjournal::append(listJournal, syncjournal::Deleted, syncjournal::placeholderRow(8, QDateTime::currentDateTime()));
  listJournal.exec(QStringLiteral("INSERT INTO %1 (id, tracknr, TrackID, JournalRow) VALUES (?, ?, ?, ?)")
                       .arg(schema::kPendingDeleteTable),
                   {earlier, 8, "TA8", deleteRow});
  {
    outbox::Outbox box(tracks, listJournal);
    tracks.transaction([&] {
      tracks.insert("Audio", Row{{"Artiest", "CHER"}, {"Titel", "BELIEVE"}, {"tracknr", 9}});
      box.record(syncjournal::Added, Row{{"Artiest", "CHER"}, {"Titel", "BELIEVE"}, {"tracknr", 9}});
    });
  }  // the program ends before it delivers

  MainWindow main;
  main.load();

  EXPECT_EQ(main.statusBar()->currentMessage(),
            "2 wijzigingen van een onderbroken sessie zijn aangevuld in het synchronisatiejournaal.");
  EXPECT_FALSE(tracks.first(Query{"Audio", "[id] = ?", {earlier}, {}}).has_value());
  EXPECT_EQ(listJournal.scalar("SELECT COUNT(*) FROM Audio WHERE Action = 4 AND tracknr = 8").toInt(), 1);
  EXPECT_EQ(listJournal.scalar("SELECT COUNT(*) FROM Audio WHERE Action = 1 AND tracknr = 9").toInt(), 1);
  EXPECT_EQ(listJournal.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::kPendingDeleteTable)).toInt(), 0);
}

}  // namespace
