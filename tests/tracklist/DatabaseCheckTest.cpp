// The database check as the user runs it: the options window, the phases the
// ticked boxes run, the marks they leave, the lengths measured from real WAV,
// MP2 and MP3 files, and the list shown again however the check ends.
#include "DatabaseCheckFixture.h"

#include "data/ListQueries.h"
#include "MpegFile.h"
#include "tracklist/DatabaseCheck.h"
#include "tracklist/TrackListModel.h"
#include "WavFile.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using msg::Answer;

const QString kFixtures = QStringLiteral(QUARNEL_FIXTURES "/catalogues");
const QString kChecked = QStringLiteral("Database is gecontroleerd");
const QString kIncomplete =
    QStringLiteral("Er zijn records in de database met ontbrekende gegevens, deze worden nu getoond in de lijst");
const QString kFilesMissing = QStringLiteral("Er zijn tracks gevonden waarvan het geluidsbestand ontbreekt");
const QString kEmpty = QStringLiteral("Er zitten geen tracks in de database");

// The completeness rule, one column at a time.
struct DataCase {
  const char* name;
  const char* column;
  QVariant value;
  bool incomplete;
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

class Completeness : public DatabaseCheck, public ::testing::WithParamInterface<DataCase> {};

TEST_P(Completeness, MarksAndShowsOnlyIncompleteTracks) {
  const DataCase& c = GetParam();
  addComplete("Complete", Row{{"Marker", -1}});  // an earlier mark goes
  Row values;
  values.set(c.column, c.value);
  const qint64 odd = addComplete("Odd", values);
  ASSERT_NE(openList(), nullptr);
  runCheck(true, true, false);

  if (c.incomplete) {
    EXPECT_EQ(markedIds(), QList<qint64>{odd});
    EXPECT_EQ(messages_->texts(), QStringList{kIncomplete});
    EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(messages_->asked()[0].title, "Database controle");
    EXPECT_EQ(list()->model()->rowCount(), 1);
    EXPECT_EQ(list()->currentTrackId(), odd);
    EXPECT_EQ(list()->currentQuery(), listquery::markedQuery());
  } else {
    EXPECT_TRUE(markedIds().isEmpty());
    EXPECT_EQ(messages_->texts(), QStringList{kChecked});  // the files phase ran and found them all
    EXPECT_EQ(list()->model()->rowCount(), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, Completeness,
    ::testing::Values(DataCase{"performer_null", "Artiest", QVariant(), true},
                      DataCase{"performer_empty", "Artiest", "", true},
                      DataCase{"performer_blanks", "Artiest", "  ", false},
                      DataCase{"title_empty", "Titel", "", true},
                      DataCase{"year_null", "Jaartal", QVariant(), true},
                      DataCase{"year_zero", "Jaartal", 0, false},
                      DataCase{"genre_null", "Genre", QVariant(), true},
                      DataCase{"tempo_empty", "Tempo", "", true},
                      DataCase{"language_null", "Taal", QVariant(), true},
                      DataCase{"path_null", "path", QVariant(), true},
                      DataCase{"path_empty", "path", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseCheck, MissingFilesAreShownWithTheTracksMarkedBefore) {
  addComplete("Here");
  addComplete("Gone", Row{{"path", install_->path("nothing.wav")}});
  addComplete("Folder", Row{{"path", install_->programFolder()}});
  addComplete("Chosen", Row{{"Marker", -1}});
  addTrack("Incomplete", "t", "HITS", Row{{"path", QVariant()}});  // no data phase: only its missing file counts
  ASSERT_NE(openList(), nullptr);
  runCheck(false, true, true);

  EXPECT_EQ(messages_->texts(), QStringList{kFilesMissing});
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_EQ(marked(), (QStringList{"Chosen", "Folder", "Gone", "Incomplete"}));
  EXPECT_EQ(artists().size(), 4);
  EXPECT_EQ(list()->currentQuery(), listquery::markedQuery());
  EXPECT_EQ(list()->listQuery(), listquery::baseQuery(0));  // the list query stays
}

// Which phases run, by the boxes ticked, and what the list shows at the end.
struct PhaseCase {
  const char* name;
  bool data, files, lengths;
  QStringList messages;
  QStringList shown;
  bool lengthMeasured;
};

void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class Phases : public DatabaseCheck, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(Phases, RunUpToTheFirstFinding) {
  const PhaseCase& c = GetParam();
  // One incomplete track and one missing file: each phase has something to find.
  addComplete("Complete", Row{{"LengteMin", 9}, {"LengteSec", 9}, {"Marker", -1}});
  addComplete("NoGenre", Row{{"Genre", QVariant()}});
  addComplete("NoFile", Row{{"path", install_->path("gone.wav")}});
  ASSERT_NE(openList(), nullptr);
  runCheck(c.data, c.files, c.lengths);
  EXPECT_EQ(messages_->texts(), c.messages);
  EXPECT_EQ(artists(), c.shown);
  const Row complete = *db_.first(Query{"Audio", "Artiest = ?", {"Complete"}, {}});
  EXPECT_EQ(complete.integer("LengteMin") == 0 && complete.integer("LengteSec") == 1, c.lengthMeasured);
  if (c.messages == QStringList{kChecked}) EXPECT_TRUE(marked().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, Phases,
    ::testing::Values(
        PhaseCase{"none_ticked", false, false, false, {kChecked}, {"Complete", "NoGenre", "NoFile"}, false},
        PhaseCase{"data_finds_first", true, true, true, {kIncomplete}, {"NoGenre"}, false},
        PhaseCase{"files_find_before_lengths", false, true, true, {kFilesMissing}, {"Complete", "NoFile"}, false},
        PhaseCase{"lengths_only", false, false, true, {kChecked}, {"Complete", "NoGenre", "NoFile"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseCheck, OnlyTheDataPhaseFindingNothingLeavesTheEmptyMarkedList) {
  addComplete("A", Row{{"Marker", -1}});
  addComplete("B");
  ASSERT_NE(openList(), nullptr);
  runCheck(true, false, false);
  EXPECT_EQ(messages_->texts(), QStringList{kChecked});
  EXPECT_TRUE(artists().isEmpty());
  EXPECT_EQ(list()->currentQuery(), listquery::markedQuery());
  EXPECT_TRUE(marked().isEmpty());
}

TEST_F(DatabaseCheck, AnEmptyTableSaysSoWhateverIsTicked) {
  ASSERT_NE(openList(), nullptr);
  runCheck(true, true, true);
  EXPECT_EQ(messages_->texts(), QStringList{kEmpty});
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Information);
}

// Lengths measured from real files of each kind, around a whole minute.
struct LengthCase {
  const char* name;
  const char* kind;  // wav, mp2, mp3
  long amount;       // milliseconds for a WAV, frames for MPEG
  qint64 minutes, seconds;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class Lengths : public DatabaseCheck, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(Lengths, AreTheDecodedLengthInWholeMinutesAndSeconds) {
  const LengthCase& c = GetParam();
  const QString kind = QString::fromLatin1(c.kind);
  const QString path = install_->path("sound." + kind);
  if (kind == "wav") ASSERT_TRUE(writeWavMs(path, c.amount));
  if (kind == "mp2") ASSERT_TRUE(writeMpegFrames(kFixtures + "/old-cd/kelvasto/1970/wallstreet.mp2", path, c.amount));
  if (kind == "mp3") ASSERT_TRUE(writeMpegFrames(kFixtures + "/new-cd/pop/sky.mp3", path, c.amount));
  const qint64 id = addComplete("Measured", Row{{"path", path}, {"LengteMin", 7}, {"LengteSec", 7},
                                                {"Aantal_keer_gedraaid", 5}, {"Marker", -1}, {"BPM", 120.5}});
  const QVector<Row> before = db_.rows("SELECT * FROM Audio");
  ASSERT_NE(openList(), nullptr);
  runCheck(false, false, true);

  const Row after = *db_.first(Query{"Audio", "id = ?", {id}, {}});
  EXPECT_EQ(after.integer("LengteMin"), c.minutes);
  EXPECT_EQ(after.integer("LengteSec"), c.seconds);
  // Nothing else changed but the mark, cleared at the end.
  for (const QString& col : before[0].columns()) {
    if (col == "LengteMin" || col == "LengteSec" || col == "Marker") continue;
    EXPECT_EQ(after.value(col), before[0].value(col)) << col.toStdString();
  }
  EXPECT_EQ(after.integer("Marker"), 0);
}

// MP2 at 44.1 kHz and MP3 at 32 kHz decode to 1152 samples a frame.
INSTANTIATE_TEST_SUITE_P(
    Files, Lengths,
    ::testing::Values(LengthCase{"wav_59_9", "wav", 59900, 0, 59}, LengthCase{"wav_60", "wav", 60000, 1, 0},
                      LengthCase{"wav_61_5", "wav", 61500, 1, 1},
                      LengthCase{"mp2_59_9", "mp2", 2293, 0, 59},   // 59.898 s
                      LengthCase{"mp2_60", "mp2", 2297, 1, 0},      // 60.002 s
                      LengthCase{"mp2_61_5", "mp2", 2354, 1, 1},    // 61.492 s
                      LengthCase{"mp3_59_9", "mp3", 1664, 0, 59},   // 59.904 s
                      LengthCase{"mp3_60", "mp3", 1667, 1, 0},      // 60.012 s
                      LengthCase{"mp3_61_5", "mp3", 1709, 1, 1}),   // 61.524 s
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseCheck, FilesThatGiveNoLengthKeepTheStoredOne) {
  const QString text = install_->path("notes.mp3");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("geen geluid, alleen tekst\n");
  f.close();
  const QString cut = install_->path("cut.wav");
  ASSERT_TRUE(writeWavMs(cut, 2000));
  ASSERT_TRUE(QFile::resize(cut, 20));  // cut off inside its header
  addComplete("Text", Row{{"path", text}, {"LengteMin", 3}, {"LengteSec", 3}});
  addComplete("Cut", Row{{"path", cut}, {"LengteMin", 4}, {"LengteSec", 4}});
  addComplete("Null", Row{{"path", QVariant()}, {"LengteMin", 5}, {"LengteSec", 5}});
  addComplete("Folder", Row{{"path", install_->programFolder()}, {"LengteMin", 6}, {"LengteSec", 6}});
  ASSERT_NE(openList(), nullptr);
  runCheck(false, false, true);
  EXPECT_EQ(messages_->texts(), QStringList{kChecked});
  const QMap<QString, qint64> stored{{"Text", 303}, {"Cut", 404}, {"Null", 505}, {"Folder", 606}};
  for (const Row& r : db_.rows("SELECT Artiest, LengteMin, LengteSec FROM Audio"))
    EXPECT_EQ(r.integer("LengteMin") * 100 + r.integer("LengteSec"), stored.value(r.text("Artiest")))
        << r.text("Artiest").toStdString();
}

TEST_F(DatabaseCheck, WhileItRunsTheStartButtonsAreOffAndTheGridHidden) {
  for (int i = 0; i < 50; ++i) addComplete(QStringLiteral("T%1").arg(i));
  ASSERT_NE(openList(), nullptr);
  startCheck(false, true, true);
  QWidget* options = optionsWindow();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(list()->checkRunning());
  EXPECT_FALSE(list()->button(8)->isEnabled());
  EXPECT_FALSE(options->findChild<QPushButton*>("cmdStart")->isEnabled());
  EXPECT_FALSE(list()->grid()->isVisible());
  EXPECT_EQ(list()->findChild<QLabel*>("lblStatus")->text(), "Voorbereiden van de controle van de database");
  ASSERT_TRUE(waitUntil([this] { return !list()->checkRunning(); }));
  EXPECT_TRUE(list()->button(8)->isEnabled());
  EXPECT_TRUE(list()->grid()->isVisible());
}

TEST_F(DatabaseCheck, ClosingTheListDuringTheCheckEndsItAndTheOptionsGo) {
  for (int i = 0; i < 200; ++i) addComplete(QStringLiteral("T%1").arg(i), Row{{"path", QStringLiteral("/nowhere/%1").arg(i)}});
  ASSERT_NE(openList(), nullptr);
  startCheck(false, true, false);
  ASSERT_TRUE(list()->checkRunning());
  clickButton(11);  // "Verlaat dit scherm"
  ASSERT_TRUE(waitUntil([] { return !WindowRegistry::instance().isLoaded("frmLijst"); }));
  ASSERT_TRUE(waitUntil([this] { return optionsWindow() == nullptr; }));
  EXPECT_TRUE(messages_->asked().empty());  // ended, not reported
}

// An error ends the check: the list comes back, and the options stay open
// with the user's ticks, to start again once the cause is gone.
TEST_F(DatabaseCheck, AFailureIsReportedAndTheListComesBackWithTheOptionsOpen) {
  addComplete("A");
  // Another program refuses every change of the marks.
  db_.exec("CREATE TRIGGER held BEFORE UPDATE OF Marker ON Audio BEGIN SELECT RAISE(ABORT, 'held'); END");
  addComplete("B", Row{{"Genre", QVariant()}});
  ASSERT_NE(openList(), nullptr);
  startCheck(true, true, false);
  waitForTheCheck();
  EXPECT_TRUE(list()->grid()->isVisible());
  EXPECT_EQ(list()->findChild<QLabel*>("lblStatus")->text().trimmed(), "");
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Critical);
  EXPECT_EQ(messages_->asked()[0].title, "Quarnel");
  EXPECT_TRUE(list()->button(8)->isEnabled());
  ASSERT_EQ(optionsShown().toStdString(), "open: chkDatabase chkFiles; Start");

  db_.exec("DROP TRIGGER held");
  messages_->clear();
  QTest::mouseClick(optionsWindow()->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
  waitForTheCheck();
  EXPECT_EQ(messages_->texts(), QStringList{kIncomplete});
  EXPECT_EQ(marked(), QStringList{"B"});
  EXPECT_EQ(optionsShown().toStdString(), "closed");
}

// The list closed and deleted from code (as the program's end closes each
// window) while it tells how the check ended: nothing of the list is used
// after its message box, it is not shown again, and the options go with it.
struct EndedCase {
  const char* name;
  bool incomplete;  // a track with a missing column
  bool missingFile;
  bool failure;     // the marks cannot be written
  bool empty;       // no track at all
  bool data, files;  // the boxes ticked
  const char* told;
};
void PrintTo(const EndedCase& c, std::ostream* os) { *os << c.name; }

class ListGoneDuringTheResult : public DatabaseCheck, public ::testing::WithParamInterface<EndedCase> {};

TEST_P(ListGoneDuringTheResult, IsNotTouchedAgain) {
  const EndedCase& c = GetParam();
  if (!c.empty) addComplete("A");
  if (c.incomplete) addComplete("B", Row{{"Genre", QVariant()}});
  if (c.missingFile) addComplete("C", Row{{"path", install_->path("weg.wav")}});
  if (c.failure)
    db_.exec("CREATE TRIGGER held BEFORE UPDATE OF Marker ON Audio BEGIN SELECT RAISE(ABORT, 'held'); END");
  ASSERT_NE(openList(), nullptr);
  const auto optionsAtTheListsEnd = optionsWhenTheListWent();
  QStringList told;
  msg::setTestHandler([&](const msg::Asked& a) {
    // The check's own messages by their text, an error report by its title.
    told << (a.title == "Database controle" ? a.text : QStringLiteral("error [%1]").arg(a.title));
    if (QWidget* gone = WindowRegistry::instance().window("frmLijst")) {
      gone->close();
      delete gone;
    }
    return msg::Reply{Answer::Ok, {}};
  });
  startCheck(c.data, c.files, false);
  ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
  list_ = nullptr;
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(told.join("\n--\n").toStdString(), c.told);  // once, and nothing after it
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmLijst"));
  // The options let go of the list before its deletion ended, while all of it was there.
  EXPECT_EQ(optionsAtTheListsEnd->toStdString(), "closed");
  EXPECT_EQ(optionsWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ListGoneDuringTheResult,
    ::testing::Values(EndedCase{"checked", false, false, false, false, true, true, "Database is gecontroleerd"},
                      EndedCase{"missing_data", true, false, false, false, true, true,
                                "Er zijn records in de database met ontbrekende gegevens, deze worden nu getoond in "
                                "de lijst"},
                      EndedCase{"missing_files", false, true, false, false, false, true,
                                "Er zijn tracks gevonden waarvan het geluidsbestand ontbreekt"},
                      EndedCase{"no_tracks", false, false, false, true, true, false,
                                "Er zitten geen tracks in de database"},
                      EndedCase{"failure", true, false, true, false, true, false, "error [Quarnel]"}),
    [](const ::testing::TestParamInfo<EndedCase>& info) { return std::string(info.param.name); });

// The list deleted from code while the check walks, with no close first (as
// a main window that goes without closing its child windows deletes them):
// the check ends unreported, and the options let go of the list before its
// deletion ended and go with it.
TEST_F(DatabaseCheck, AListDeletedDuringTheCheckTakesItsOptionsWithIt) {
  for (int i = 0; i < 200; ++i)
    addComplete(QStringLiteral("T%1").arg(i), Row{{"path", QStringLiteral("/nowhere/%1").arg(i)}});
  ASSERT_NE(openList(), nullptr);
  const auto optionsAtTheListsEnd = optionsWhenTheListWent();
  startCheck(false, true, false);
  ASSERT_TRUE(list()->checkRunning());
  ASSERT_EQ(optionsShown().toStdString(), "open: chkFiles; no Start");
  delete list();
  list_ = nullptr;
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(optionsAtTheListsEnd->toStdString(), "closed");
  EXPECT_EQ(optionsWindow(), nullptr);
  EXPECT_TRUE(messages_->asked().empty());  // ended, not reported
}

TEST_F(DatabaseCheck, CtrlKInTheListOpensTheOptions) {
  ASSERT_NE(openList(), nullptr);
  list()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list()));
  list()->grid()->setFocus();
  QTest::keyClick(list()->grid(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_NE(optionsWindow(), nullptr);
}

TEST_F(DatabaseCheck, QuitClosesTheOptionsWithoutACheck) {
  addComplete("A", Row{{"Marker", -1}});
  ASSERT_NE(openList(), nullptr);
  clickButton(8);
  ASSERT_NE(optionsWindow(), nullptr);
  QTest::mouseClick(optionsWindow()->findChild<QPushButton*>("cmdQuit"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([this] { return optionsWindow() == nullptr; }));
  EXPECT_EQ(marked(), QStringList{"A"});
  EXPECT_TRUE(messages_->asked().empty());
}

// Another station gives a track another file while the check walks: what the
// check found for the file it looked at is not stored over the new one.
TEST_F(DatabaseCheck, WhatAWalkFoundIsStoredOnlyForThePathItLookedAt) {
  const QString longer = install_->path("langer.wav");
  ASSERT_TRUE(writeWavMs(longer, 5000));
  const qint64 moved = addComplete("Moved", Row{{"LengteMin", 9}, {"LengteSec", 9}});
  const qint64 kept = addComplete("Kept", Row{{"LengteMin", 9}, {"LengteSec", 9}});
  // Right after the walk looked at the first track, the other station stores
  // its new file with that file's length.
  const auto otherStation = [&](qint64 done, qint64) {
    if (done == 1) db_.update("Audio", "id", moved, {{"path", longer}, {"LengteMin", 0}, {"LengteSec", 5}});
    return true;
  };
  dbcheck::measureLengths(db_, otherStation);
  const Row m = *db_.first(Query{"Audio", "id = ?", {moved}, {}});
  EXPECT_EQ(m.integer("LengteMin") * 100 + m.integer("LengteSec"), 5);
  const Row k = *db_.first(Query{"Audio", "id = ?", {kept}, {}});
  EXPECT_EQ(k.integer("LengteMin") * 100 + k.integer("LengteSec"), 1);

  // A missing file that the other station replaces by one that exists is not marked.
  const qint64 repaired = addComplete("Repaired", Row{{"path", install_->path("weg.wav")}, {"Marker", 0}});
  const qint64 missing = addComplete("Missing", Row{{"path", install_->path("ook-weg.wav")}, {"Marker", 0}});
  db_.exec("UPDATE Audio SET Marker = 0");
  dbcheck::markMissingFiles(db_, [&](qint64 done, qint64) {
    if (done == 3) db_.update("Audio", "id", repaired, {{"path", longer}});
    return true;
  });
  EXPECT_EQ(markerOf(repaired), 0);
  EXPECT_EQ(markerOf(missing), -1);
  EXPECT_EQ(markerOf(moved), 0);
}

}  // namespace
