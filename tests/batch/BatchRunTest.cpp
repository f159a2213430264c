// The batch run from Start to its closing message: the selection, the walk,
// the journal rows, the deletion, the count of tracks not changed as asked,
// and what a user may do while it runs.
#include "BatchFixture.h"
#include "batch/PieGauge.h"
#include "data/ListQueries.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "tracklist/ListConnections.h"
#include "data/ListSnapshot.h"
#include "tracklist/TrackListModel.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

const QString kQuestion = "Opgelet ! Deze actie zal alle tracks die in de lijst staan aanpassen, bent U zeker ?";

class BatchRunTest : public BatchFixture {
 protected:
  // Three tracks, shown by performer: Abba (12), Blondie (34, marked), Cher (56, mark empty).
  void threeTracks() {
    abba_ = addTrack("Abba", "Waterloo", "HITS", Row{{"tracknr", 12}, {"Marker", 0}, {"M1", -1}});
    blondie_ = addTrack("Blondie", "Atomic", "NORM", Row{{"tracknr", 34}, {"Marker", -1}});
    cher_ = addTrack("Cher", "Believe", "SAFE", Row{{"tracknr", 56}, {"Marker", QVariant()}});
  }
  qint64 abba_ = 0, blondie_ = 0, cher_ = 0;
};

TEST_F(BatchRunTest, NoToTheQuestionWritesNothing) {
  threeTracks();
  ASSERT_TRUE(openBatch());
  tick("chkMaand");
  messages_->answer(msg::Answer::No);
  clickStart();
  ASSERT_EQ(messages_->texts(), QStringList{kQuestion});
  EXPECT_EQ(messages_->asked()[0].title, "Batchbewerking");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Question);
  EXPECT_EQ(column(abba_, "M1").toInt(), -1);
  EXPECT_EQ(column(blondie_, "Marker").toInt(), -1);
  EXPECT_TRUE(list()->grid()->isVisible());
  EXPECT_TRUE(batch()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(BatchRunTest, AllShownTracksGetTheTemplateAndOneRowEachInListOrder) {
  withJournal();
  threeTracks();
  ASSERT_TRUE(openBatch());
  tick("chkMaand");
  tick("chkFEB");
  tick("chkJaar");
  type("txtJaar", "1984");
  tick("chkMood");
  pick("cobMood", 4);
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(messages_->texts(), (QStringList{kQuestion, "Batchverwerking afgerond"}));
  EXPECT_EQ(messages_->asked()[1].title, "Batchverwerking");
  for (qint64 id : {abba_, blondie_, cher_}) {
    EXPECT_EQ(column(id, "M1").toInt(), 0);
    EXPECT_EQ(column(id, "M2").toInt(), -1);
    EXPECT_EQ(column(id, "Jaartal").toInt(), 1984);
    EXPECT_EQ(column(id, "Jaarcat").toInt(), 80);
    EXPECT_EQ(column(id, "Mood").toInt(), 4);
  }
  EXPECT_EQ(column(blondie_, "Marker").toInt(), 0);  // the mark is cleared
  EXPECT_TRUE(column(cher_, "Marker").isNull());     // an empty mark is not written
  EXPECT_EQ(journalRows(), (QStringList{"2 12", "2 34", "2 56"}));
  const Row first = journal().rows("SELECT * FROM Audio ORDER BY rowid").first();
  EXPECT_EQ(first.text("path"), "-");
  EXPECT_EQ(first.integer("Marker"), 0);
  EXPECT_EQ(first.integer("Jaartal"), 1984);
  EXPECT_EQ(first.text("Titel"), "Waterloo");
  EXPECT_FALSE(control<PieGauge>("barAantal")->isVisible());
  EXPECT_EQ(control<PieGauge>("barAantal")->value(), 0);
  EXPECT_TRUE(list()->grid()->isVisible());
  EXPECT_FALSE(batch()->windowFlags() & Qt::WindowStaysOnTopHint);
  // The template stays for the next run.
  EXPECT_TRUE(control<QCheckBox>("chkMaand")->isChecked());
}

TEST_F(BatchRunTest, ListOrderIsFollowedAfterASort) {
  withJournal();
  threeTracks();
  ASSERT_TRUE(openBatch());
  clickHeader(TrackListModel::ColArtiest);  // descending
  tick("chkUren");
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(journalRows(), (QStringList{"2 56", "2 34", "2 12"}));
}

TEST_F(BatchRunTest, MarkedTracksOnlyWithoutAQuestion) {
  withJournal();
  threeTracks();
  const qint64 marked = addTrack("Dido", "Thank You", "HITS", Row{{"tracknr", 78}, {"Marker", -1}});
  ASSERT_TRUE(openBatch());
  chooseMarked();
  tick("chkCat");
  pick("cobType", 1);
  clickStart();
  EXPECT_EQ(messages_->texts(), QStringList{"Batchverwerking afgerond"});
  EXPECT_EQ(column(blondie_, "Type").toString(), "NORM");
  EXPECT_EQ(column(marked, "Type").toString(), "NORM");
  EXPECT_EQ(column(abba_, "Type").toString(), "HITS");
  EXPECT_EQ(journalRows(), (QStringList{"2 34", "2 78"}));
  // The list keeps the marked query, which now finds nothing.
  EXPECT_EQ(list()->currentQuery().where, listquery::markedQuery().where);
  EXPECT_EQ(list()->model()->rowCount(), 0);
}

TEST_F(BatchRunTest, NothingToWalk) {
  ASSERT_TRUE(openBatch());
  chooseMarked();
  clickStart();
  EXPECT_EQ(messages_->texts(), QStringList{"Geen tracks geselecteerd !"});
  EXPECT_EQ(messages_->asked()[0].title, "Mededeling");
  messages_->clear();
  QTest::mouseClick(control<QRadioButton>("OptAll"), Qt::LeftButton, {}, QPoint(8, 8));
  messages_->answer(msg::Answer::Yes);
  clickStart();  // an empty list: first the question
  EXPECT_EQ(messages_->texts(), (QStringList{kQuestion, "Geen tracks geselecteerd !"}));
  EXPECT_TRUE(list()->grid()->isVisible());
}

TEST_F(BatchRunTest, NothingTickedOnlyClearsTheMarks) {
  withJournal();
  threeTracks();
  ASSERT_TRUE(openBatch());
  tick("chkDrive");  // the drive section alone is no change for the journal
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(column(blondie_, "Marker").toInt(), 0);
  EXPECT_TRUE(journalRows().isEmpty());
}

TEST_F(BatchRunTest, DeletesTracksInARowWithTheirFilesAndRows) {
  withJournal();
  QVector<qint64> ids;
  QStringList files;
  for (int i = 0; i < 5; ++i) {
    files << file(QStringLiteral("t%1.wav").arg(i));
    writeFile(files.last());
    ids << addTrack(QStringLiteral("Artist %1").arg(i), "Song", "HITS",
                    Row{{"tracknr", 100 + i}, {"path", files.last()}, {"Marker", i == 4 ? 0 : -1}});
  }
  ASSERT_TRUE(openBatch());
  chooseMarked();
  tick("chkJaar");  // the rows carry the year written before the delete
  type("txtJaar", "1977");
  tick("chkDeleteTracks");
  tick("chkDeleteFiles");
  clickStart();
  EXPECT_EQ(messages_->texts(), QStringList{"Batchverwerking afgerond"});
  EXPECT_EQ(tracksLeft(), 1);
  EXPECT_EQ(journalRows(), (QStringList{"4 100", "4 101", "4 102", "4 103"}));
  EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio WHERE Jaartal = 1977 AND path = '-'").toInt(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(QFileInfo::exists(files[i])) << i;
  EXPECT_TRUE(QFileInfo::exists(files[4]));
}

TEST_F(BatchRunTest, DeleteFilesAloneDeletesNothing) {
  threeTracks();
  const QString f = file("keep.wav");
  writeFile(f);
  db_.exec("UPDATE Audio SET path = ?", {f});
  ASSERT_TRUE(openBatch());
  tick("chkDeleteFiles");
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(tracksLeft(), 3);
  EXPECT_TRUE(QFileInfo::exists(f));
}

TEST_F(BatchRunTest, ARefusedDeleteKeepsTheTrackAsAChangedOne) {
  withJournal();
  threeTracks();
  db_.exec("CREATE TRIGGER keep_blondie BEFORE DELETE ON Audio WHEN old.Artiest = 'Blondie' "
           "BEGIN SELECT RAISE(ABORT, 'kept'); END");
  ASSERT_TRUE(openBatch());
  tick("chkUren");
  type("txtUren", "6");
  tick("chkDeleteTracks");
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(tracksLeft(), 1);
  EXPECT_EQ(column(blondie_, "Uren").toInt(), 6);
  EXPECT_EQ(column(blondie_, "Marker").toInt(), 0);
  EXPECT_EQ(journalRows(), (QStringList{"4 12", "2 34", "4 56"}));
  // Every row of the run is delivered: nothing is left for the next start.
  EXPECT_EQ(db_.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(schema::kOutboxTable)).toInt(), 0);
  EXPECT_EQ(messages_->texts(),
            (QStringList{kQuestion, "Batchverwerking afgerond", "Aantal tracks dat niet aangepast kon worden : 1"}));
  EXPECT_EQ(messages_->asked()[2].icon, msg::Icon::Exclamation);
  EXPECT_EQ(messages_->asked()[2].title, "Batchverwerking");
}

// A failure that makes the database give up the whole transaction leaves no
// track of the batch half-changed and no journal row of it.
TEST_F(BatchRunTest, ABatchTheDatabaseGivesUpIsStoredNowhere) {
  withJournal();
  threeTracks();
  db_.exec("CREATE TRIGGER give_up BEFORE UPDATE OF Uren ON Audio WHEN old.Artiest = 'Cher' "
           "BEGIN SELECT RAISE(ROLLBACK, 'given up'); END");
  ASSERT_TRUE(openBatch());
  tick("chkUren");
  type("txtUren", "7");
  messages_->answer(msg::Answer::Yes);
  clickStart();
  for (qint64 id : {abba_, blondie_, cher_}) EXPECT_EQ(column(id, "Uren").toInt(), 0) << id;
  EXPECT_EQ(column(blondie_, "Marker").toInt(), -1);
  EXPECT_TRUE(journalRows().isEmpty());
  EXPECT_EQ(messages_->texts().last(), "Aantal tracks dat niet aangepast kon worden : 3");
}

// The tracks of a batch are written together; a store the database refuses
// for one of them leaves only that one as it was, and counts only it.
TEST_F(BatchRunTest, ARefusedStoreKeepsOnlyItsTrackAsItWas) {
  withJournal();
  threeTracks();
  db_.exec("CREATE TRIGGER refuse_blondie BEFORE UPDATE OF Uren ON Audio WHEN old.Artiest = 'Blondie' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ASSERT_TRUE(openBatch());
  tick("chkUren");
  type("txtUren", "9");
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(column(abba_, "Uren").toInt(), 9);
  EXPECT_EQ(column(blondie_, "Uren").toInt(), 0);
  EXPECT_EQ(column(cher_, "Uren").toInt(), 9);
  EXPECT_EQ(column(blondie_, "Marker").toInt(), 0);
  EXPECT_EQ(journalRows(), (QStringList{"2 12", "2 34", "2 56"}));
  EXPECT_EQ(messages_->texts(),
            (QStringList{kQuestion, "Batchverwerking afgerond", "Aantal tracks dat niet aangepast kon worden : 1"}));
}

// A value changed while the run goes holds from the next track on; the
// tracks before it keep the value they were walked with.
TEST_F(BatchRunTest, AValueChangedDuringTheRunHoldsFromTheNextTrack) {
  withJournal();
  threeTracks();
  ASSERT_TRUE(openBatch());
  tick("chkUren");
  type("txtUren", "6");
  messages_->answer(msg::Answer::Yes);
  int turns = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++turns == 1) type("txtUren", "8");
  });
  timer.start(0);
  clickStart();
  timer.stop();
  EXPECT_EQ(column(abba_, "Uren").toInt(), 6);
  EXPECT_EQ(column(blondie_, "Uren").toInt(), 8);
  EXPECT_EQ(column(cher_, "Uren").toInt(), 8);
  EXPECT_EQ(journal().scalar("SELECT group_concat(Uren, ' ') FROM (SELECT Uren FROM Audio ORDER BY rowid)").toString(),
            "6 8 8");
}

TEST_F(BatchRunTest, CountsTracksNotChangedAsAsked) {
  withJournal();
  const QString gone = file("gone.wav");     // already gone: not counted
  const QString folder = file("folder.wav");  // there, but no file: counted
  QDir().mkpath(folder);
  addTrack("A", "1", "HITS", Row{{"tracknr", 1}, {"path", gone}, {"Marker", -1}});
  addTrack("B", "2", "HITS", Row{{"tracknr", 2}, {"path", folder}, {"Marker", -1}});
  addTrack("C", "3", "HITS", Row{{"tracknr", 3}, {"Marker", -1}});
  ASSERT_TRUE(openBatch());
  chooseMarked();
  tick("chkDeleteTracks");
  tick("chkDeleteFiles");
  clickStart();
  EXPECT_EQ(tracksLeft(), 0);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(messages_->texts(), (QStringList{"Batchverwerking afgerond", "Aantal tracks dat niet aangepast kon worden : 1"}));
}

TEST_F(BatchRunTest, PastedTextInANumberBoxWritesNothingButCounts) {
  withJournal();
  threeTracks();
  ASSERT_TRUE(openBatch());
  tick("chkIntro");
  control<QLineEdit>("txtIntro")->setText("12a");  // as a paste leaves it
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(column(abba_, "Intro").toInt(), 0);
  EXPECT_EQ(journalRows().size(), 3);  // the ticked section still counts as a change
  EXPECT_EQ(messages_->texts().last(), "Aantal tracks dat niet aangepast kon worden : 3");
}

TEST_F(BatchRunTest, DriveSectionMovesPathsOntoTheChosenVolume) {
  const QString a = file("volA"), b = file("volB");
  QDir().mkpath(a);
  QDir().mkpath(b);
  qputenv("QUARNEL_VOLUMES", (a + ":" + b).toUtf8());
  const qint64 on = addTrack("A", "1", "HITS", Row{{"path", a + "/1970/x.mp3"}});
  const qint64 off = addTrack("B", "2", "HITS", Row{{"path", "/elsewhere/y.mp3"}});
  const qint64 none = addTrack("C", "3", "HITS", Row{{"path", ""}});
  ASSERT_TRUE(openBatch());
  tick("chkDrive");
  auto* drive = control<QComboBox>("Drive1");
  drive->setFocus();
  QTest::keyClick(drive, Qt::Key_End);  // the last drive: volB
  messages_->answer(msg::Answer::Yes);
  clickStart();
  qunsetenv("QUARNEL_VOLUMES");
  EXPECT_EQ(column(on, "path").toString(), b + "/1970/x.mp3");
  EXPECT_EQ(column(off, "path").toString(), "/elsewhere/y.mp3");
  EXPECT_EQ(column(none, "path").toString(), "");
  EXPECT_EQ(messages_->texts().last(), "Aantal tracks dat niet aangepast kon worden : 1");
}

// While the run yields: a second Start does nothing, the list can close, and
// Stop ends the run after the track at hand and closes the window.
TEST_F(BatchRunTest, GuardsWhileTheRunYields) {
  withJournal();
  for (int i = 0; i < 6; ++i) addTrack(QStringLiteral("Artist %1").arg(i), "Song", "HITS", Row{{"tracknr", i + 1}});
  ASSERT_TRUE(openBatch());
  tick("chkUren");
  messages_->answer(msg::Answer::Yes);
  int turns = 0;
  QPointer<BatchWindow> window(batch());
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++turns;
    if (turns == 1) {
      clickStart();  // nothing: a run is going
      WindowRegistry::instance().close("frmLijst");
    }
    if (turns == 2) clickStop();
  });
  timer.start(0);
  clickStart();
  timer.stop();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(messages_->texts(), QStringList{kQuestion});  // no closing message after Stop
  EXPECT_EQ(journalRows().size(), 2);
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmLijst"));
}

// A journal that refuses the run's rows: the tracks are changed, the run ends
// as always and then says once what it holds back and why; the rows wait in
// the outbox for a later delivery or the next start.
TEST_F(BatchRunTest, RowsTheJournalRefusesAreToldAtTheEnd) {
  withJournal();
  threeTracks();
  journal().exec("CREATE TRIGGER refuse BEFORE INSERT ON Audio BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
  ASSERT_TRUE(openBatch());
  tick("chkJaar");
  type("txtJaar", "1984");
  messages_->answer(msg::Answer::Yes);
  clickStart();
  const QStringList texts = messages_->texts();
  ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
  EXPECT_EQ(texts[1], "Batchverwerking afgerond");
  EXPECT_TRUE(texts[2].startsWith("3 journaalrijen worden vastgehouden; het programma probeert ze opnieuw af te "
                                  "leveren bij elke volgende wijziging met een journaalrij of exportregel en bij elke "
                                  "start:\n"))
      << texts[2].toStdString();
  EXPECT_TRUE(texts[2].contains("geweigerd")) << texts[2].toStdString();
  EXPECT_EQ(messages_->asked()[2].icon, msg::Icon::Critical);
  for (qint64 id : {abba_, blondie_, cher_}) EXPECT_EQ(column(id, "Jaartal").toInt(), 1984);
  EXPECT_TRUE(journalRows().isEmpty());
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 3);
}

// A sync folder the program cannot write: the batch window opens and its
// run changes the tracks, then says what it holds back and why (the
// folder); the rows reach the journal at the next start, once the folder
// can be written.
TEST_F(BatchRunTest, ASyncFolderThatCannotBeWrittenGetsTheRunsRowsAtTheNextStart) {
  withJournal();
  threeTracks();
  const QString folder = install_->path("sync/data");
  handToUnprivilegedUser(install_->programFolder());
  setFolderWritable(folder, false);
  const QString answer = asUnprivilegedUserHere([&] {
    if (!openList()) return QStringLiteral("the list did not open");
    if (!openBatch()) return QStringLiteral("the batch window did not open");
    QStringList said{batch()->syncOpen() ? QStringLiteral("journal kept") : QStringLiteral("no journal")};
    tick("chkJaar");
    type("txtJaar", "1984");
    messages_->answer(msg::Answer::Yes);
    clickStart();
    return (said + messages_->texts()).join(QStringLiteral("\n--\n"));
  });
  setFolderWritable(folder, true);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();

  const QStringList said{"journal kept", kQuestion, "Batchverwerking afgerond",
                         QStringLiteral("3 journaalrijen worden vastgehouden; het programma probeert ze opnieuw af "
                                        "te leveren bij elke volgende wijziging met een journaalrij of exportregel en "
                                        "bij elke start:\nHet synchronisatiejournaal %1 kan de journaalrijen niet "
                                        "opnemen: In de map %2 kan niet geschreven worden: de database quarsync.mdb "
                                        "heeft daar schrijfrechten nodig en kan niet geopend worden.")
                             .arg(journalPath(), folder)};
  EXPECT_EQ(answer.toStdString(), said.join(QStringLiteral("\n--\n")).toStdString());
  for (qint64 id : {abba_, blondie_, cher_}) EXPECT_EQ(column(id, "Jaartal").toInt(), 1984);
  EXPECT_TRUE(journalRows().isEmpty());

  EXPECT_EQ(outbox::completeAtStart(settings()), 3);
  EXPECT_EQ(journalRows(), (QStringList{"2 12", "2 34", "2 56"}));
}

// Where the list lost the ids of its rows (its reader had ended when the
// list was refreshed, so that nothing read them), the run says so and walks
// nothing: never the rows as they stand now.
TEST_F(BatchRunTest, WhereTheListLostTheIdsOfItsRowsTheRunSaysSoAndWalksNothing) {
  threeTracks();
  ASSERT_TRUE(openBatch());
  tick("chkJaar");
  type("txtJaar", "1984");
  listconnections::snapshot(schema::DbFile::Tracks)->stop();
  clickHeader(TrackListModel::ColTitel);  // a refresh that no reader holds
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(messages_->texts(),
            (QStringList{kQuestion, "De tracks die de lijst toont, konden niet gelezen worden. Vernieuw de lijst "
                                    "(bijvoorbeeld door het type opnieuw te kiezen) en probeer opnieuw."}));
  for (qint64 id : {abba_, blondie_, cher_}) EXPECT_NE(column(id, "Jaartal").toInt(), 1984) << id;
  EXPECT_TRUE(list()->grid()->isVisible());
}

// A quick search that the database refuses (its count fails: a pattern
// longer than SQLite allows) right after a refresh leaves the rows shown,
// and the read of their ids, as they were: the run walks those, not a track
// another station added since.
TEST_F(BatchRunTest, ARefusedSearchRightAfterARefreshLeavesTheRowsTheRefreshFound) {
  const qint64 abba = addTrack("Abba", "Waterloo", "HITS", Row{{"Jaartal", 1974}});
  const qint64 cher = addTrack("Cher", "Believe", "HITS", Row{{"Jaartal", 1998}});
  ASSERT_TRUE(openBatch());
  tick("chkJaar");
  type("txtJaar", "1984");
  clickHeader(TrackListModel::ColTitel);
  // Pasted: every row is looked at, since the pattern starts with a wildcard.
  list()->findChild<QLineEdit*>("txtFast")->setText("*" + QString(30000, QChar(0x00E9)));
  ASSERT_EQ(messages_->texts().size(), 1) << "the refused search says why";
  ASSERT_EQ(artists(), (QStringList{"Abba", "Cher"}));  // by title, descending
  const qint64 bowie = install_->open("quarnel.mdb")
                           .insert("Audio", Row{{"Artiest", "Bowie"}, {"Titel", "Heroes"}, {"Type", "HITS"},
                                                {"Jaartal", 1977}});
  messages_->clear();
  messages_->answer(msg::Answer::Yes);
  clickStart();
  EXPECT_EQ(messages_->texts(), (QStringList{kQuestion, "Batchverwerking afgerond"}));
  EXPECT_EQ(column(abba, "Jaartal").toInt(), 1984);
  EXPECT_EQ(column(cher, "Jaartal").toInt(), 1984);
  EXPECT_EQ(column(bowie, "Jaartal").toInt(), 1977);
}

// What another station does to the tracks between the list's refresh and
// the run. The run walks the rows the list holds, in the order the refresh
// gave them, each read as it stands at its turn.
enum class Elsewhere { AddsAMatchingTrack, DeletesAShownTrack, RenamesAShownTrack };

struct HeldRowsCase {
  const char* name;
  Elsewhere elsewhere;
  bool deleteTracks;           // "Tracks Deleten" ticked instead of the year
  bool networkFolder = false;  // the files with a rollback journal, as on a network folder
};

void PrintTo(const HeldRowsCase& c, std::ostream* os) { *os << c.name; }

class HeldRows : public BatchFixture, public ::testing::WithParamInterface<HeldRowsCase> {
 protected:
  void SetUp() override {
    if (GetParam().networkFolder) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    BatchFixture::SetUp();
  }
  void TearDown() override {
    BatchFixture::TearDown();
    filesystem::setNetworkProbeForTests(nullptr);
  }
};

TEST_P(HeldRows, TheRunWalksTheRowsTheListHolds) {
  const HeldRowsCase c = GetParam();
  withJournal();
  const qint64 abba = addTrack("Abba", "Waterloo", "HITS", Row{{"tracknr", 12}, {"Jaartal", 1974}});
  const qint64 cher = addTrack("Cher", "Believe", "HITS", Row{{"tracknr", 56}, {"Jaartal", 1998}});
  qint64 bowie = 0;
  if (c.elsewhere == Elsewhere::DeletesAShownTrack)
    bowie = addTrack("Bowie", "Heroes", "HITS", Row{{"tracknr", 34}, {"Jaartal", 1977}});
  ASSERT_TRUE(openBatch());
  ASSERT_EQ(artists().size(), bowie ? 3 : 2);
  if (c.networkFolder) ASSERT_EQ(db_.scalar("PRAGMA journal_mode").toString().toLower(), "delete");

  // Another station, on a connection of its own.
  const Database other = install_->open("quarnel.mdb");
  switch (c.elsewhere) {
    case Elsewhere::AddsAMatchingTrack:  // sorted between the two shown ones
      bowie = other.insert("Audio", Row{{"Artiest", "Bowie"}, {"Titel", "Heroes"}, {"Type", "HITS"},
                                        {"tracknr", 34}, {"Jaartal", 1977}});
      break;
    case Elsewhere::DeletesAShownTrack: other.remove("Audio", "id", bowie); break;
    case Elsewhere::RenamesAShownTrack:  // would now sort after Cher
      other.update("Audio", "id", abba, Row{{"Artiest", "Zappa"}});
      break;
  }

  if (c.deleteTracks) {
    tick("chkDeleteTracks");
  } else {
    tick("chkJaar");
    type("txtJaar", "1984");
  }
  messages_->answer(msg::Answer::Yes);
  clickStart();

  // The two tracks the list showed, in the list's order, and nothing else.
  const QString action = c.deleteTracks ? "4" : "2";
  EXPECT_EQ(journalRows(), (QStringList{action + " 12", action + " 56"}));
  EXPECT_EQ(messages_->texts(), (QStringList{kQuestion, "Batchverwerking afgerond"}));
  for (qint64 id : {abba, cher}) {
    if (c.deleteTracks) EXPECT_TRUE(column(id, "Jaartal").isNull()) << "still there: " << id;
    else EXPECT_EQ(column(id, "Jaartal").toInt(), 1984) << id;
  }
  if (c.elsewhere == Elsewhere::AddsAMatchingTrack) EXPECT_EQ(column(bowie, "Jaartal").toInt(), 1977);
  if (c.elsewhere == Elsewhere::DeletesAShownTrack) EXPECT_EQ(tracksLeft(), c.deleteTracks ? 0 : 2);
  // Each row copies its track as it stood at its turn.
  if (c.elsewhere == Elsewhere::RenamesAShownTrack)
    EXPECT_EQ(journal().scalar("SELECT Artiest FROM Audio WHERE tracknr = 12").toString(), "Zappa");
}

INSTANTIATE_TEST_SUITE_P(
    Batch, HeldRows,
    ::testing::Values(HeldRowsCase{"TrackAddedElsewhereIsLeftAlone", Elsewhere::AddsAMatchingTrack, false},
                      HeldRowsCase{"TrackAddedElsewhereIsNotDeleted", Elsewhere::AddsAMatchingTrack, true},
                      HeldRowsCase{"TrackDeletedElsewhereIsPassedOver", Elsewhere::DeletesAShownTrack, false},
                      HeldRowsCase{"TrackDeletedElsewhereIsNotCountedWhenDeleting", Elsewhere::DeletesAShownTrack, true},
                      HeldRowsCase{"TrackRenamedElsewhereKeepsItsPlace", Elsewhere::RenamesAShownTrack, false},
                      HeldRowsCase{"TrackRenamedElsewhereIsDeletedInItsPlace", Elsewhere::RenamesAShownTrack, true},
                      HeldRowsCase{"TrackAddedElsewhereIsLeftAloneOnANetworkFolder", Elsewhere::AddsAMatchingTrack,
                                   false, true},
                      HeldRowsCase{"TrackRenamedElsewhereIsDeletedInItsPlaceOnANetworkFolder",
                                   Elsewhere::RenamesAShownTrack, true, true}),
    [](const ::testing::TestParamInfo<HeldRowsCase>& info) { return std::string(info.param.name); });

}  // namespace
