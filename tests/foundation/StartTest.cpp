/*
 * Tests for the main window's start against a temporary installation, with every message box
 * answered by a script. Each test writes the settings file and prepares the database folder, runs
 * MainWindow::load, then checks the messages, which child windows opened, and what the databases
 * hold afterwards. The window registry is a single shared instance: SetUp adds placeholder windows
 * and TearDown closes everything. A forked child process simulates a power cut in the middle of a
 * commit, so that recovery of the databases can be checked. The last test checks the toolbar
 * buttons.
 */
#include "TestSupport.h"

#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "core/FileSystem.h"
#include "data/Schema.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defineAllWindows();
    auto& reg = WindowRegistry::instance();
    // Windows whose code may not be there yet still need to open for these tests.
    for (const QString& name : {wnd::kSetup, wnd::kConflict, wnd::kStats}) {
      if (!reg.isDefined(name))
        reg.define(name, {WindowKind::Child, false, [name] {
                            // Each placeholder is a plain widget named after its window, so
                            // childWindows finds it by that name.
                            auto* w = new QWidget;
                            w->setObjectName(name);
                            return w;
                          }});
    }
  }
  // The registry outlives the test, so its windows are closed here to let the next test start with
  // none open.
  void TearDown() override { WindowRegistry::instance().closeAll(); }

  // Returns the object name of the widget inside each MDI subwindow, skipping subwindows that have
  // no widget.
  QStringList childWindows(const MainWindow& main) const {
    QStringList names;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
      if (sub->widget()) names << sub->widget()->objectName();
    return names;
  }

  TempInstall inst;
  ScriptedMessages messages;
};

// Without quarnel.mdb there is one critical message, and only the settings window opens, even with
// ShowList=1.
TEST_F(StartTest, MissingTrackDatabaseShowsTheMessageThenTheSettingsWindow) {
  inst.writeDefaultIni("ShowList=1\r\n");
  QFile::remove(inst.dbFolder() + "/quarnel.mdb");
  MainWindow main;
  main.load();
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].text, "Path naar databases is onjuist");
  EXPECT_EQ(messages.asked()[0].title, "Fout !");
  EXPECT_EQ(messages.asked()[0].icon, msg::Icon::Critical);
  EXPECT_EQ(childWindows(main), QStringList{wnd::kSetup});
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kList));
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kCheckNum));
}

TEST_F(StartTest, PresentDatabaseWithShowListNumbersThenOpensTheList) {
  inst.writeDefaultIni("ShowList=1\r\n");
  {
    Database db = inst.open("quarnel.mdb");
    db.insert("Audio", {{"Titel", "A"}, {"tracknr", 4}});
    db.insert("Audio", {{"Titel", "B"}, {"tracknr", 0}});
  }
  MainWindow main;
  main.load();
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(childWindows(main), QStringList{wnd::kList});
  auto b = inst.open("quarnel.mdb").first(Query{"Audio", "Titel = ?", {"B"}, {}});
  // B was stored with tracknr 0 next to A's 4, and the start has given it 5.
  EXPECT_EQ(b->integer("tracknr"), 5);
}

TEST_F(StartTest, WithoutShowListNoChildWindowOpens) {
  inst.writeDefaultIni("ShowList=0\r\n");
  MainWindow main;
  main.load();
  EXPECT_TRUE(childWindows(main).isEmpty());
  // After load, the settings() accessor reflects the file that was just read.
  EXPECT_EQ(settings().databaseFolder, inst.dbFolder());
}

// The three files hold 2000 generated bytes, a single 100 KiB key, and keys with no section. Each
// start must fall back to 10 buffers, device -1 and the program folder as export folder, and must
// show the database-path message.
TEST_F(StartTest, BadSettingsFilesStartWithDefaults) {
  QByteArray junk;
  for (int i = 0; i < 2000; ++i) junk.append(char((i * 131) % 256));
  const QByteArray cases[] = {junk, QByteArray(100 * 1024, 'k') + "=v\r\n", "no sections at all\r\nkey=1\r\n"};
  for (const QByteArray& text : cases) {
    QFile f(inst.iniPath());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    messages.clear();
    MainWindow main;
    main.load();
    EXPECT_EQ(settings().playerBufferCount, 10);
    EXPECT_EQ(settings().playerDevice, -1);
    EXPECT_EQ(settings().exportFolder, inst.programFolder());
    EXPECT_TRUE(messages.sawText("Path naar databases is onjuist"));
    // Closes the windows this start opened so that the next case begins with none.
    WindowRegistry::instance().closeAll();
  }
}

// The error names the settings file's path, is critical, and replaces the database-path message.
// Nothing opens afterwards.
TEST_F(StartTest, AnUnreadableSettingsFileIsReportedAsSuch) {
  inst.writeDefaultIni("ShowList=1\r\n");
  // A folder in the file's place: unreadable for every user, root too.
  ASSERT_TRUE(QFile::remove(inst.iniPath()));
  ASSERT_TRUE(QDir(inst.programFolder()).mkdir("quarnel.ini"));
  MainWindow main;
  main.load();
  ASSERT_EQ(messages.asked().size(), 1u) << messages.texts().join("|").toStdString();
  const msg::Asked& said = messages.asked()[0];
  EXPECT_TRUE(said.text.contains("kan niet gelezen worden")) << said.text.toStdString();
  EXPECT_TRUE(said.text.contains(inst.iniPath())) << said.text.toStdString();
  EXPECT_EQ(said.icon, msg::Icon::Critical);
  EXPECT_FALSE(messages.sawText("Path naar databases is onjuist"));
  EXPECT_TRUE(childWindows(main).isEmpty());
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kCheckNum));
}

TEST_F(StartTest, ADatabaseFolderThatCannotBeWrittenIsReportedOnce) {
  inst.writeDefaultIni("ShowList=1\r\n");
  inst.open("quarnel.mdb").insert("Audio", {{"Titel", "B"}, {"tracknr", 0}});
  openToOthers(inst.dbFolder());
  const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
  QFile::setPermissions(inst.dbFolder(), readOnly);
  // Runs the start under an account that lacks root's right to write anywhere. The messages and
  // the child window names come back as one string.
  const QString answer = asUnprivilegedUser([&] {
    MainWindow main;
    main.load();
    return messages.texts().join("\n") + "\nchildren:" + childWindows(main).join(",");
  });
  // Restores the owner's write permission before any skip or check, so that the temporary
  // installation can still be removed.
  QFile::setPermissions(inst.dbFolder(), readOnly | QFileDevice::WriteOwner);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();
  // Reported exactly once, with the folder's path, and no child window opens although ShowList=1.
  EXPECT_EQ(answer.count("kan niet geschreven worden"), 1) << answer.toStdString();
  EXPECT_TRUE(answer.contains(inst.dbFolder())) << answer.toStdString();
  EXPECT_TRUE(answer.endsWith("children:")) << answer.toStdString();
}

// A file that is not an SQLite database gets one message naming its path, and its bytes must be
// unchanged afterwards.
TEST_F(StartTest, TrackDatabaseThatIsNotADatabaseGivesAMessageAndStaysUntouched) {
  inst.writeDefaultIni("ShowList=0\r\n");
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  QFile::remove(path);
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("Standard Jet DB - an old Access file, not ours");
  }
  MainWindow main;
  main.load();
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_TRUE(messages.asked()[0].text.contains(path)) << messages.asked()[0].text.toStdString();
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), QByteArray("Standard Jet DB - an old Access file, not ours"));
}

// A station that a power cut stopped inside a commit of this file, with a
// rollback journal: its journal written and synced, a part of the change (a
// new table and its rows) already in the file. In a process of its own, so
// that nothing holds the file's locks after it.
void cutOffInsideACommit(const QString& path) {
  // The child opens the file, creates a table, inserts 200 blobs of 1000 random bytes each, and
  // never commits. It exits with 2 if the open fails or 3 if a statement fails.
  const pid_t pid = ::fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      ::_exit(2);
    for (const char* sql : {"PRAGMA journal_mode=DELETE",
                            // A page cache this small writes the change into the file before its commit.
                            "PRAGMA cache_size=2", "BEGIN IMMEDIATE", "CREATE TABLE Onvoltooid (Inhoud BLOB)",
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                            "INSERT INTO Onvoltooid SELECT randomblob(1000) FROM n"})
      if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
    ::_exit(0);
  }
  // Waits for the child so that the journal exists before the caller checks for it.
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path.toStdString() << ": status " << status;
}

// What a script that only reads the file finds (`sqlite3 -readonly FILE`):
// how many tables of this name it holds, or the engine's error.
QString readOnlyReader(const QString& path, const char* table) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  QString answer;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    answer = QString::number(sqlite3_column_int(st, 0));
  else
    answer = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
  // Both calls accept a null pointer, so cleanup is the same for every failure path.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return answer;
}

// On a network folder (rollback journals) a power cut inside a commit of any
// of the four files leaves its journal; the start leaves none, so that the
// scripts that only read the files read them again, without the cut-off change.
TEST_F(StartTest, LeavesNoJournalOfACutOffCommitInTheDatabaseFolder) {
  inst.writeDefaultIni("ShowList=0\r\n");
  struct NetworkFolder {
    // The destructor restores the probe even when an ASSERT above returns early.
    NetworkFolder() { filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); }); }
    ~NetworkFolder() { filesystem::setNetworkProbeForTests({}); }
  } networkFolder;
  const QStringList files{"quarnel.mdb", "data.mdb", "tagbase.mdb", "quarsync.mdb"};
  for (const QString& file : files) {
    const QString path = inst.dbFolder() + "/" + file;
    cutOffInsideACommit(path);
    ASSERT_TRUE(QFile::exists(path + "-journal")) << file.toStdString();
    ASSERT_TRUE(readOnlyReader(path, "Onvoltooid").startsWith("error: ")) << file.toStdString();
  }
  {
    MainWindow main;
    main.load();
    EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  }
  for (const QString& file : files) {
    const QString path = inst.dbFolder() + "/" + file;
    EXPECT_FALSE(QFile::exists(path + "-journal")) << file.toStdString();
    EXPECT_EQ(readOnlyReader(path, "Onvoltooid").toStdString(), "0") << file.toStdString();
    EXPECT_EQ(Database::openForReading(path).scalar("PRAGMA integrity_check").toString(), "ok") << file.toStdString();
  }
}

// The buttons are numbered 1 to 7. The settings window is brought forward rather than opened
// twice, a click on the version label closes the about window, and the last button calls the quit
// handler.
TEST_F(StartTest, ToolbarButtonsHaveTheirTipsOpenTheirWindowOnceShowTheVersionAndQuit) {
  inst.writeDefaultIni("ShowList=0\r\n");
  MainWindow main;
  main.load();
  const char* tips[] = {"Tracks bewerken", "Conflictdatabase", "Statistieken", "Synchronisatie",
                        "Instellingen", "Informatie over dit programma", "Verlaat dit programma"};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(main.button(i)->toolTip(), tips[i - 1]);

  main.button(4)->trigger();  // Synchronisatie does nothing
  EXPECT_TRUE(childWindows(main).isEmpty());

  main.button(5)->trigger();
  QWidget* setup = WindowRegistry::instance().window(wnd::kSetup);
  ASSERT_NE(setup, nullptr);
  main.button(5)->trigger();  // brought forward, not loaded again
  EXPECT_EQ(WindowRegistry::instance().window(wnd::kSetup), setup);
  EXPECT_EQ(childWindows(main).count(wnd::kSetup), 1);

  main.button(6)->trigger();
  QWidget* about = WindowRegistry::instance().window(wnd::kSplash);
  ASSERT_NE(about, nullptr);
  auto* version = about->findChild<QLabel*>("lblVersion");
  ASSERT_NE(version, nullptr);
  // The expected label is built from the same version macros, so it does not depend on any one
  // release.
  EXPECT_EQ(version->text(), QStringLiteral("Versie %1.%2.%3")
                                 .arg(QUARNEL_VERSION_MAJOR)
                                 .arg(QUARNEL_VERSION_MINOR)
                                 .arg(QUARNEL_VERSION_PATCH));
  QTest::mouseClick(version, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kSplash));

  // The handler is swapped so that pressing the quit button records the call without ending the
  // test run. It is reset to null afterwards.
  bool quit = false;
  MainWindow::setQuitHandler([&] { quit = true; });
  main.button(7)->trigger();
  EXPECT_TRUE(quit);
  MainWindow::setQuitHandler(nullptr);
}

}  // namespace

namespace {

// A child window that closes itself removes both its MDI frame and its registry entry. The area is
// handed to the shared registry for this test only.
TEST(WindowRegistryTest, AChildWindowThatClosesItselfTakesItsFrameWithIt) {
  QMdiArea area;
  auto& reg = WindowRegistry::instance();
  reg.setMdiArea(&area);
  reg.define("frmSelfClosing", {WindowKind::Child, false, [] { return new QWidget; }});
  QWidget* w = reg.show("frmSelfClosing");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(area.subWindowList().size(), 1);
  w->close();
  // The frame goes through the event loop; wait for it rather than a fixed time,
  // which a busy machine overruns.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !reg.isLoaded("frmSelfClosing") && area.subWindowList().isEmpty();
  }, 5000));
  EXPECT_FALSE(reg.isLoaded("frmSelfClosing"));
  EXPECT_TRUE(area.subWindowList().isEmpty());
  // Stops the shared registry from keeping a pointer to this area after it is destroyed.
  reg.setMdiArea(nullptr);
}

}  // namespace
