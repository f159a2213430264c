// The maintenance tools of the settings window and the numbering of the main
// toolbar, run by a station (nobody) whose track database or TAG base (its
// own, mode 644) another user's program (4242, a plain SQLite client) held
// first, so that the side files are that user's; the program has ended while
// the station's windows stayed open. Each tool takes the side files over, as
// the editor's save does, and stores; where it still cannot write, it says
// why once and leaves the databases as they were. While the database check runs, a tool's refusal names the check's
// window, on the window thread only.
#include "AppTestSupport.h"

#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SetupWindow.h"
#include "core/WriteRefusal.h"
#include "CoreTestSupport.h"
#include "tracklist/DatabaseCheck.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

namespace {

// A writer as the user starts it: a button of the settings window on its
// tab, or (none) the main toolbar's last button, which numbers the tracks at
// 0 and ends the program.
struct Writer {
  const char* name;
  const char* button;
  int tab;
  const char* question;
  const char* end;
  const char* refusedDatabase;  // the first file it opens
  const char* checkSql;         // what it leaves in the tables
  const char* stored;           // ... when it ran
  const char* before;           // ... as the tracks were
  const char* tagsStored;       // the TAG base's codes when it ran (before: O1,O2)
  // The database the other user's program read: for the TAG base, the
  // station's audio-file import window kept it open meanwhile, so that the
  // tool cannot open it for writing until that window lets go.
  const char* held;
};

struct Case {
  Writer writer;
  bool folderReadOnly;  // the database folder made read-only before the run
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.writer.name << (c.folderReadOnly ? "_in_a_folder_made_read_only" : "_after_the_other_program_ended");
}

const char* const kRenumberQuestion = "Bent U echt zeker ? Hernummeren kan NIET ongedaan gemaakt worden !";

const char* const kTagsBefore = "O1,O2";

const Writer kWriters[] = {
    {"Renumber", "cmdIndex", 3, kRenumberQuestion, "Database is hernummerd", "quarnel.mdb",
     "SELECT group_concat(tracknr) FROM (SELECT tracknr FROM Audio ORDER BY id)", "1,2", "10,0", kTagsBefore,
     "quarnel.mdb"},
    {"ResetCounters", "cmdResetAantal", 4,
     "Bent U echt zeker ? Het op nul zetten van de tellers kan NIET ongedaan gemaakt worden !", "Tellers zijn gereset",
     "quarnel.mdb", "SELECT group_concat(Aantal_keer_gedraaid) FROM (SELECT Aantal_keer_gedraaid FROM Audio ORDER BY id)",
     "0,0", "5,7", kTagsBefore, "quarnel.mdb"},
    {"ResetDates", "cmdResetLaatst", 4,
     "Bent U echt zeker ? Het op nul zetten van de datums kan NIET ongedaan gemaakt worden !", "Datums zijn gereset",
     "quarnel.mdb", "SELECT group_concat(Laatst_gedraaid) FROM (SELECT Laatst_gedraaid FROM Audio ORDER BY id)",
     "1899-12-30T00:00:00,1899-12-30T00:00:00", "2024-01-02T10:00:00,2023-05-06T07:08:09", kTagsBefore,
     "quarnel.mdb"},
    {"Wipe", "cmdWis", 3, "Bent U echt zeker ? Wissen kan NIET ongedaan gemaakt worden !", "Database is gewist",
     "quarnel.mdb", "SELECT COUNT(*) FROM Audio", "0", "2", kTagsBefore, "quarnel.mdb"},
    {"TagRebuild", "cmdTAG", 3, "Bent U zeker dat U de TAG-database opnieuw wenst op te bouwen ?",
     "TAG-Base werd opnieuw samengesteld", "tagbase.mdb",
     "SELECT group_concat(TrackID) FROM (SELECT TrackID FROM Audio ORDER BY id)", "TA1,TB1", "OUD1,OUD2", "A1,B1",
     "quarnel.mdb"},
    {"TagRebuildAfterTheTagBaseWasRead", "cmdTAG", 3,
     "Bent U zeker dat U de TAG-database opnieuw wenst op te bouwen ?", "TAG-Base werd opnieuw samengesteld",
     "tagbase.mdb", "SELECT group_concat(TrackID) FROM (SELECT TrackID FROM Audio ORDER BY id)", "TA1,TB1",
     "OUD1,OUD2", "A1,B1", "tagbase.mdb"},
    {"Numbering", "", 0, "", "", "quarnel.mdb",
     "SELECT group_concat(tracknr) FROM (SELECT tracknr FROM Audio ORDER BY id)", "10,11", "10,0", kTagsBefore,
     "quarnel.mdb"},
};

class ToolsAfterAnotherProgram : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    defineAllWindows();  // the list and the check beside the settings
  }
  QString folder() const { return inst.dbFolder(); }
  QString path() const { return folder() + "/quarnel.mdb"; }
  void setFolderMode(mode_t mode) const { ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), mode), 0); }

  // Two tracks (Abba numbered, Blondie at 0); the program folder the
  // station's (nobody's), its databases 644 in a folder everyone may write.
  void install(const QString& abbaPath = {}, const QString& blondiePath = {}) {
    addTrack({{"Artiest", "Abba"}, {"tracknr", 10}, {"Aantal_keer_gedraaid", 5},
              {"Laatst_gedraaid", "2024-01-02T10:00:00"}, {"TrackID", "OUD1"}, {"path", abbaPath}});
    addTrack({{"Artiest", "Blondie"}, {"tracknr", 0}, {"Aantal_keer_gedraaid", 7},
              {"Laatst_gedraaid", "2023-05-06T07:08:09"}, {"TrackID", "OUD2"}, {"path", blondiePath}});
    const Database tags = inst.open("tagbase.mdb");
    for (int n : {1, 2}) tags.insert("Tracks", Row{{"TagAlfa", "O"}, {"TagNum", n}});
    handToUnprivilegedUser(inst.programFolder());
    setFolderMode(0777);
    for (const char* file : {"quarnel.mdb", "tagbase.mdb"})
      ASSERT_EQ(::chmod(QFile::encodeName(folder() + "/" + file).constData(), 0644), 0);
  }
  QString leftBy(const char* sql) const { return inst.open("quarnel.mdb").scalar(sql).toString(); }
  QString tagsLeft() const {
    return inst.open("tagbase.mdb")
        .scalar("SELECT group_concat(code) FROM (SELECT TagAlfa || TagNum AS code FROM Tracks ORDER BY TagAlfa, TagNum)")
        .toString();
  }
  static SetupWindow* settingsOn(int tab) {
    auto* w = qobject_cast<SetupWindow*>(WindowRegistry::instance().show(wnd::kSetup));
    if (w) child<QTabWidget>(w, "tabSetup")->setCurrentIndex(tab);
    return w;
  }
};

class EachWriter : public ToolsAfterAnotherProgram, public ::testing::WithParamInterface<Case> {};

TEST_P(EachWriter, StoresAsTheFirstWriteOrSaysOnceWhyItCannot) {
  const Case c = GetParam();
  const Writer& t = c.writer;
  install();
  MainWindow main;
  const bool tagBaseHeld = QString::fromLatin1(t.held) == "tagbase.mdb";
  const QString opened = openedWhileAnotherUserRead(folder() + "/" + t.held, [&] {
    const bool list = WindowRegistry::instance().show(wnd::kList) != nullptr;
    const bool setup = !*t.button || settingsOn(t.tab) != nullptr;
    const bool import = !tagBaseHeld || WindowRegistry::instance().show(wnd::kAudioImport) != nullptr;
    return QStringLiteral("%1 %2 %3").arg(list).arg(setup).arg(import);
  });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1 1 1");

  if (c.folderReadOnly) setFolderMode(0555);
  bool ended = false;
  const QString said = asUnprivilegedUserHere([&] {
    msgs.answer(msg::Answer::Yes);
    if (*t.button) {
      click(child<QWidget>(WindowRegistry::instance().window(wnd::kSetup), t.button));
    } else {
      MainWindow::setQuitHandler([&] { ended = true; });
      main.button(7)->trigger();
      MainWindow::setQuitHandler(nullptr);
    }
    return msgs.texts().join("\n--\n");
  });
  setFolderMode(0777);
  const QString refused = QStringLiteral("In de map %1 kan niet geschreven worden: de database %2 heeft daar "
                                         "schrijfrechten nodig en kan niet geopend worden.")
                              .arg(folder(), QString::fromLatin1(t.refusedDatabase));
  QStringList expected;
  if (*t.question) expected << t.question;
  if (c.folderReadOnly) expected << refused;
  else if (*t.end) expected << t.end;
  EXPECT_EQ(said.toStdString(), expected.join("\n--\n").toStdString());
  EXPECT_EQ(leftBy(t.checkSql).toStdString(), c.folderReadOnly ? t.before : t.stored);
  EXPECT_EQ(tagsLeft().toStdString(), c.folderReadOnly ? kTagsBefore : t.tagsStored);
  if (!*t.button) EXPECT_EQ(ended, !c.folderReadOnly) << "the program ends after a numbering that ran to its end";
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (const Writer& w : kWriters)
    for (bool readOnly : {false, true}) out.push_back({w, readOnly});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Writers, EachWriter, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.writer.name) +
                                  (info.param.folderReadOnly ? "_in_a_folder_made_read_only"
                                                             : "_after_the_other_program_ended");
                         });

// The check started as the first write after the other program ended: it
// took the side files over, the list's connections let go meanwhile. While
// it walks, its thread has the file open: a tool that cannot take over the
// side files (given to that user again meanwhile) names the check's window.
// The same refusal, worked out on another thread, names no window: the
// windows and their connections are the window thread's.
TEST_F(ToolsAfterAnotherProgram, WhileTheCheckRunsARefusalNamesItsWindowOnTheWindowThreadOnly) {
  const QString held = folder() + "/weg-abba.wav";
  install(held, folder() + "/weg-blondie.wav");
  MainWindow main;
  const QString opened = openedWhileAnotherUserRead(path(), [&] {
    const bool list = WindowRegistry::instance().show(wnd::kList) != nullptr;
    return QStringLiteral("%1 %2").arg(list).arg(settingsOn(3) != nullptr);
  });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1 1");

  HeldFile walk(held);
  dbcheck::setFileWatcherForTests(walk.watcher());
  const QString started = asUnprivilegedUserHere([&] {
    WindowRegistry::instance().get<TrackListWindow>(wnd::kList)->button(8)->trigger();
    QWidget* options = WindowRegistry::instance().window(wnd::kDatabaseCheck);
    if (!options) return QStringLiteral("the options did not open");
    auto* files = options->findChild<QCheckBox*>("chkFiles");
    QTest::mouseClick(files, Qt::LeftButton, {}, QPoint(5, files->height() / 2));
    QTest::mouseClick(options->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
    return QString::number(QTest::qWaitFor([&] { return walk.held(); }, 20000)) + msgs.texts().join("|");
  });
  ASSERT_EQ(started, "1") << "the check walks, nothing said";
  for (const char* side : {"-wal", "-shm"}) ASSERT_TRUE(giveTo(path() + side, kStationUser, 0644)) << side;

  const QString said = asUnprivilegedUserHere([&] {
    msgs.clear();
    msgs.answer(msg::Answer::Yes);
    click(child<QWidget>(WindowRegistry::instance().window(wnd::kSetup), "cmdIndex"));
    QStringList s{msgs.texts().join("\n--\n")};
    QString elsewhere;
    QThread* thread = QThread::create([&] {
      try {
        elsewhere = writeRefusedOn(Database::open(path())).message();
      } catch (const DbError& e) {
        elsewhere = e.message();
      }
    });
    thread->start();
    thread->wait();
    delete thread;
    s << elsewhere;
    walk.release();
    auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
    s << QString::number(QTest::qWaitFor([&] { return !list->checkRunning(); }, 20000));
    return s.join("\n==\n");
  });
  dbcheck::setFileWatcherForTests(nullptr);
  const auto refusal = [&](const QString& who) {
    return QStringLiteral("Het bestand %1-wal kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                          "rw-r--r--; in gebruik door dit programma zelf (%3)): de database quarnel.mdb heeft er "
                          "schrijfrechten op nodig.")
        .arg(path(), userNameOf(kStationUser), who);
  };
  EXPECT_EQ(said.toStdString(),
            QStringList({kRenumberQuestion + QStringLiteral("\n--\n") +
                             refusal("het venster \"Database controle\" heeft de database nog open: sluit het en "
                                     "probeer opnieuw"),
                         refusal("een ander venster heeft de database nog open"), "1"})
                .join("\n==\n")
                .toStdString());
  EXPECT_EQ(leftBy("SELECT group_concat(tracknr) FROM (SELECT tracknr FROM Audio ORDER BY id)").toStdString(), "10,0");
}

}  // namespace
