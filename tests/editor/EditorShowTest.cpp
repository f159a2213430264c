// Showing a stored track in the editor.
#include "EditorTestSupport.h"
#include "CaseNames.h"


#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

// Returns the text the user sees by trying each widget kind in turn; the first cast that succeeds
// wins. Any other kind, or a name that finds no widget (qobject_cast of a null pointer gives
// null), yields "?", so the comparison fails rather than crashes.
QString text(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  return "?";
}

// Short readers of the editor's named controls. Only shown() looks a control up itself; the others
// go through control<T>() of the shared fixture.
class EditorShow : public EditorTest {
 protected:
  QString shown(const char* name) { return text(editor()->findChild<QWidget*>(name)); }
  // A QComboBox reports -1 when no item is selected, which the tests below use for "nothing
  // chosen".
  int index(const char* name) { return control<QComboBox>(name)->currentIndex(); }
  bool ticked(const char* name) { return control<QCheckBox>(name)->isChecked(); }
  int led(const char* name) { return control<QSpinBox>(name)->value(); }
  // QLCDNumber::intValue rounds the displayed value to an integer.
  int panel(const char* name) { return control<QLCDNumber>(name)->intValue(); }
};

// One stored track with every field set, plus two more rows: "Another" shares the performer, so
// the statistics grid lists two tracks; CHER's row must stay out of it.
TEST_F(EditorShow, ShowsEveryControlOfAStoredTrack) {
  Row t = sampleTrack();
  // The file length is given in milliseconds: 205500 ms = 3 × 60000 + 25 × 1000 + 500, hence 3, 25
  // and 500 on the panels below.
  const QString path = wav("waterloo.wav", 205500);
  t.set("path", path);
  t.set("TitelSABUMA", "Waterloo (single)");
  const qint64 id = insertTrack(t);
  insertTrack({{"Artiest", "ABBA"}, {"Titel", "Another"}});
  insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}});
  auto* w = openOn(id);

  EXPECT_EQ(w->pos(), QPoint(0, 0));
  EXPECT_EQ(control<QTabWidget>("tabBewerk")->currentIndex(), 0);
  EXPECT_EQ(w->windowTitle(), "ABBA - Waterloo");
  EXPECT_FALSE(w->isNewTrack());
  EXPECT_EQ(shown("txtTrackID"), "TA7");
  EXPECT_EQ(index("cobType"), 0);
  EXPECT_EQ(shown("dbcUitvoerders"), "ABBA");
  EXPECT_EQ(shown("txtTitel"), "Waterloo");
  EXPECT_EQ(shown("txtJaar"), "1974");
  EXPECT_EQ(index("cobStemming"), 4);
  EXPECT_EQ(shown("cobScore"), "7");
  EXPECT_EQ(shown("cobTaal"), "Engels");
  EXPECT_EQ(shown("cobGenre"), "Pop");
  EXPECT_EQ(shown("cobTempo"), "Snel");
  EXPECT_EQ(shown("cobStem"), "Vrouw");
  // The hidden label holds the id of the voice shown; "Vrouw" is the second voice in id order.
  EXPECT_EQ(shown("lblStemVar"), "2");
  EXPECT_EQ(shown("txtComment"), "-");
  EXPECT_EQ(shown("txtPath"), path);
  EXPECT_EQ(w->loadedPath(), path);
  // The length comes from the file, not from the stored 2:45.
  EXPECT_EQ(shown("txtMin"), "3");
  EXPECT_EQ(shown("txtSec"), "25");
  EXPECT_EQ(panel("ledMin"), 3);
  EXPECT_EQ(panel("ledSec"), 25);
  EXPECT_EQ(panel("ledMilli"), 500);
  // The play slider spans the file's length in milliseconds and starts at the beginning.
  EXPECT_EQ(control<QSlider>("sliPlay")->maximum(), 205500);
  EXPECT_EQ(control<QSlider>("sliPlay")->value(), 0);
  EXPECT_EQ(led("ledIntro"), 1500);
  EXPECT_EQ(led("ledCue"), 1600);
  EXPECT_EQ(led("ledOuttro"), 5000);
  EXPECT_EQ(led("ledMix"), 4000);
  EXPECT_EQ(led("ledAutoStart"), 100);
  EXPECT_EQ(led("ledStartRef"), 30000);
  EXPECT_EQ(led("ledStopRef"), 45000);
  // The BPM is shown with a comma as the decimal separator.
  EXPECT_EQ(shown("ledBPM"), "120,5");
  // Odd months are ticked in the sample track; the streamed month number tells which box failed.
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(ticked(qPrintable(QStringLiteral("chkM%1").arg(m))), m % 2 == 1) << m;
  EXPECT_TRUE(ticked("chkMA"));
  EXPECT_FALSE(ticked("chkDI"));
  EXPECT_TRUE(ticked("chkVM"));
  EXPECT_FALSE(ticked("chkNM"));
  EXPECT_EQ(shown("txtUren"), "48");
  EXPECT_TRUE(ticked("chkAuto"));
  EXPECT_FALSE(ticked("chkLive"));
  EXPECT_TRUE(ticked("chkOpener"));
  EXPECT_FALSE(ticked("chkPromoVolg"));
  EXPECT_EQ(shown("cobFade"), "Lang");
  EXPECT_EQ(shown("txtImport"), "05-01-2023");
  EXPECT_EQ(shown("txtAantal"), "12");
  EXPECT_EQ(shown("txtLaatst"), "01-03-2024 20:15:00");
  EXPECT_EQ(shown("txtComp"), "Andersson");
  EXPECT_EQ(index("cobHoed"), 1);
  EXPECT_EQ(shown("txtLabel"), "Polar");
  EXPECT_EQ(shown("txtCatNr"), "POLS 242");
  EXPECT_EQ(shown("txtTrackNr"), "A1");
  EXPECT_EQ(shown("cobArtiest2"), "Abba Fans");
  EXPECT_EQ(shown("txtRDSTekst"), "ABBA - WATERLOO");
  EXPECT_EQ(shown("txtWEBtekst"), "");
  EXPECT_EQ(shown("txtRequestTime"), "3");
  EXPECT_TRUE(ticked("chkWebRequest"));
  EXPECT_EQ(shown("txtTitelBuma"), "Waterloo (single)");
  EXPECT_EQ(shown("txtISRCbuma"), "SEAYD7401010");
  // A stored empty category is shown as empty, not as the "M" a new track starts with.
  EXPECT_EQ(shown("cobCatMuziekBuma"), "");
  // The performer's tracks, in title order, read when the tab is shown.
  auto* grid = control<QTableView>("dbgMaster");
  // The grid stays empty until its tab is shown: index 2 is "Statistieken".
  EXPECT_EQ(grid->model()->rowCount(), 0);
  control<QTabWidget>("tabBewerk")->setCurrentIndex(2);
  ASSERT_EQ(grid->model()->rowCount(), 2);
  // The column is found by its header text, so the test does not depend on column order; -1 stays
  // when no header reads "Titel", which the assert then stops.
  int titleColumn = -1;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal).toString() == "Titel") titleColumn = c;
  ASSERT_GE(titleColumn, 0);
  EXPECT_EQ(grid->model()->index(0, titleColumn).data().toString(), "Another");
  EXPECT_EQ(grid->model()->index(1, titleColumn).data().toString(), "Waterloo");
}

// The insert may fill column defaults, so the UPDATE sets each listed column to NULL. The join
// puts " = NULL, " between names and the final " = NULL" closes the last one: "Jaartal = NULL,
// Mood = NULL, …, WEBrequestable = NULL".
TEST_F(EditorShow, ARowOfNullsShowsTheDefaults) {
  const qint64 id = tracksDb.insert("Audio", Row{{"Artiest", QVariant()}});
  tracksDb.exec("UPDATE Audio SET " + QStringList{"Jaartal", "Mood", "Score", "Stem", "Uren", "Nonstop", "Opener",
                                                  "AfterPromo", "M1", "MA", "VM", "Fade", "BPM", "Intro",
                                                  "Aantal_keer_gedraaid", "hoedanigheidSABUMA", "WEBrequestable"}
                                          .join(" = NULL, ") + " = NULL WHERE id = ?",
                {id});
  auto* w = openOn(id);
  // Numeric fields show "0" for a null value.
  for (const char* zero : {"txtJaar", "txtUren", "txtAantal", "txtMin", "txtSec", "ledBPM", "lblStemVar"})
    EXPECT_EQ(shown(zero), "0") << zero;
  for (const char* empty : {"txtTrackID", "dbcUitvoerders", "txtTitel", "cobTaal", "cobStem", "txtPath", "cobFade",
                            "txtImport", "txtLaatst", "txtTitelBuma", "cobCatMuziekBuma", "txtRequestTime"})
    EXPECT_EQ(shown(empty), "") << empty;
  // Fixed-list combos select nothing for a null code.
  for (const char* none : {"cobType", "cobStemming", "cobHoed"}) EXPECT_EQ(index(none), -1) << none;
  EXPECT_EQ(shown("cobScore"), "");
  for (const char* off : {"chkM1", "chkMA", "chkVM", "chkAuto", "chkOpener", "chkPromoVolg", "chkWebRequest"})
    EXPECT_FALSE(ticked(off)) << off;
  EXPECT_EQ(led("ledIntro"), 0);
  EXPECT_EQ(panel("ledMin") + panel("ledSec") + panel("ledMilli"), 0);
  EXPECT_EQ(w->loadedPath(), "");
  // With performer and title both empty, only the separator of the caption remains.
  EXPECT_EQ(w->windowTitle(), " - ");
}

// A stored Type code and the cobType index it should select, -1 when none.
struct CodeCase {
  const char* stored;
  int index;
};
// Used by googletest to print a parameter in failure messages.
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << "code \"" << c.stored << "\" " << (c.index < 0 ? std::string("none") : "item " + std::to_string(c.index));
}
class EditorShowCategory : public EditorShow, public ::testing::WithParamInterface<CodeCase> {};

// Matching upper-cases the stored code but does not trim it: "norm" selects item 1 and "Safe" item
// 2, while "SAFE " with its trailing blank, the unknown "POP" and the empty code select nothing.
TEST_P(EditorShowCategory, ComparesTheCodeUpperCased) {
  const qint64 id = insertTrack({{"Artiest", "X"}, {"Type", GetParam().stored}});
  openOn(id);
  EXPECT_EQ(index("cobType"), GetParam().index);
}

// Parameterised test names must differ, so each is built from the code (or "empty"), " with blank"
// for a trailing space, and " none" or " item". For example, {"Safe", 2} gives "Safe item" and
// {"SAFE ", -1} gives "SAFE  with blank none", both passed through caseName.
INSTANTIATE_TEST_SUITE_P(Codes, EditorShowCategory,
                         ::testing::Values(CodeCase{"HITS", 0}, CodeCase{"norm", 1}, CodeCase{"Safe", 2},
                                           CodeCase{"SAFE ", -1}, CodeCase{"", -1}, CodeCase{"POP", -1}),
                         [](const auto& info) {
                           // "SAFE " and "Safe" differ in a blank and the case only: both spelled out.
                           return caseName(std::string(*info.param.stored ? info.param.stored : "empty") +
                                           (QString(info.param.stored).endsWith(' ') ? " with blank" : "") +
                                           (info.param.index < 0 ? " none" : " item"));
                         });

TEST_F(EditorShow, LookUpsThatFindNothingShowNothing) {
  refDb.insert("Fades", {{"Desc", ""}});  // id 3, no description
  // Codes that match no reference row and values out of range: voice 99, fade 77, mood 9 and score
  // -1.
  const qint64 unknown = insertTrack({{"Artiest", "X"}, {"Stem", 99}, {"Fade", 77}, {"Mood", 9}, {"Score", -1}});
  // Zero is a real first item, not "unset": mood, score and capacity 0 select item 0. Fade 3
  // points at a row with an empty description, shown as "---".
  const qint64 blankFade = insertTrack({{"Artiest", "Y"}, {"Stem", 1}, {"Fade", 3}, {"Mood", 0}, {"Score", 0},
                                        {"hoedanigheidSABUMA", 0}});
  openOn(blankFade);
  EXPECT_EQ(shown("cobStem"), "Man");
  EXPECT_EQ(shown("cobFade"), "---");
  EXPECT_EQ(index("cobStemming"), 0);
  EXPECT_EQ(shown("cobScore"), "0");
  EXPECT_EQ(index("cobHoed"), 0);
  click("sdbPrevious");  // list order is by performer: X before Y
  EXPECT_EQ(shown("dbcUitvoerders"), "X");
  // An unknown voice leaves the combo empty and the hidden id label at 0, not 99.
  EXPECT_EQ(shown("cobStem"), "");
  EXPECT_EQ(shown("lblStemVar"), "0");
  EXPECT_EQ(shown("cobFade"), "");
  EXPECT_EQ(index("cobStemming"), -1);
  EXPECT_EQ(shown("cobScore"), "");
  // Look-ups that find nothing do not fail the show: the unknown track is still the one shown.
  EXPECT_EQ(editor()->shownTrackId(), unknown);
}

// The path points to no file, so the stored 4:07 is shown instead of a measured length.
TEST_F(EditorShow, AFileThatCannotBeReadShowsTheStoredLength) {
  const qint64 id = insertTrack({{"Artiest", "X"}, {"path", "/nergens/weg.mp3"}, {"LengteMin", 4},
                                 {"LengteSec", 7}});
  openOn(id);
  EXPECT_EQ(shown("txtPath"), "/nergens/weg.mp3");
  EXPECT_EQ(shown("txtMin"), "4");
  EXPECT_EQ(shown("txtSec"), "7");
}

// Here -1 is stored for true and 0 for false. A stored automation-off track with opener and promo
// set is shown as stored; unticking them is a reaction to the user's click only.
TEST_F(EditorShow, AutomationOffWithOpenerAndPromoKeepsThem) {
  const qint64 id = insertTrack({{"Artiest", "X"}, {"Nonstop", 0}, {"Opener", -1}, {"AfterPromo", -1}});
  insertTrack({{"Artiest", "A"}, {"Nonstop", -1}});
  openOn(id);
  EXPECT_FALSE(ticked("chkAuto"));
  EXPECT_TRUE(ticked("chkOpener"));
  EXPECT_TRUE(ticked("chkPromoVolg"));
}

// "A" sorts before "B", so Previous moves from the voiceless track to the one whose voice look-up
// fails once the table is renamed. The track without a voice skips that look-up, so it can still
// be shown afterwards.
TEST_F(EditorShow, AShowThatFailsLeavesNothingToSave) {
  const qint64 withVoice = insertTrack({{"Artiest", "A"}, {"Titel", "Een"}, {"Stem", 1}});
  const qint64 without = insertTrack({{"Artiest", "B"}, {"Titel", "Twee"}, {"Stem", QVariant()}});
  auto* w = openOn(without);
  ScriptedMessages msgs;
  refDb.exec("ALTER TABLE Stemmen RENAME TO StemmenWeg");  // the voice look-up now fails
  click("sdbPrevious");
  // Exactly one message, so the failure is reported once.
  EXPECT_EQ(msgs.asked().size(), 1u);  // an error report
  EXPECT_EQ(shown("dbcUitvoerders"), "");
  EXPECT_EQ(shown("txtTitel"), "");
  EXPECT_FALSE(control<QWidget>("cmdSave")->isEnabled());
  // After a failed show every field is cleared, Save is disabled and no track id remains, so there
  // is nothing a save could write.
  EXPECT_FALSE(w->shownTrackId());
  // Saving is not possible until a show succeeds.
  w->opslaan();
  // Neither stored row has changed.
  EXPECT_EQ(track(without).text("Titel"), "Twee");
  EXPECT_EQ(track(withVoice).text("Titel"), "Een");
  // The cursor stayed on the failed row, so Next reaches "Twee", and this successful show enables
  // Save again.
  click("sdbNext");
  EXPECT_EQ(shown("txtTitel"), "Twee");
  EXPECT_TRUE(control<QWidget>("cmdSave")->isEnabled());
}

}  // namespace
