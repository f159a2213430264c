// A focused button answers Return and Enter as it answers Space, in the
// program's windows that are no dialogs as well as in those that are.
#include "AppTestSupport.h"
#include "CaseNames.h"

#include "app/AppWindows.h"
#include "app/WindowRegistry.h"
#include "data/Schema.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes the window the active one and puts the focus on the control, as a
// user's Tab does.
void focusOn(QWidget* window, QWidget* control) {
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  control->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), control);
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ButtonKey : public ::testing::TestWithParam<KeyCase> {
 protected:
  void press(QWidget* target) { QTest::keyClick(target, GetParam().key, GetParam().modifiers); }
};

TEST_P(ButtonKey, ClicksAFocusedButtonOfAWindowThatIsNoDialog) {
  // As the catalogue import's window: a plain window with a dialog's frame.
  QWidget window(nullptr, Qt::Dialog);
  auto* layout = new QVBoxLayout(&window);
  auto* push = new QPushButton("Annuleren", &window);
  auto* tool = new QToolButton(&window);
  tool->setFocusPolicy(Qt::StrongFocus);
  auto* check = new QCheckBox("Oud formaat", &window);
  for (QWidget* w : {static_cast<QWidget*>(push), static_cast<QWidget*>(tool), static_cast<QWidget*>(check)})
    layout->addWidget(w);
  QSignalSpy pushed(push, &QAbstractButton::clicked), tooled(tool, &QAbstractButton::clicked);

  focusOn(&window, push);
  press(push);
  EXPECT_EQ(pushed.count(), 1);
  focusOn(&window, tool);
  press(tool);
  EXPECT_EQ(tooled.count(), 1);
  // A check box keeps the key for its window (a wizard's Next).
  focusOn(&window, check);
  press(check);
  EXPECT_FALSE(check->isChecked());
}

TEST_P(ButtonKey, ClicksADialogsFocusedButtonOnce) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* first = new QPushButton("Eerste", &dialog);
  auto* plain = new QPushButton("Zonder standaard", &dialog);
  plain->setAutoDefault(false);  // as the import chooser's buttons
  layout->addWidget(first);
  layout->addWidget(plain);
  QSignalSpy firstClicks(first, &QAbstractButton::clicked), plainClicks(plain, &QAbstractButton::clicked);
  focusOn(&dialog, first);
  press(first);
  EXPECT_EQ(firstClicks.count(), 1);
  focusOn(&dialog, plain);
  press(plain);
  EXPECT_EQ(plainClicks.count(), 1);
  EXPECT_EQ(firstClicks.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKey,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier}),
                         ReadableName());

// The program's windows that are no dialogs, each with the button that leaves it.
struct WindowCase {
  const char* window;
  const char* button;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.window << " " << c.button; }

class LeavingButton : public ShellTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(LeavingButton, AnswersReturn) {
  defineAllWindows();
  schema::createMissingWorkTemplates(inst.path("temp"));  // the catalogue import's work lists
  ScriptedMessages anyQuestion;  // a question on the way gets its default answer
  auto& reg = WindowRegistry::instance();
  QWidget* w = reg.show(GetParam().window);
  ASSERT_NE(w, nullptr) << anyQuestion.texts().join("|").toStdString();
  EXPECT_EQ(qobject_cast<QDialog*>(w), nullptr) << "a dialog: Qt gives it Return already";
  auto* button = w->findChild<QAbstractButton*>(GetParam().button);
  ASSERT_NE(button, nullptr);
  focusOn(w->window(), button);
  QTest::keyClick(button, Qt::Key_Return);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_FALSE(reg.isLoaded(GetParam().window)) << "still open";
}

INSTANTIATE_TEST_SUITE_P(Windows, LeavingButton,
                         ::testing::Values(WindowCase{"frmImport", "cmdAnnuleer"},
                                           WindowCase{"frmAudioImport", "cmdCancel"},
                                           WindowCase{"frmZoek", "cmdExit"}, WindowCase{"frmBewerk", "cmdExit"},
                                           WindowCase{"frmSetup", "cmdExit"},
                                           WindowCase{"frmCddBSetup", "cmdExit"}),
                         ReadableName());

}  // namespace
