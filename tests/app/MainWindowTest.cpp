// The main window as the user meets it: its toolbar, and closing it with its
// child windows open.
#include "AppTestSupport.h"

#include "app/MainWindow.h"
#include "app/SetupWindow.h"
#include "app/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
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
