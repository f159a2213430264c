/*
 * Tests the CddB settings window. Opening it shows the [CDDB] section of the ini. Save checks the
 * server and then the address, and writes what it had before a failed check. Exit writes nothing.
 * Each test starts from an ini with CddB off, server old.example, address old@example and a 30
 * second timeout.
 */
#include "AppTestSupport.h"

#include "app/CddbSetupWindow.h"
#include "core/IniFile.h"
#include "widgets/LedWidgets.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class CddbTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The ini is replaced and reloaded so every case starts from the same values; the database
    // path keeps the installation's folder.
    inst.writeIni(QStringLiteral("[Files]\r\nDatabasepath=%1\r\n[CDDB]\r\nUseCddB=0\r\nServer=old.example\r\n"
                                 "Email=old@example\r\nTimeOut=30\r\n")
                      .arg(inst.dbFolder()));
    inst.loadSettings();
  }
  QWidget* open() {
    QWidget* w = WindowRegistry::instance().show(wnd::kCddbSetup);
    if (w) {
      QApplication::setActiveWindow(w);
      // The wait's result is not checked; it gives activation up to 200 ms so the later focus
      // checks can see the focused control.
      QTest::qWaitForWindowActive(w, 200);
    }
    return w;
  }
  // Reads the file itself, not the loaded settings, so a test sees what Save wrote to disk.
  QString ini(const char* key) const { return IniFile(inst.iniPath()).read("CDDB", key); }
};

TEST_F(CddbTest, LoadShowsTheRecord) {
  QWidget* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "CddB instellingen");
  EXPECT_FALSE(child<QCheckBox>(w, "chkCddB")->isChecked());
  EXPECT_EQ(child<QCheckBox>(w, "chkCddB")->text(), "CddB gebruiken (vereist internet aansluiting)");
  EXPECT_EQ(child<QLineEdit>(w, "txtServer")->text(), "old.example");
  EXPECT_EQ(child<QLineEdit>(w, "txtMail")->text(), "old@example");
  EXPECT_EQ(child<LedSpin>(w, "ledTimeOut")->value(), 30);
}

TEST_F(CddbTest, SaveStepsInOrder) {
  const struct {
    const char* name;
    const char* server;
    const char* mail;
    int timeoutSteps;  // down-arrow clicks from 30
    QString message;
    const char* focus;
    QString fileServer, fileMail, fileTimeOut;  // what the file holds after the save
    QString recordServer;
    bool closed;
  } cases[] = {
      {"empty server", "", "new@example", 0, "Vul een server in !", "txtServer", "old.example", "old@example", "30",
       "", false},
      {"empty address", " srv.example ", "", 0, "Vul een E-mail adres in !", "txtMail", "srv.example", "old@example",
       "30", " srv.example ", false},
      {"only blanks in the server", "   ", " me@example ", 2, "", nullptr, "", "me@example", "28", "   ", true},
      {"all filled", "srv.example", "me@example", 30, "", nullptr, "srv.example", "me@example", "0", "srv.example",
       true},
  };
  // Worked case: "   " passes the server check, the file gets an empty server, the settings keep
  // the three blanks, and two down clicks from 30 give 28; thirty clicks give 0.
  for (const auto& c : cases) {
    // SetUp runs again for each case because an earlier case may have saved to the ini.
    SetUp();
    QWidget* w = open();
    ASSERT_NE(w, nullptr);
    // One click turns CddB on, since the ini starts with it off.
    click(child<QCheckBox>(w, "chkCddB"));
    retype(child<QLineEdit>(w, "txtServer"), c.server);
    retype(child<QLineEdit>(w, "txtMail"), c.mail);
    auto* timeout = child<LedSpin>(w, "ledTimeOut");
    for (int i = 0; i < c.timeoutSteps; ++i) click(timeout->spin()->downButton());
    // Messages from opening and editing are dropped, so only those of the save are counted.
    msgs.clear();
    click(child<QWidget>(w, "cmdSave"));

    // UseCddB is written and set first, whatever follows.
    EXPECT_EQ(ini("UseCddB"), "1") << c.name;
    EXPECT_TRUE(settings().cddbEnabled) << c.name;
    EXPECT_EQ(ini("Server"), c.fileServer) << c.name;
    EXPECT_EQ(ini("Email"), c.fileMail) << c.name;
    EXPECT_EQ(ini("TimeOut"), c.fileTimeOut) << c.name;
    if (c.message.isEmpty()) {
      EXPECT_TRUE(msgs.asked().empty()) << c.name;
      EXPECT_EQ(settings().cddbServer, c.recordServer) << c.name;
      EXPECT_EQ(settings().cddbTimeout, c.fileTimeOut.toInt()) << c.name;
    } else {
      ASSERT_EQ(msgs.texts(), QStringList{c.message}) << c.name;
      EXPECT_EQ(msgs.asked()[0].title, "Ontbrekende gegevens");
      EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
      EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(w, c.focus)) << c.name;
      // An empty expected server skips this check, so in the empty-server case the settings'
      // server is not looked at.
      if (!c.recordServer.isEmpty()) EXPECT_EQ(settings().cddbServer, c.recordServer) << c.name;
    }
    EXPECT_EQ(w->isVisible(), !c.closed) << c.name;
    // The next case opens the window again with nothing left loaded from this one.
    WindowRegistry::instance().closeAll();
  }
}

// Exit after edits leaves the ini unchanged byte for byte and the loaded settings as they were.
TEST_F(CddbTest, LeaveWritesNothing) {
  const QByteArray before = iniBytes();
  QWidget* w = open();
  click(child<QCheckBox>(w, "chkCddB"));
  retype(child<QLineEdit>(w, "txtServer"), "other.example");
  click(child<QWidget>(w, "cmdExit"));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(iniBytes(), before);
  EXPECT_FALSE(settings().cddbEnabled);
  EXPECT_EQ(settings().cddbServer, "old.example");
}

}  // namespace
