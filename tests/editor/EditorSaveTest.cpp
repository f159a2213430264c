// Saving a track from the editor: the checks, the track row, the TAG code, the
// track number, the export line and the journal row.
#include "EditorTestSupport.h"
#include "CaseNames.h"

#include "data/SyncJournal.h"

#include "data/Schema.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include "tracklist/TrackListWindow.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

namespace {

using EditorSave = EditorTest;

// A new track with only the required fields filled: the save must ask nothing, and every column
// the editor does not fill takes its design value. The 65500 ms file measures 1:05.5 and is stored
// as 1 minute and 5 seconds, so the half second is dropped.
TEST_F(EditorSave, ANewTrackWithTheFewestFieldsStoresTheDesignValues) {
  ScriptedMessages msgs;
  openNew();
  const QString path = fillMinimal("abba", "waterloo", "1974", 65500);
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();

  // Asserted rather than expected, so that first() is never taken from an empty list.
  ASSERT_EQ(tracks().size(), 1);
  const Row t = tracks().first();
  EXPECT_EQ(t.text("Type"), "HITS");
  EXPECT_EQ(t.text("Artiest"), "ABBA");
  EXPECT_EQ(t.text("Titel"), "WATERLOO");
  EXPECT_EQ(t.integer("Jaartal"), 1974);
  // 1974 falls in category 70, as 1960 gives 60 in the year cases below.
  EXPECT_EQ(t.integer("Jaarcat"), 70);
  EXPECT_EQ(t.text("Taal"), "Engels");
  EXPECT_EQ(t.text("Genre"), "Pop");
  EXPECT_EQ(t.text("Tempo"), "Midden");
  EXPECT_EQ(t.text("path"), path);
  EXPECT_EQ(t.integer("LengteMin"), 1);  // measured from the file typed by hand
  EXPECT_EQ(t.integer("LengteSec"), 5);
  EXPECT_EQ(t.integer("tracknr"), 1);
  EXPECT_EQ(t.text("TrackID"), "TA1");
  // -1 is the ticked value in these flag columns and 0 the unticked one, as the checkbox test
  // further down shows with AfterPromo and Nonstop.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(t.integer(QStringLiteral("M%1").arg(m)), -1);
  for (const char* c : {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "VM", "NM", "AV", "NA"}) EXPECT_EQ(t.integer(c), -1) << c;
  for (const char* c : {"Nonstop", "Live", "Opener", "AfterPromo", "WEBrequestable"}) EXPECT_EQ(t.integer(c), 0) << c;
  EXPECT_EQ(t.integer("Uren"), 72);
  EXPECT_EQ(t.text("WEBmaxReq"), "0");
  EXPECT_EQ(t.integer("Stem"), 0);
  // The cue-point columns start at 0 on a new track, as their boxes are left untouched.
  for (const char* c : {"Intro", "Cue", "Outtro", "OuttroMix", "StartPos", "StartRef", "StopRef"}) EXPECT_EQ(t.integer(c), 0) << c;
  EXPECT_EQ(t.number("BPM"), 0.0);
  EXPECT_EQ(t.integer("Score"), 0);
  EXPECT_EQ(t.integer("Mood"), -1);
  EXPECT_EQ(t.integer("hoedanigheidSABUMA"), -1);
  EXPECT_EQ(t.integer("Fade"), 0);  // no fade-out type chosen
  EXPECT_EQ(t.text("CategorieMuziekSABUMA"), "M");
  // Text boxes left empty on a new track are stored as "-" here, while the columns checked next
  // stay null.
  for (const char* c : {"Comment", "Componist", "LabelSABUMA", "CatNummerSABUMA", "TrackNrSABUMA"}) EXPECT_EQ(t.text(c), "-") << c;
  EXPECT_EQ(t.text("TitelSABUMA"), "waterloo");  // the title box copies into it as typed
  for (const char* c : {"ISRC-SABUMA", "Artiest2", "RDS-Text", "WEB-Text", "import", "Laatst_gedraaid"}) EXPECT_TRUE(t.isNull(c)) << c;

  // The window stays on the stored track: the score list shows "0", the TAG code its box.
  EXPECT_EQ(control<QComboBox>("cobScore")->currentText(), "0");
  // After the save the editor switches from a new track to the stored one, so a later save updates
  // this row instead of adding another.
  EXPECT_EQ(control<QLineEdit>("txtTrackID")->text(), "TA1");
  EXPECT_FALSE(editor()->isNewTrack());
  EXPECT_EQ(editor()->shownTrackId(), t.integer("id"));
  EXPECT_EQ(tagRows(), 1);
}

// One year typed into a new track, with the Jaarcat it must store and the journal row must carry.
struct YearCase {
  const char* year;
  QVariant category;  // Null: the table's default for a new row
};
// Gives gtest a readable text for the case in failure output.
void PrintTo(const YearCase& c, std::ostream* os) {
  *os << "year " << c.year << (c.category.isNull() ? " no category" : " category " + c.category.toString().toStdString());
}
class EditorSaveYear : public EditorTest, public ::testing::WithParamInterface<YearCase> {};

// The bounds are the rule's own (TrackRules): the save stores its category, and
// none in the track or its journal row where the rule gives none.

TEST_P(EditorSaveYear, GivesTheYearCategoryUpTo2029) {
  // Only the year differs between the cases; fillMinimal fills the remaining required fields.
  ScriptedMessages msgs;
  openNew();
  fillMinimal("cher", "believe", GetParam().year);
  save();
  ASSERT_EQ(tracks().size(), 1);
  const Row t = tracks().first();
  EXPECT_EQ(t.value("Jaarcat").isNull(), GetParam().category.isNull());
  if (!GetParam().category.isNull()) EXPECT_EQ(t.integer("Jaarcat"), GetParam().category.toInt());
  // The journal row carries a null category exactly when the track row has none.
  EXPECT_EQ(journal().value(0).value("jaarcat").isNull(), GetParam().category.isNull());
}

// 1960 stores category 60; 2030 is past the last year the rule gives a category for, so the column
// stays null.
INSTANTIATE_TEST_SUITE_P(Bounds, EditorSaveYear,
                         ::testing::Values(YearCase{"1960", 60}, YearCase{"2030", QVariant()}),
                         ReadableName());

// Saving a changed title must update only the title, so counters the playout program writes
// meanwhile survive the save.
TEST_F(EditorSave, AChangedTrackWritesOnlyItsChangedColumnsAndKeepsThePlayCounters) {
  Row stored = sampleTrack();
  stored.set("path", wav("waterloo.wav", 100000));
  const qint64 id = insertTrack(stored);
  // A log of the columns an update names.
  tracksDb.exec("CREATE TABLE written (col TEXT)");
  // An SQLite UPDATE OF trigger fires when the column is named in the SET list, even with an
  // unchanged value, so the log records every column the editor's update names.
  for (const char* c : {"Titel", "Genre", "Aantal_keer_gedraaid", "Laatst_gedraaid", "tracknr", "Marker", "Type"})
    tracksDb.exec(QStringLiteral("CREATE TRIGGER w_%1 AFTER UPDATE OF [%1] ON Audio BEGIN INSERT INTO written VALUES ('%1'); END")
                      .arg(c));
  ScriptedMessages msgs;
  openOn(id);
  // The playout program plays the track while the editor shows it.
  tracksDb.exec("UPDATE Audio SET Aantal_keer_gedraaid = 13, Laatst_gedraaid = '2024-06-01T10:00:00' WHERE id = ?", {id});
  // Empties the log of the test's own update, so only the editor's save is counted.
  tracksDb.exec("DELETE FROM written");
  type("txtTitel", "Waterloo (live)");
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();

  const Row t = track(id);
  EXPECT_EQ(t.text("Titel"), "WATERLOO (LIVE)");
  EXPECT_EQ(t.integer("Aantal_keer_gedraaid"), 13);
  EXPECT_EQ(t.text("Laatst_gedraaid"), "2024-06-01T10:00:00");
  EXPECT_EQ(t.integer("tracknr"), 57);
  EXPECT_EQ(t.integer("Marker"), -1);
  EXPECT_EQ(t.text("TrackID"), "TA7");
  EXPECT_EQ(t.text("Componist"), "Andersson");
  EXPECT_EQ(t.text("ISRC-SABUMA"), "SEAYD7401010");
  EXPECT_EQ(t.integer("Fade"), 2);
  EXPECT_EQ(t.integer("Stem"), 2);
  EXPECT_EQ(t.text("Original"), "orig");
  QStringList written;
  for (const Row& r : tracksDb.rows("SELECT col FROM written")) written << r.text("col");
  // Only Titel is named, although the editor also shows tracknr, Type and the counters.
  EXPECT_EQ(written, QStringList{"Titel"});
  // A stored track keeps its code TA7 and takes no new row from the TAG database.
  EXPECT_EQ(tagRows(), 0);
  EXPECT_TRUE(exportLines().isEmpty());  // only a new track gets an export line
  ASSERT_EQ(journal().size(), 1);
  // Action 2 is the code of an edit that keeps the shown path; the next test shows 3 for a changed
  // one.
  EXPECT_EQ(journal()[0].integer("Action"), 2);
}

// The first save gives the journal row checked field by field below; the later saves vary the path
// to show which action code each save writes.
TEST_F(EditorSave, TheJournalRowCarriesTheActionCodeAndTheTracksColumns) {
  Row stored = sampleTrack();
  const QString first = wav("een.wav", 90000);
  stored.set("path", first);
  stored.set("TitelSABUMA", "");
  stored.set("DeelSABUMA", "deel 1");
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  // The journal row still carries SEAYD7401010 after this box is emptied.
  clear("txtISRCbuma");         // an emptied rights-society box keeps the stored text
  // The track stores the trimmed "TA7", while the journal row keeps the text as typed, "TA7 ".
  type("txtTrackID", "TA7 ");   // a blank after the code
  save();
  const QString second = wav("twee.wav", 61000);
  type("txtPath", second);
  save();
  // The shown path does not move to the saved one, so this save also compares twice.wav with
  // een.wav and journals 3 again.
  save();  // still a changed path: the comparison is with the path as shown
  // Only the letter case of the path differs from the shown one: a changed path.
  const QString upper = first.left(first.size() - 3) + "WAV";
  // The upper-case copy gives the file check an existing file; the path comparison is
  // case-sensitive, so this path counts as changed.
  QFile::copy(first, upper);
  type("txtPath", upper);
  save();
  type("txtPath", first);
  save();  // back to the path as shown
  QList<qint64> actions;
  for (const Row& j : journal()) actions << j.integer("Action");
  // Trace: the first save 2, then twee.wav twice 3 and 3, the upper-case name 3, and back to
  // een.wav 2.
  EXPECT_EQ(actions, (QList<qint64>{2, 3, 3, 3, 2})) << msgs.texts().join("|").toStdString();

  const Row j = journal()[0];
  EXPECT_EQ(j.text("trackid"), "TA7 ");
  EXPECT_EQ(track(id).text("TrackID"), "TA7");
  EXPECT_EQ(j.integer("tracknr"), 57);
  EXPECT_EQ(j.text("Artiest"), "ABBA");
  EXPECT_EQ(j.text("titel"), "WATERLOO");
  EXPECT_EQ(j.text("type"), "HITS");
  EXPECT_EQ(j.integer("jaarcat"), 70);
  EXPECT_EQ(j.integer("mood"), 4);
  EXPECT_EQ(j.integer("score"), 7);
  EXPECT_EQ(j.integer("Stem"), 2);
  EXPECT_EQ(j.integer("fade"), 2);
  EXPECT_EQ(j.text("path"), first);
  EXPECT_EQ(j.integer("lengtemin"), 1);
  // The 90000 ms file gives 1 minute 30 seconds.
  EXPECT_EQ(j.integer("lengtesec"), 30);
  EXPECT_EQ(j.integer("Outtro"), 5000);
  EXPECT_DOUBLE_EQ(j.number("BPM"), 120.5);
  EXPECT_EQ(j.integer("M2"), 0);
  EXPECT_EQ(j.integer("uren"), 48);
  EXPECT_EQ(j.text("comment"), "-");
  EXPECT_EQ(j.text("ISRC-SABUMA"), "SEAYD7401010");
  // Stored as a zero-length text, it reaches the journal as "-".
  EXPECT_EQ(j.text("TitelSABUMA"), "-");  // the stored zero-length text, carried with the dash rule
  EXPECT_EQ(j.text("DeelSABUMA"), "deel 1");
  EXPECT_EQ(j.text("sounddisk"), "-");  // a zero-length carried text
  EXPECT_TRUE(j.isNull("soundfile"));
  EXPECT_EQ(j.integer("H5"), -1);
  EXPECT_EQ(j.integer("WebRequestable"), -1);
  // The columns the editor does not write are carried as the track holds them.
  const Row sample = sampleTrack();
  // These columns come from the stored row, so the journal row matches sampleTrack for each of
  // them.
  for (const char* c : {"cdrom", "Aantal_keer_gedraaid", "Laatst_gedraaid", "Marker", "import", "Field1", "MPM"})
    EXPECT_EQ(j.text(c), sample.text(c)) << c;
  EXPECT_EQ(j.integer("cdrombackup"), 0);  // the track table's default
  EXPECT_TRUE(j.isNull("Field2"));
  EXPECT_EQ(journal()[1].text("path"), second);
  EXPECT_EQ(journal()[1].integer("lengtemin"), 1);
  // The 61000 ms file journaled by the second save gives 1 minute 1 second.
  EXPECT_EQ(journal()[1].integer("lengtesec"), 1);
}

// The track number is one above the highest stored one, and the TAG code takes the performer's
// first letter and one above that letter's highest number.
TEST_F(EditorSave, ANewTrackJournalsActionOneWithItsNumberAndCode) {
  // With 41 as the highest stored number, the new track gets 42.
  insertTrack({{"Artiest", "X"}, {"tracknr", 41}});
  // C already holds 14, so the performer starting with C gets TC15.
  tagDb.insert("Tracks", {{"TagAlfa", "C"}, {"TagNum", 14}});
  ScriptedMessages msgs;
  openNew();
  fillMinimal("cher", "believe", "1998");
  save();
  ASSERT_EQ(journal().size(), 1);
  const Row j = journal()[0];
  EXPECT_EQ(j.integer("Action"), 1);
  EXPECT_EQ(j.integer("tracknr"), 42);
  EXPECT_EQ(j.text("trackid"), "TC15");
  EXPECT_TRUE(j.isNull("ISRC-SABUMA"));  // an empty box on a new track: the new row's value, not "-"
  EXPECT_TRUE(j.isNull("artiest2"));
  // A second save edits the same row: no second track, number or code.
  type("txtComment", "tweede keer");
  save();
  // The two tracks are the inserted one and this one; the two TAG rows are C14 and the TC15 this
  // save used.
  EXPECT_EQ(tracks().size(), 2);
  EXPECT_EQ(tagRows(), 2);
  ASSERT_EQ(journal().size(), 2);
  EXPECT_EQ(journal()[1].integer("Action"), 3);  // never shown: the path differs from the empty shown path
  EXPECT_EQ(journal()[1].text("comment"), "tweede keer");
}

TEST_F(EditorSave, WithoutSyncNoJournalRowIsWritten) {
  // Synchro=0 with AutoExport=0: no journal and no export line, but the track still gets its TAG
  // code.
  useExportSettings("AutoExport=0\r\nSynchro=0\r\n");
  ScriptedMessages msgs;
  auto* w = openNew();
  EXPECT_FALSE(w->syncAvailable());
  fillMinimal();
  save();
  EXPECT_EQ(tracks().size(), 1);
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_TRUE(exportLines().isEmpty());
  EXPECT_EQ(tracks().first().text("TrackID"), "TA1");
}

TEST_F(EditorSave, TheJournalIsLookedForInTheDatabaseFolderOnly) {
  // Removes the journal from the database folder, so only the one under SyncLoc exists.
  QFile::remove(inst.dbFolder() + "/quarsync.mdb");
  QDir(inst.programFolder()).mkpath("sync/data");
  schema::createDatabase(inst.programFolder() + "/sync/data/quarsync.mdb", schema::DbFile::Sync);
  useExportSettings("Synchro=1\r\nSyncLoc=" + inst.programFolder() + "/sync\r\n");
  ScriptedMessages msgs;
  // The journal under SyncLoc is never used: sync stays unavailable and the save asks nothing.
  EXPECT_FALSE(openNew()->syncAvailable());
  fillMinimal();
  save();
  EXPECT_TRUE(msgs.asked().empty());
  EXPECT_EQ(tracks().size(), 1);
  // The journal under SyncLoc gets no row either.
  EXPECT_EQ(Database::open(inst.programFolder() + "/sync/data/quarsync.mdb").scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);
}

struct ExportCase {
  const char* settings;
  QString expected;  // with {path} and {folder}
};
void PrintTo(const ExportCase& c, std::ostream* os) { *os << QString(c.settings).simplified().toStdString(); }
class EditorSaveExport : public EditorTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(EditorSaveExport, ANewTrackWritesItsLine) {
  useExportSettings(GetParam().settings);
  ScriptedMessages msgs;
  openNew();
  const QString path = fillMinimal("queen", "bohemian rhapsody", "1975", 125000);
  save();
  QString want = GetParam().expected;
  // The placeholders become the folder and name of the file fillMinimal made, so the expected line
  // follows the test's temporary folder.
  want.replace("{folder}", QFileInfo(path).absolutePath()).replace("{file}", QFileInfo(path).fileName());
  EXPECT_EQ(exportLines(), want.isEmpty() ? QStringList{} : QStringList{want});
}

// The short line is code;artist;title;folder;file. The long one adds year, category, language,
// tempo, genre, and the 125000 ms length as 2;5. With AutoExport=0 no line is written, whatever
// LongExport says.
INSTANTIATE_TEST_SUITE_P(Forms, EditorSaveExport,
                         ::testing::Values(ExportCase{"AutoExport=1\r\nLongExport=0\r\n",
                                                      "TQ1;QUEEN;BOHEMIAN RHAPSODY;{folder};{file}"},
                                           ExportCase{"AutoExport=1\r\nLongExport=1\r\n",
                                                      "TQ1;QUEEN;BOHEMIAN RHAPSODY;{folder};{file};1975;70;Engels;"
                                                      "Midden;Pop;2;5"},
                                           ExportCase{"AutoExport=0\r\nLongExport=1\r\n", ""}),
                         ReadableName());

// A typed code is trimmed for the track row, kept as typed in the journal row, and uses no TAG
// row.
TEST_F(EditorSave, ATypedTagCodeIsKeptAndNoCodeIsGiven) {
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  type("txtTrackID", " TX9 ");
  save();
  EXPECT_EQ(tracks().first().text("TrackID"), "TX9");
  EXPECT_EQ(journal().first().text("trackid"), " TX9 ");
  EXPECT_EQ(tagRows(), 0);
  // Emptying the box of a stored track gives it a new code at the next save.
  clear("txtTrackID");
  save();
  EXPECT_EQ(tracks().first().text("TrackID"), "TA1");
  EXPECT_EQ(control<QLineEdit>("txtTrackID")->text(), "TA1");
  EXPECT_EQ(tagRows(), 1);
}

// One required field left empty or given a bad value, with the message, title and control the
// check must focus.
struct CheckCase {
  const char* clears;   // the control left empty (or given a bad value)
  const char* value;    // typed into it (nullptr: cleared)
  const char* message;
  const char* title;
  const char* focus;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.clears << " " << (c.value ? c.value : "empty"); }
class EditorChecks : public EditorTest, public ::testing::WithParamInterface<CheckCase> {};

// Each case breaks a single field of an otherwise complete new track: exactly one warning with an
// OK button, focus on the control, and nothing written to the tracks, TAG database, journal or
// export.
TEST_P(EditorChecks, EachCheckShowsItsMessageAndFocusesItsControl) {
  ScriptedMessages msgs;
  auto* w = openNew();
  w->activateWindow();
  fillMinimal();
  const CheckCase c = GetParam();
  // A combo's choice cannot be removed by typing, so index -1 leaves the category unchosen.
  if (QString(c.clears) == "cobType") control<QComboBox>("cobType")->setCurrentIndex(-1);
  else if (c.value) type(c.clears, c.value);
  else clear(c.clears);
  save();
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].text, c.message);
  EXPECT_EQ(msgs.asked()[0].title, c.title);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_EQ(msgs.asked()[0].buttons, msg::Buttons::Ok);
  QWidget* focused = w->focusWidget();
  ASSERT_NE(focused, nullptr);
  QWidget* expected = w->findChild<QWidget*>(c.focus);
  // Focus may go to a child of the expected control, such as the line edit inside an editable
  // combo, so a descendant also passes.
  EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused)) << focused->objectName().toStdString();
  EXPECT_TRUE(tracks().isEmpty());
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_EQ(tagRows(), 0);
  EXPECT_TRUE(exportLines().isEmpty());
}

// The year bounds 1800 and 2100 are both allowed: 1799 and 2101 fail here, and 2100 passes in the
// next test.
INSTANTIATE_TEST_SUITE_P(
    Checks, EditorChecks,
    ::testing::Values(
        CheckCase{"cobType", nullptr, "Kies een track-categorie", "Ontbrekende gegevens", "cobType"},
        CheckCase{"dbcUitvoerders", nullptr, "Geef een uitvoerder in", "Ontbrekende gegevens", "dbcUitvoerders"},
        CheckCase{"txtTitel", nullptr, "Geef een Titel in", "Ontbrekende gegevens", "txtTitel"},
        CheckCase{"txtJaar", nullptr, "Geef een jaartal in", "Ontbrekende gegevens", "txtJaar"},
        CheckCase{"txtJaar", "1799", "Het jaartal moet tussen 1800 en 2100 liggen", "Verkeerde gegevens", "txtJaar"},
        CheckCase{"txtJaar", "2101", "Het jaartal moet tussen 1800 en 2100 liggen", "Verkeerde gegevens", "txtJaar"},
        CheckCase{"cobTaal", nullptr, "Kies een taal", "Ontbrekende gegevens", "cobTaal"},
        CheckCase{"cobGenre", nullptr, "Kies een Genre", "Ontbrekende gegevens", "cobGenre"},
        CheckCase{"cobTempo", nullptr, "Kies een tempo", "Ontbrekende gegevens", "cobTempo"},
        CheckCase{"txtPath", nullptr, "Geen bestand geselecteerd, of bestand niet gevonden", "Ontbrekende gegevens",
                  "txtPath"},
        CheckCase{"txtPath", "/nergens/geen-bestand.mp3", "Geen bestand geselecteerd, of bestand niet gevonden",
                  "Ontbrekende gegevens", "txtPath"}),
    ReadableName());

// Only the first failing check reports, performer before title. Blanks count as filled, a genre
// outside the list passes, and empty hours become 0 in both the row and the box.
TEST_F(EditorSave, ChecksRunInOrderAndBlanksPass) {
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  clear("dbcUitvoerders");
  clear("txtTitel");
  save();
  // The title is empty too, yet only the performer's message is shown.
  EXPECT_EQ(msgs.texts(), QStringList{"Geef een uitvoerder in"});
  type("dbcUitvoerders", " ");
  save();
  EXPECT_EQ(msgs.texts().last(), "Geef een Titel in");
  type("txtTitel", "  ");
  type("txtJaar", "2100");
  type("cobGenre", "Onbekend genre");  // not in the list: passes
  clear("txtUren");
  save();
  EXPECT_EQ(msgs.asked().size(), 2u);
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(tracks().first().text("Genre"), "Onbekend genre");
  EXPECT_EQ(tracks().first().integer("Uren"), 0);
  EXPECT_EQ(control<QLineEdit>("txtUren")->text(), "0");
  // The blank performer gives the letter "_", and the TAG code is T_1.
  EXPECT_EQ(tracks().first().text("TrackID"), "T_1");  // a blank performer takes the "_" letter
}

// A text set straight into a box, bypassing its key filter, with the warning the save must show.
struct NumberCase {
  const char* control;
  const char* pasted;
  const char* message;
  const char* title;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.control << " " << c.pasted; }
class EditorNumberTexts : public EditorTest, public ::testing::WithParamInterface<NumberCase> {};

// Pasted texts get past the key filters; the save refuses them with a message.
TEST_P(EditorNumberTexts, TextThatIsNoNumberStopsTheSave) {
  ScriptedMessages msgs;
  auto* w = openNew();
  fillMinimal();
  QWidget* box = w->findChild<QWidget*>(GetParam().control);
  // Setting the edit text or line text directly is how a paste gets past the key filters.
  if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setEditText(GetParam().pasted);
  else qobject_cast<QLineEdit*>(box)->setText(GetParam().pasted);
  save();
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].text, GetParam().message);
  EXPECT_EQ(msgs.asked()[0].title, GetParam().title);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_TRUE(tracks().isEmpty());
  EXPECT_EQ(tagRows(), 0);
}

// "99999" is refused for hours, as is a year with a letter inside, which gets the year range
// message.
INSTANTIATE_TEST_SUITE_P(Boxes, EditorNumberTexts,
                         ::testing::Values(
                             NumberCase{"cobScore", "7a", "Geef een geldige score in", "Ontbrekende gegevens"},
                             NumberCase{"txtUren", "99999", "Geef een geldig aantal uren in", "Ontbrekende gegevens"},
                             NumberCase{"ledBPM", "abc", "Geef een geldige BPM-waarde in", "Ontbrekende gegevens"},
                             NumberCase{"txtJaar", "19x4", "Het jaartal moet tussen 1800 en 2100 liggen",
                                        "Verkeerde gegevens"}),
                         ReadableName());

// A stored length shows as minutes in txtMin; a typed "2:45" is refused, and the stored 2 is kept
// until a plain number is typed.
TEST_F(EditorSave, ALengthTypedOverAStoredOneMustBeANumber) {
  Row stored = sampleTrack();  // its file is missing: the stored length is shown
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  EXPECT_EQ(control<QLineEdit>("txtMin")->text(), "2");
  type("txtMin", "2:45");
  save();
  EXPECT_EQ(msgs.texts(), QStringList{"Geef een geldige lengte in"});
  EXPECT_EQ(track(id).integer("LengteMin"), 2);
  type("txtMin", "3");
  save();
  EXPECT_EQ(track(id).integer("LengteMin"), 3);
  // Typing only the minutes leaves the stored 45 seconds alone.
  EXPECT_EQ(track(id).integer("LengteSec"), 45);
}

// A failing performer check leaves the tab at index 3, while the hours check switches to index 1
// and focuses txtUren.
TEST_F(EditorSave, AFailingCheckLeavesTheTabButTheHoursCheckShowsItsBox) {
  ScriptedMessages msgs;
  auto* w = openNew();
  fillMinimal();
  auto* tabs = control<QTabWidget>("tabBewerk");
  tabs->setCurrentIndex(3);
  clear("dbcUitvoerders");
  save();
  EXPECT_EQ(tabs->currentIndex(), 3);
  type("dbcUitvoerders", "abba");
  control<QLineEdit>("txtUren")->setText("7.5");  // pasted
  save();
  EXPECT_EQ(msgs.texts().last(), "Geef een geldig aantal uren in");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(w->focusWidget(), control<QWidget>("txtUren"));
  EXPECT_TRUE(tracks().isEmpty());
}

// The text file has a sound extension and exists, so it passes the path check, but reading it as
// sound fails and stops the save.
TEST_F(EditorSave, AFileThatIsNoSoundStopsTheSave) {
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  QFile f(inst.path("tekst.mp3"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("geen geluid\n");
  f.close();
  type("txtPath", inst.path("tekst.mp3"));
  save();
  EXPECT_EQ(msgs.texts(), QStringList{"Het bestand kan niet als geluidsbestand gelezen worden"});
  EXPECT_TRUE(tracks().isEmpty());
}

// Each chosen or typed value is stored as is: "095,24" is read with a comma as decimal point, Lang
// fade is 2, Duet is 3, and a clicked checkbox gives -1.
TEST_F(EditorSave, ScoreBpmAndFadeAreStoredAsChosen) {
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  type("cobScore", "12");
  pickText("cobFade", "Lang");
  pickText("cobStem", "Duet");
  pick("cobStemming", 5);
  pick("cobHoed", 2);
  control<QLineEdit>("ledBPM")->setText("095,24");
  control<QCheckBox>("chkPromoVolg")->click();
  control<QCheckBox>("chkAuto")->click();
  control<QSpinBox>("ledOuttro")->setValue(12000);
  type("cobCatMuziekBuma", "Q");
  type("txtComment", " ");
  type("cobArtiest2", "Bjork Fans");  // no entry starts so: kept as typed
  save();
  ASSERT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  const Row t = tracks().first();
  EXPECT_EQ(t.integer("Score"), 12);
  EXPECT_EQ(t.integer("Fade"), 2);
  EXPECT_EQ(t.integer("Stem"), 3);
  EXPECT_EQ(t.integer("Mood"), 5);
  EXPECT_EQ(t.integer("hoedanigheidSABUMA"), 2);
  EXPECT_DOUBLE_EQ(t.number("BPM"), 95.24);
  EXPECT_EQ(t.integer("AfterPromo"), -1);
  EXPECT_EQ(t.integer("Nonstop"), -1);
  EXPECT_EQ(t.integer("Outtro"), 12000);
  EXPECT_EQ(t.text("CategorieMuziekSABUMA"), "Q");
  EXPECT_EQ(t.text("Comment"), " ");
  EXPECT_EQ(t.text("Artiest2"), "Bjork Fans");
}

// Fade 77 matches no entry, so the combo shows empty; the save keeps 77 until the user picks Kort,
// which stores 1.
TEST_F(EditorSave, AStoredFadeThatFadesLacksIsKept) {
  Row stored = sampleTrack();
  stored.set("Fade", 77);
  stored.set("path", wav("x.wav", 3000));
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  EXPECT_EQ(control<QComboBox>("cobFade")->currentText(), "");
  type("txtTitel", "Anders");
  save();
  EXPECT_EQ(track(id).integer("Fade"), 77);
  pickText("cobFade", "Kort");
  save();
  EXPECT_EQ(track(id).integer("Fade"), 1);
}

// The trigger makes the insert fail: a critical message, nothing stored, no TAG code used, and the
// editor still on a new track.
TEST_F(EditorSave, AFailedStoreLeavesNoExportLine) {
  useExportSettings("AutoExport=1\r\nSynchro=1\r\n");
  tracksDb.exec("CREATE TRIGGER refuse BEFORE INSERT ON Audio BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  save();
  EXPECT_EQ(msgs.asked().size(), 1u);  // the error report
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Critical);
  EXPECT_TRUE(tracks().isEmpty());
  EXPECT_TRUE(exportLines().isEmpty());
  EXPECT_TRUE(journal().isEmpty());
  // No code is used for a track that was not stored.
  EXPECT_EQ(control<QLineEdit>("txtTrackID")->text(), "");
  EXPECT_EQ(tagRows(), 0);
  EXPECT_TRUE(editor()->isNewTrack());
  // Once the store works, the same save adds the track with the letter's first code.
  tracksDb.exec("DROP TRIGGER refuse");
  save();
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(tracks().first().text("TrackID"), "TA1");
  EXPECT_EQ(exportLines().size(), 1);
  EXPECT_EQ(tagRows(), 1);
}

// A journal that cannot take the row is reported; the export line does not
// wait for it, and the row follows, before the next save's, once the journal
// can take it.
TEST_F(EditorSave, AnErrorAfterTheStoreNeverAddsTheTrackTwice) {
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  // The table is renamed, not dropped, so the test can rename it back later.
  syncDb.exec("ALTER TABLE Audio RENAME TO AudioWeg");  // the journal can no longer be written
  // The track and its export line are written although the journal fails; the editor then holds a
  // stored track, so the next save updates instead of inserting again.
  save();
  EXPECT_EQ(msgs.asked().size(), 1u);
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_FALSE(editor()->isNewTrack());
  EXPECT_EQ(exportLines().size(), 1);
  syncDb.exec("ALTER TABLE AudioWeg RENAME TO Audio");
  type("txtComment", "opnieuw");
  save();
  // The message count is still one: the second save reports nothing.
  EXPECT_EQ(msgs.asked().size(), 1u);
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(tracks().first().text("Comment"), "opnieuw");
  EXPECT_EQ(tracks().first().integer("tracknr"), 1);
  EXPECT_EQ(exportLines().size(), 1);
  // The pending Action 1 row for the insert is written first, followed by the Action 3 row of this
  // save.
  ASSERT_EQ(journal().size(), 2);
  EXPECT_EQ(journal()[0].integer("Action"), 1);
  EXPECT_EQ(journal()[1].integer("Action"), 3);
}

// A stored value that its control cannot show (a mood, score or capacity
// outside its list, a cue point outside what its box holds) is written back as
// it was, unless the user chose another value in that control.
enum class UserChange { None, PickScore5, TypeScore3, PickMoodDroevig, StepOuttroDown, StepMixUp };

// A stored value outside its control, what the user does before saving, and the value the row must
// then hold.
struct KeptCase {
  const char* name;
  const char* column;
  QVariant stored;
  UserChange change;  // what the user does in the window before saving
  QVariant saved;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class EditorSaveKeeps : public EditorTest, public ::testing::WithParamInterface<KeptCase> {
 protected:
  // Turns each case's UserChange into the matching action in the window; None leaves the control
  // as loaded.
  void apply(UserChange change) {
    switch (change) {
      case UserChange::None: break;
      case UserChange::PickScore5: pickText("cobScore", "5"); break;
      case UserChange::TypeScore3: type("cobScore", "3"); break;
      case UserChange::PickMoodDroevig: pickText("cobStemming", "Droevig"); break;
      case UserChange::StepOuttroDown: step("ledOuttro", Qt::Key_Down); break;
      case UserChange::StepMixUp: step("ledMix", Qt::Key_Up); break;
    }
  }
  // An arrow key in a cue-point box, as the user steps it.
  void step(const char* box, Qt::Key key) {
    auto* w = editor()->findChild<QWidget*>(QString::fromLatin1(box));
    ASSERT_NE(w, nullptr) << box;
    w->setFocus();
    QTest::keyClick(w, key);
  }
};

// Another field is changed so that the save really writes the row, and the value must survive that
// and a second save.
TEST_P(EditorSaveKeeps, AValueOutsideItsControlUnlessTheUserChoseAnother) {
  const KeptCase c = GetParam();
  Row stored = sampleTrack();
  stored.set("path", wav("waterloo.wav", 100000));
  stored.set(c.column, c.stored);
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  apply(c.change);
  type("txtTitel", "Waterloo (live)");  // a save that changes another field
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  // Compared as long long, so int and longer stored values compare alike.
  EXPECT_EQ(track(id).value(c.column).toLongLong(), c.saved.toLongLong());
  EXPECT_EQ(track(id).text("Titel"), "WATERLOO (LIVE)");
  // A second save keeps it too.
  save();
  EXPECT_EQ(track(id).value(c.column).toLongLong(), c.saved.toLongLong());
}

// Without a change the stored value comes back unchanged; after a pick, a typed score or an arrow
// step, the value the control then holds replaces it, such as Droevig as 1.
INSTANTIATE_TEST_SUITE_P(
    Values, EditorSaveKeeps,
    ::testing::Values(
        KeptCase{"ScoreTwelve", "Score", 12, UserChange::None, 12},
        KeptCase{"ScoreMinusOne", "Score", -1, UserChange::None, -1},
        KeptCase{"ScoreTwelveThenFiveChosen", "Score", 12, UserChange::PickScore5, 5},
        KeptCase{"ScoreTwelveThenThreeTyped", "Score", 12, UserChange::TypeScore3, 3},
        KeptCase{"MoodSeven", "Mood", 7, UserChange::None, 7},
        KeptCase{"MoodSevenThenSadChosen", "Mood", 7, UserChange::PickMoodDroevig, 1},
        KeptCase{"CapacityFive", "hoedanigheidSABUMA", 5, UserChange::None, 5},
        KeptCase{"IntroAboveTheBox", "Intro", 1234567, UserChange::None, 1234567},
        KeptCase{"CueBelowTheBox", "Cue", -5, UserChange::None, -5},
        KeptCase{"StopRefAboveTheBox", "StopRef", 5000000, UserChange::None, 5000000},
        KeptCase{"OuttroAboveTheBoxThenSteppedDown", "Outtro", 2000000, UserChange::StepOuttroDown, 1999990},
        KeptCase{"MixBelowTheBoxThenSteppedUp", "OuttroMix", -5, UserChange::StepMixUp, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorSave, AFailingExportLogNeverCostsTheJournalRowAndIsReported) {
  ScriptedMessages msgs;
  // A folder where the log file should be makes the log impossible to write.
  QDir(inst.exportFolder()).mkpath("quarnelexport.log");  // a folder where the log should be: it cannot be written
  openNew();
  fillMinimal();
  save();
  // The export log failure comes after the store: the track is stored once and the journal row
  // with TA1 is still written.
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_FALSE(editor()->isNewTrack());
  ASSERT_EQ(journal().size(), 1);
  EXPECT_EQ(journal()[0].integer("Action"), 1);
  EXPECT_EQ(journal()[0].text("TrackID"), "TA1");
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Critical);
  // The single critical message names the log file.
  EXPECT_TRUE(msgs.asked()[0].text.contains("quarnelexport.log")) << msgs.asked()[0].text.toStdString();
  // The list shows the stored track all the same.
  auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().window(wnd::kList));
  ASSERT_NE(list, nullptr);
  // The list window shows the new track, even though the save reported an error.
  EXPECT_EQ(list->grid()->rows()->rowCount(), 1);
}

}  // namespace
