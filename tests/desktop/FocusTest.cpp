// A window that another window shows is the active one, with the keyboard in
// it, as the user sees it on a desktop with a window manager: the real focus
// of the application (QApplication::focusWidget), not only the window's own
// focus child.
#include "CaseNames.h"
#include "ListFixture.h"

#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/WindowRegistry.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class Focus : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    defineAllWindows();
    main_ = std::make_unique<MainWindow>();
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    ASSERT_NE(openList(), nullptr);
  }
  void TearDown() override {
    ListFixture::TearDown();
    main_.reset();
  }

  // The window that has the keyboard: active, and holding the focus.
  static QString keyboardWindow() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return QStringLiteral("(no focus)");
    for (QWidget* w = focus; w; w = w->parentWidget())
      if (WindowRegistry::instance().window(w->objectName()) == w) return w->objectName();
    return QStringLiteral("(outside any window: %1)").arg(focus->objectName());
  }
  // Lets the window manager and the program settle until `name` has the keyboard
  // (generously: the whole suite may load the machine meanwhile).
  static bool keyboardGoesTo(const QString& name) {
    return waitUntil([&] { return keyboardWindow() == name; }, 10000);
  }

  std::unique_ptr<MainWindow> main_;
};

struct ShownCase {
  const char* name;
  int button;          // of the list's toolbar
  const char* window;  // the window it shows
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownFromTheList : public Focus, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownFromTheList, HasTheKeyboard) {
  const ShownCase& c = GetParam();
  clickButton(c.button);
  EXPECT_TRUE(keyboardGoesTo(c.window)) << keyboardWindow().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Buttons, ShownFromTheList,
                         ::testing::Values(ShownCase{"search, a child window", 3, "frmZoek"},
                                           ShownCase{"import chooser", 5, "frmAddCD"},
                                           ShownCase{"batch", 7, "frmBatch"},
                                           ShownCase{"database check", 8, "frmDatabaseCheck"}),
                         ReadableName());

// A choice in the import chooser, made from the keyboard: the wizard, a child
// of the main window, gets the keys (today's chooser stays open behind it).
TEST_F(Focus, TheImportChoosersChoiceHasTheKeyboard) {
  clickButton(5);
  ASSERT_TRUE(keyboardGoesTo("frmAddCD")) << keyboardWindow().toStdString();
  QWidget* chooser = WindowRegistry::instance().window("frmAddCD");
  auto* sounds = chooser->findChild<QPushButton*>("cmdSelect1");
  ASSERT_NE(sounds, nullptr);
  sounds->setFocus(Qt::TabFocusReason);
  QTest::keyClick(sounds, Qt::Key_Space);
  ASSERT_TRUE(keyboardGoesTo("frmAudioImport")) << keyboardWindow().toStdString();
  EXPECT_EQ(QApplication::activeWindow(), main_.get());
  // The keys reach it: Down picks the second import method.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QWidget* wizard = WindowRegistry::instance().window("frmAudioImport");
  EXPECT_TRUE(wizard->findChild<QRadioButton*>("optImportMethod1")->isChecked());
}

}  // namespace
