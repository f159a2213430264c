/*
 * Drives the setup window's maintenance buttons against a small track table and checks three
 * things: what each tool leaves in the track database, which messages it shows, and where its
 * progress bar ends. ToolsTest fills the table and reads tables back as text. EachTool runs every
 * entry of kTools with a Yes answer, a No answer and an empty table. Each test queues its answer
 * in msgs before the click, because the tool asks before it writes. Further tests cover the key
 * after renumbering, closing mid-run, a locked database, the TAG rebuild and the wipe.
 */
#include "AppTestSupport.h"

#include "app/MaintenanceTools.h"
#include "app/SetupWindow.h"
#include "data/TrackNumbering.h"
#include "widgets/WindowRegistry.h"

#include <QFile>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <functional>

namespace {

class ToolsTest : public ShellTest {
 protected:
  // Three tracks with keys 1, 3 and 4 (key 2 was deleted).
  void addSmallTable() {
    // The deleted "Gone" row leaves key 2 unused, so keys run 1, 3, 4. The one tag row A|1 is what
    // every tool but the rebuild must leave alone.
    addTrack({{"Artiest", "Abba"}, {"tracknr", 10}, {"Aantal_keer_gedraaid", 5},
              {"Laatst_gedraaid", "2024-01-02T10:00:00"}, {"Laatst_gepland", "2024-01-03T11:00:00"}, {"TrackID", "TA1"}});
    const qint64 gone = addTrack({{"Artiest", "Gone"}});
    addTrack({{"Artiest", "Blondie"}, {"tracknr", 20}, {"Aantal_keer_gedraaid", 0}, {"TrackID", "TB1"}});
    addTrack({{"Artiest", "Cher"}, {"tracknr", 30}, {"Aantal_keer_gedraaid", 9},
              {"Laatst_gedraaid", "2023-05-06T07:08:09"}, {"Laatst_gepland", QVariant()}, {"TrackID", "TC1"}});
    inst.open("quarnel.mdb").remove("Audio", "id", gone);
    inst.open("tagbase.mdb").insert("Tracks", {{"TagAlfa", "A"}, {"TagNum", 1}});
  }
  // Each row becomes its values joined by "|", with NULL written out and rows on separate lines,
  // so a whole table compares as one string.
  QString dump(const char* file, const char* sql) const {
    QStringList out;
    for (const Row& r : inst.open(file).rows(sql)) {
      QStringList vals;
      for (int i = 0; i < r.size(); ++i) vals << (r.at(i).isNull() ? "NULL" : r.at(i).toString());
      out << vals.join("|");
    }
    return out.join("\n");
  }
  QString tracks() const { return dump("quarnel.mdb", "SELECT * FROM Audio ORDER BY id"); }
  QString tags() const { return dump("tagbase.mdb", "SELECT TagAlfa, TagNum FROM Tracks ORDER BY TagAlfa, TagNum"); }
  // Reads only the first column, joined by commas, in the same form as the expected strings of
  // kTools.
  QString column(const char* sql) const {
    QStringList out;
    for (const Row& r : inst.open("quarnel.mdb").rows(sql)) out << (r.at(0).isNull() ? "NULL" : r.at(0).toString());
    return out.join(",");
  }
  // If the window does not show, no tab is selected and the null comes back to the caller.
  SetupWindow* open(int tab) {
    auto* w = qobject_cast<SetupWindow*>(WindowRegistry::instance().show(wnd::kSetup));
    if (w) child<QTabWidget>(w, "tabSetup")->setCurrentIndex(tab);
    return w;
  }
};

// One maintenance button: the tab it sits on, its question and title, its closing message, and a
// query whose comma-joined answer shows what it changed.
struct ToolCase {
  const char* button;
  int tab;
  maintenance::Tool tool;
  const char* question;
  const char* title;
  const char* end;
  const char* checkSql;  // what the tool leaves in the table
  const char* expected;
};

// Renumbering sets tracknr to the key, so the gap stays: "1:1,3:3,4:4". The counter reset leaves
// tracknr as it was. The date reset gives the same value in both columns, also where Cher's
// planned date and both of Blondie's were NULL.
const ToolCase kTools[] = {
    {"cmdIndex", 3, maintenance::Tool::Renumber,
     "Bent U echt zeker ? Hernummeren kan NIET ongedaan gemaakt worden !", "Hernummeren", "Database is hernummerd",
     "SELECT id || ':' || tracknr FROM Audio ORDER BY id", "1:1,3:3,4:4"},
    {"cmdResetAantal", 4, maintenance::Tool::ResetCounters,
     "Bent U echt zeker ? Het op nul zetten van de tellers kan NIET ongedaan gemaakt worden !", "Resetten",
     "Tellers zijn gereset", "SELECT Aantal_keer_gedraaid || ':' || tracknr FROM Audio ORDER BY id", "0:10,0:20,0:30"},
    {"cmdResetLaatst", 4, maintenance::Tool::ResetDates,
     "Bent U echt zeker ? Het op nul zetten van de datums kan NIET ongedaan gemaakt worden !", "Resetten",
     "Datums zijn gereset", "SELECT Laatst_gedraaid || '/' || Laatst_gepland FROM Audio ORDER BY id",
     "1899-12-30T00:00:00/1899-12-30T00:00:00,1899-12-30T00:00:00/1899-12-30T00:00:00,"
     "1899-12-30T00:00:00/1899-12-30T00:00:00"},
    {"cmdWis", 3, maintenance::Tool::Wipe, "Bent U echt zeker ? Wissen kan NIET ongedaan gemaakt worden !", "Wissen",
     "Database is gewist", "SELECT COUNT(*) FROM Audio", "0"},
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.button; }

class EachTool : public ToolsTest, public ::testing::WithParamInterface<ToolCase> {};

// With three tracks the Yes path shows exactly two messages: the critical Yes/No question, then
// the closing information. The bar's maximum and value both end at 3, and the tab stays where it
// was.
TEST_P(EachTool, YesChangesEveryTrackWithTheGaugeToTheEnd) {
  const ToolCase& c = GetParam();
  addSmallTable();
  const QString tagsBefore = tags();
  SetupWindow* w = open(c.tab);
  msgs.answer(msg::Answer::Yes);
  click(child<QWidget>(w, c.button));
  EXPECT_EQ(column(c.checkSql), c.expected);
  ASSERT_EQ(msgs.asked().size(), 2u);
  EXPECT_EQ(msgs.asked()[0].text, c.question);
  EXPECT_EQ(msgs.asked()[0].title, c.title);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Critical);
  EXPECT_EQ(msgs.asked()[0].buttons, msg::Buttons::YesNo);
  EXPECT_EQ(msgs.asked()[1].text, c.end);
  EXPECT_EQ(msgs.asked()[1].title, "Quarnel");
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Information);
  // The gauge on "Tools 1" ends at the count, also for the tools of "Tools 2".
  auto* bar = child<QProgressBar>(w, "barStat");
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(child<QTabWidget>(w, "tabSetup")->currentIndex(), c.tab);
  // No tool touches the TAG database.
  EXPECT_EQ(tags(), tagsBefore);
}

// After No only the question is shown, and the bar never moves from 0.
TEST_P(EachTool, NoChangesNothing) {
  const ToolCase& c = GetParam();
  addSmallTable();
  const QString before = tracks();
  SetupWindow* w = open(c.tab);
  msgs.answer(msg::Answer::No);
  click(child<QWidget>(w, c.button));
  EXPECT_EQ(tracks(), before);
  EXPECT_EQ(msgs.texts(), QStringList{c.question});
  EXPECT_EQ(child<QProgressBar>(w, "barStat")->value(), 0);
}

// The tool still asks before it finds no tracks. It then reports that with no icon and leaves the
// bar's maximum as it was.
TEST_P(EachTool, EmptyTableSaysSo) {
  const ToolCase& c = GetParam();
  SetupWindow* w = open(c.tab);
  auto* bar = child<QProgressBar>(w, "barStat");
  const int maxBefore = bar->maximum();
  msgs.answer(msg::Answer::Yes);
  click(child<QWidget>(w, c.button));
  ASSERT_EQ(msgs.texts(), (QStringList{c.question, "Geen tracks in database"}));
  EXPECT_EQ(msgs.asked()[1].title, "Quarnel");
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::None);
  EXPECT_EQ(bar->maximum(), maxBefore);
  EXPECT_EQ(bar->value(), 0);
}

// Each case is named after its button.
INSTANTIATE_TEST_SUITE_P(Tools, EachTool, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<ToolCase>& i) { return std::string(i.param.button); });

// After keys 1, 3, 4 are renumbered, the next track number is one above the highest key: 5.
TEST_F(ToolsTest, AfterRenumberingTheNextTrackFollowsTheHighestKey) {
  addSmallTable();
  SetupWindow* w = open(3);
  msgs.answer(msg::Answer::Yes);
  click(child<QWidget>(w, "cmdIndex"));
  EXPECT_EQ(numbering::nextTrackNumber(inst.open("quarnel.mdb")), 5);
}

// 2,500 rows make the run take more than one batch. The zero-delay timer fires on the first event
// processing inside the run, so the close lands during the first batch. Some rows are renumbered
// but not all. Every other row still has tracknr 0, and no closing message appears.
TEST_F(ToolsTest, CloseDuringARunStopsAfterTheCurrentBatch) {
  Database db = inst.open("quarnel.mdb");
  db.transaction([&] {
    for (int i = 0; i < 2500; ++i) db.insert("Audio", {{"Artiest", "X"}, {"tracknr", 0}});
  });
  SetupWindow* w = open(3);
  msgs.answer(msg::Answer::Yes);
  // The close box, pressed while the first batch runs.
  QTimer::singleShot(0, w, [w] { w->close(); });
  click(child<QWidget>(w, "cmdIndex"));
  const qint64 renumbered = db.scalar("SELECT COUNT(*) FROM Audio WHERE tracknr = id").toLongLong();
  EXPECT_GT(renumbered, 0);
  EXPECT_LT(renumbered, 2500);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Audio WHERE tracknr <> id AND tracknr <> 0").toLongLong(), 0);
  EXPECT_EQ(msgs.texts(), QStringList{"Bent U echt zeker ? Hernummeren kan NIET ongedaan gemaakt worden !"});
  EXPECT_FALSE(w->isVisible());
}

TEST_F(ToolsTest, LockedDatabaseIsReportedAndNotCalledDone) {
  addSmallTable();
  const QString before = tracks();
  {
    // A second connection takes the write lock with BEGIN IMMEDIATE while the reset runs. The
    // block ends so that the connection and query are destroyed before removeDatabase, which Qt
    // requires.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
    other.setDatabaseName(inst.dbFolder() + "/quarnel.mdb");
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
    SetupWindow* w = open(4);
    msgs.answer(msg::Answer::Yes);
    click(child<QWidget>(w, "cmdResetAantal"));
    lock.exec("ROLLBACK");
    lock.finish();
    other.close();
  }
  QSqlDatabase::removeDatabase("locker");
  EXPECT_EQ(tracks(), before);
  ASSERT_EQ(msgs.asked().size(), 2u);
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Critical);
  EXPECT_FALSE(msgs.sawText("Tellers zijn gereset"));
}

// The TAG rebuild.

TEST_F(ToolsTest, RebuildGivesCodesInPerformerOrder) {
  // Codes take the performer's first letter with case folded. Anything else, such as a digit, an
  // accent, an apostrophe or no performer, goes under "_". Numbers follow performer order: ABBA
  // TA1 and abba TA2; bee gees TB1 and Björk TB2; then NULL T_1, 't Hof T_2, 1 Giant Leap T_3,
  // Édith Piaf T_4.
  const struct {
    QVariant performer;
    const char* code;
  } tracksIn[] = {{"bee gees", "TB1"},  {"ABBA", "TA1"},      {"Björk", "TB2"}, {"1 Giant Leap", "T_3"},
                  {QVariant(), "T_1"},  {"Édith Piaf", "T_4"}, {"abba", "TA2"},  {"'t Hof", "T_2"}};
  QVector<qint64> ids;
  for (const auto& t : tracksIn) ids << addTrack({{"Artiest", t.performer}, {"TrackID", "OLD"}});
  Database tag = inst.open("tagbase.mdb");
  tag.insert("Tracks", {{"TagAlfa", "Z"}, {"TagNum", 50}});
  SetupWindow* w = open(3);
  msgs.answer(msg::Answer::Yes);
  click(child<QWidget>(w, "cmdTAG"));

  ASSERT_EQ(msgs.texts(), (QStringList{"Bent U zeker dat U de TAG-database opnieuw wenst op te bouwen ?",
                                       "TAG-Base werd opnieuw samengesteld"}));
  EXPECT_EQ(msgs.asked()[0].title, "TAG-database heropbouwen");
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Question);
  EXPECT_EQ(msgs.asked()[1].title, "Mededeling");
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Information);
  Database db = inst.open("quarnel.mdb");
  for (int i = 0; i < ids.size(); ++i)
    EXPECT_EQ(db.scalar("SELECT TrackID FROM Audio WHERE id = ?", {ids[i]}).toString(), tracksIn[i].code)
        << tracksIn[i].performer.toString().toStdString();
  // Exactly one TAG row per track, without gaps per letter.
  EXPECT_EQ(tags(), "_|1\n_|2\n_|3\n_|4\nA|1\nA|2\nB|1\nB|2");
  // The bar counts the eight tracks. The earlier Z|50 tag row is gone from the rebuilt base.
  EXPECT_EQ(child<QProgressBar>(w, "barStat")->value(), 8);
  EXPECT_EQ(child<QProgressBar>(w, "barStat")->maximum(), 8);
}

TEST_F(ToolsTest, RebuildAnsweredNoChangesNothing) {
  addSmallTable();
  const QString tracksBefore = tracks();
  const QString tagsBefore = tags();
  SetupWindow* w = open(3);
  msgs.answer(msg::Answer::No);
  click(child<QWidget>(w, "cmdTAG"));
  EXPECT_EQ(tracks(), tracksBefore);
  EXPECT_EQ(tags(), tagsBefore);
  // After No only the question was shown.
  EXPECT_EQ(msgs.asked().size(), 1u);
}

// Even though the tool says the operation does not go ahead, the tag base ends empty.
TEST_F(ToolsTest, RebuildOnAnEmptyTableEmptiesTheTagBase) {
  inst.open("tagbase.mdb").insert("Tracks", {{"TagAlfa", "Q"}, {"TagNum", 3}});
  SetupWindow* w = open(3);
  msgs.answer(msg::Answer::Yes);
  click(child<QWidget>(w, "cmdTAG"));
  ASSERT_EQ(msgs.asked().size(), 2u);
  EXPECT_EQ(msgs.asked()[1].text, "Trackdatabase is leeg, bewerking gaat niet door");
  EXPECT_EQ(msgs.asked()[1].title, "Mededeling");
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Information);
  EXPECT_EQ(tags(), "");
}

TEST_F(ToolsTest, RebuildWithoutTagBaseSaysSoAndChangesNothing) {
  addSmallTable();
  const QString before = tracks();
  // With the tag file gone, the error names it and no track changes.
  ASSERT_TRUE(QFile::remove(inst.dbFolder() + "/tagbase.mdb"));
  SetupWindow* w = open(3);
  msgs.answer(msg::Answer::Yes);
  click(child<QWidget>(w, "cmdTAG"));
  ASSERT_EQ(msgs.asked().size(), 2u);
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Critical);
  EXPECT_TRUE(msgs.asked()[1].text.contains("tagbase.mdb")) << msgs.asked()[1].text.toStdString();
  EXPECT_FALSE(msgs.sawText("TAG-Base werd opnieuw samengesteld"));
  EXPECT_EQ(tracks(), before);
}

// The wipe empties the tracks but keeps A|1 in the tag base, so new codes continue from existing
// numbers.
TEST_F(ToolsTest, WipeKeepsTheTagNumbersGoing) {
  addSmallTable();
  SetupWindow* w = open(3);
  msgs.answer(msg::Answer::Yes);
  click(child<QWidget>(w, "cmdWis"));
  EXPECT_EQ(inst.open("quarnel.mdb").scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);
  EXPECT_EQ(tags(), "A|1");
}

}  // namespace
