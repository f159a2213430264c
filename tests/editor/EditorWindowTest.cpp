// The editor window: its load, its controls and small rules, the hand-over
// from the list, the navigation bar and leaving.
#include "EditorTestSupport.h"

#include "tracklist/TrackListWindow.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using EditorWindow = EditorTest;

// Checks the window's name, that it is top-level without minimise or maximise buttons, its four
// tab captions, that every named control exists, and a few fixed texts and states.
TEST_F(EditorWindow, HasEveryControlByName) {
  ScriptedMessages msgs;
  auto* w = openNew();
  EXPECT_EQ(w->objectName(), "frmBewerk");
  EXPECT_TRUE(w->isWindow());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  auto* tabs = control<QTabWidget>("tabBewerk");
  // An assertion, so tabText is never asked for a tab that does not exist.
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), "Algemeen");
  EXPECT_EQ(tabs->tabText(1), "Automatisatie");
  EXPECT_EQ(tabs->tabText(2), "Statistieken");
  EXPECT_EQ(tabs->tabText(3), "SABAM/BUMA");
  const char* const names[] = {
      "txtTrackID", "cobType", "dbcUitvoerders", "cmdUitv", "cobArtiest2", "cmdUitv2", "txtTitel", "txtJaar",
      "cobStemming", "cobScore", "cobTaal", "cmdTaal", "cobGenre", "cmdGenre", "cobTempo", "cmdTempo", "cobStem",
      "cmdStem", "lblStemVar", "txtComment", "txtPath", "cmdFile", "txtMin", "txtSec", "cmdStop", "cmdStart",
      "cmdRREW", "cmdREW", "cmdFFW", "cmdFFFW", "ledMin", "ledSec", "ledMilli", "sliPlay", "ledAutoStart",
      "ledIntro", "ledCue", "ledOuttro", "ledMix", "ledStartRef", "ledStopRef", "cmdStartIntro", "cmdTestIntro",
      "cmdResetIntro", "cmdResetStopref", "cmdStartMix", "cmdIntro2Cue", "cmdOuttro2Mix", "ledBPM",
      "cmdCountBPM", "cmdResetBPM", "chkM1", "chkM12", "chkMA", "chkZO", "chkVM", "chkNA", "txtUren", "chkAuto",
      "chkLive", "chkOpener", "chkPromoVolg", "cobFade", "cmdFades", "txtRDSTekst", "txtWEBtekst",
      "chkWebRequest", "txtRequestTime", "txtImport", "txtAantal", "txtLaatst", "dbgMaster", "txtTitelBuma",
      "cmdTitelOvernemen", "txtUitvoeringBuma", "txtDeelBuma", "txtISRCbuma", "txtArtiest1Buma",
      "cmdArtiest1Overnemen", "txtArtiest2Buma", "cmdArtiest2Overnemen", "txtComp", "txtComp2Buma",
      "txtArrangeurBuma", "txtDirigentBuma", "txtOrkestBuma", "cobCatMuziekBuma", "txtLabel", "txtCatNr",
      "txtTitelGeluidsdragerBuma", "txtTrackNr", "cobHoed", "sdbTracks", "cmdPrint", "cmdSave", "cmdExit"};
  // The streamed name tells which control is missing.
  for (const char* n : names) EXPECT_NE(w->findChild<QWidget*>(n), nullptr) << n;
  EXPECT_EQ(control<QWidget>("cmdSave")->toolTip(), "Bewaar de gegevens voor deze track");
  EXPECT_EQ(control<QWidget>("cmdExit")->toolTip(), "Verlaat dit scherm");
  EXPECT_EQ(control<QWidget>("cmdPrint")->toolTip(), "Druk de gegevens van deze track af");
  EXPECT_EQ(control<QPushButton>("cmdIntro2Cue")->text(), ">>>>>>");
  EXPECT_EQ(control<QWidget>("cmdRREW")->toolTip(), "30 seconden achteruit");
  EXPECT_EQ(control<QCheckBox>("chkAuto")->text(), "Gebruiken in automatisatie ");
  EXPECT_FALSE(control<QWidget>("txtImport")->isEnabled());
  // isVisibleTo(w) judges visibility relative to the editor, so the hidden id label counts as
  // hidden whether or not the window itself is on screen.
  EXPECT_FALSE(control<QLabel>("lblStemVar")->isVisibleTo(w));
}

// A new track gets the design values: all month and day-part boxes ticked, automation and its
// related boxes off, 72 hours, request time 0, category "M", and no item in the other combos.
TEST_F(EditorWindow, ANewTrackShowsTheDesignValuesAndFixedLists) {
  ScriptedMessages msgs;
  auto* w = openNew();
  EXPECT_TRUE(w->isNewTrack());
  EXPECT_EQ(w->windowTitle(), "Tracks Bewerken");
  EXPECT_EQ(w->pos(), QPoint(0, 0));
  for (const char* c : {"chkM1", "chkM7", "chkM12", "chkMA", "chkZO", "chkVM", "chkNA"})
    EXPECT_TRUE(control<QCheckBox>(c)->isChecked()) << c;
  for (const char* c : {"chkAuto", "chkLive", "chkOpener", "chkPromoVolg", "chkWebRequest"})
    EXPECT_FALSE(control<QCheckBox>(c)->isChecked()) << c;
  EXPECT_EQ(control<QLineEdit>("txtUren")->text(), "72");
  EXPECT_EQ(control<QLineEdit>("txtRequestTime")->text(), "0");
  EXPECT_EQ(control<QLabel>("lblStemVar")->text(), "0");
  EXPECT_EQ(control<QComboBox>("cobCatMuziekBuma")->currentText(), "M");
  for (const char* c : {"cobType", "cobStemming", "cobHoed", "cobStem", "cobFade"})
    EXPECT_EQ(control<QComboBox>(c)->currentIndex(), -1) << c;
  EXPECT_EQ(control<QComboBox>("cobScore")->currentText(), "");

  // Collects a combo's item texts in list order.
  auto items = [this](const char* name) {
    QStringList out;
    auto* c = control<QComboBox>(name);
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  };
  EXPECT_EQ(items("cobStemming"), (QStringList{"Geen stemming", "Droevig", "Somber", "Neutraal", "Opgewekt", "Uitbundig"}));
  EXPECT_EQ(items("cobCatMuziekBuma"), (QStringList{"M", "T", "L", "C", "K", "B", "N", "R", "S"}));
  EXPECT_EQ(items("cobHoed"), (QStringList{"C - Componist", "IN - Uitvoerder", "A - Auteur"}));
  EXPECT_EQ(items("cobScore"), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(items("cobType"), (QStringList{"Hits", "Classics", "Bewaartracks"}));
  EXPECT_EQ(items("cobStem"), (QStringList{"Man", "Vrouw", "Duet"}));  // id order
  pick("cobTaal", 0);  // a reference list is read when it drops down
  EXPECT_EQ(items("cobTaal"), (QStringList{"Engels", "Frans", "Nederlands"}));
}

// After a save the caption names the track as it is stored, as after a show:
// a performer typed in lower case (one the list does not hold yet, so nothing
// turned it to upper case while it was typed) reads in upper case.
TEST_F(EditorWindow, TheCaptionAfterASaveNamesTheStoredTrack) {
  ScriptedMessages msgs;
  auto* w = openNew();
  // fillMinimal types the performer and title given.
  fillMinimal("nieuwe band", "zomer");
  // Before the save, the caption shows the performer exactly as it was typed.
  ASSERT_EQ(w->windowTitle(), "nieuwe band - zomer");
  save();
  ASSERT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(tracks()[0].text("Artiest"), "NIEUWE BAND");
  EXPECT_EQ(w->windowTitle(), "NIEUWE BAND - ZOMER");

  // A second save, now of the stored track, does the same.
  type("dbcUitvoerders", "andere band");
  ASSERT_EQ(w->windowTitle(), "andere band - zomer");
  save();
  ASSERT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  // Still one row, so the second save changed the stored track instead of adding one.
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(w->windowTitle(), "ANDERE BAND - ZOMER");
}

// The caption reads "performer - title" while typing. The title is upper-cased when its box loses
// focus, and the BUMA title mirrors it, including when it is cleared.
TEST_F(EditorWindow, CaptionAndTitleFollowTheRules) {
  ScriptedMessages msgs;
  auto* w = openNew();
  w->activateWindow();
  // Qt only delivers focus changes to the active window, so the focus-out upper-casing below
  // depends on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  type("dbcUitvoerders", "XY");
  EXPECT_EQ(w->windowTitle(), "XY - ");
  control<QLineEdit>("txtTitel")->setFocus();
  type("txtTitel", "cd");
  EXPECT_EQ(w->windowTitle(), "XY - cd");
  EXPECT_EQ(control<QLineEdit>("txtTitelBuma")->text(), "cd");
  control<QLineEdit>("txtJaar")->setFocus();  // leaving the title box
  EXPECT_EQ(control<QLineEdit>("txtTitel")->text(), "CD");
  EXPECT_EQ(w->windowTitle(), "XY - CD");
  EXPECT_EQ(control<QLineEdit>("txtTitelBuma")->text(), "CD");
  clear("txtTitel");
  EXPECT_EQ(control<QLineEdit>("txtTitelBuma")->text(), "");
}

// Each copy button copies its source verbatim (the trailing blank of "zz top " is kept), and an
// empty source leaves the target as it was.
TEST_F(EditorWindow, OvernemenCopiesOnlyAFilledSource) {
  ScriptedMessages msgs;
  openNew();
  type("txtTitelBuma", "oud");
  type("txtArtiest1Buma", "oud");
  click("cmdArtiest1Overnemen");  // empty performer: unchanged
  EXPECT_EQ(control<QLineEdit>("txtArtiest1Buma")->text(), "oud");
  type("dbcUitvoerders", "zz top ");
  click("cmdArtiest1Overnemen");
  EXPECT_EQ(control<QLineEdit>("txtArtiest1Buma")->text(), "zz top ");
  type("txtTitel", "Waterloo");
  type("txtTitelBuma", "anders");
  click("cmdTitelOvernemen");
  EXPECT_EQ(control<QLineEdit>("txtTitelBuma")->text(), "Waterloo");
  type("cobArtiest2", "Sonny");
  click("cmdArtiest2Overnemen");
  EXPECT_EQ(control<QLineEdit>("txtArtiest2Buma")->text(), "Sonny");
}

// Automation states run on, off, on, off. Each switch to off clears opener and promo, a switch to
// on does not bring them back, and opener can still be ticked by hand while automation is off.
TEST_F(EditorWindow, UntickingAutomationUnticksOpenerAndPromo) {
  ScriptedMessages msgs;
  openNew();
  auto* automation = control<QCheckBox>("chkAuto");
  automation->click();
  control<QCheckBox>("chkOpener")->click();
  control<QCheckBox>("chkPromoVolg")->click();
  automation->click();
  EXPECT_FALSE(control<QCheckBox>("chkOpener")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("chkPromoVolg")->isChecked());
  automation->click();
  EXPECT_FALSE(control<QCheckBox>("chkOpener")->isChecked());
  control<QCheckBox>("chkOpener")->click();  // allowed while automation is off too
  automation->click();
  EXPECT_FALSE(control<QCheckBox>("chkOpener")->isChecked());
  control<QCheckBox>("chkOpener")->click();
  EXPECT_TRUE(control<QCheckBox>("chkOpener")->isChecked());
}

// Only digits are kept: from "1a-9. 7" the letter, minus sign, dot and blank are dropped, leaving
// "197". The same rule holds for the editable score combo.
TEST_F(EditorWindow, NumberBoxesTakeOnlyNumerals) {
  ScriptedMessages msgs;
  openNew();
  for (const char* box : {"txtJaar", "cobScore", "txtUren"}) {
    type(box, "1a-9. 7");
    QWidget* w = editor()->findChild<QWidget*>(box);
    const QString text = qobject_cast<QComboBox*>(w) ? qobject_cast<QComboBox*>(w)->currentText()
                                                     : qobject_cast<QLineEdit*>(w)->text();
    EXPECT_EQ(text, "197") << box;
  }
}

// An id missing from the list opens a new track with its defaults and shows no message.
TEST_F(EditorWindow, APickedIdThatTheListLacksGivesANewTrack) {
  insertTrack({{"Artiest", "X"}});
  ScriptedMessages msgs;
  auto* w = openOn(999);
  EXPECT_TRUE(w->isNewTrack());
  EXPECT_EQ(control<QComboBox>("cobCatMuziekBuma")->currentText(), "M");
  EXPECT_TRUE(msgs.asked().empty());
}

// Opening on an empty table gives a new track, and saving it inserts the one row.
TEST_F(EditorWindow, AnEmptyListGivesANewTrack) {
  ScriptedMessages msgs;
  auto* w = openOn(1);
  EXPECT_TRUE(w->isNewTrack());
  fillMinimal();
  save();
  EXPECT_EQ(tracks().size(), 1);
}

TEST_F(EditorWindow, APickInTheListWhileANewTrackIsOpenDoesNotTurnTheSaveIntoAChange) {
  const qint64 other = insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}, {"path", "/x.mp3"}});
  ScriptedMessages msgs;
  openNew();
  fillMinimal("queen", "innuendo");
  // The list asks for another track and shows the editor, which only comes to the front.
  showEditor(listRequest(other));
  save();
  ASSERT_EQ(tracks().size(), 2);
  EXPECT_EQ(track(other).text("Titel"), "Believe");
  EXPECT_EQ(tracks().last().text("Titel"), "INNUENDO");
  // Action 1 marks the insert of the new track; the test below expects 2 for a change to a stored
  // one.
  EXPECT_EQ(journal().first().integer("Action"), 1);
}

// A new-track request from the list while a stored track is shown leaves it shown, so the save is
// still a change: one row, journal action 2, not a new track.
TEST_F(EditorWindow, TheNewTrackButtonWhileATrackIsShownDoesNotTurnTheSaveIntoACopy) {
  Row stored = sampleTrack();
  stored.set("path", wav("w.wav", 2000));
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  showEditor(listRequest(std::nullopt));
  type("txtTitel", "Waterloo 2");
  save();
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(track(id).text("Titel"), "WATERLOO 2");
  EXPECT_EQ(journal().first().integer("Action"), 2);
  EXPECT_FALSE(editor()->isNewTrack());
}

// From a blank track, Next shows the list's first row, and the following save updates that row
// instead of inserting.
TEST_F(EditorWindow, MovingFromANewTrackShowsAStoredOneAndSavesIt) {
  const qint64 a = insertTrack({{"Artiest", "ABBA"}, {"Titel", "Eerste"}, {"Jaartal", 1980}, {"Type", "HITS"},
                                {"Taal", "Engels"}, {"Genre", "Pop"}, {"Tempo", "Snel"}, {"path", wav("a.wav", 1000)}});
  ScriptedMessages msgs;
  openNew();
  click("sdbNext");  // from a blank track: the first of the list
  EXPECT_EQ(control<QLineEdit>("txtTitel")->text(), "Eerste");
  EXPECT_FALSE(editor()->isNewTrack());
  type("txtTitel", "Eerste!");
  save();
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(track(a).text("Titel"), "EERSTE!");
}

// The rows are inserted as CHER, ABBA, QUEEN, BLØF but walked in the list's performer order, a, b,
// c, q. The fourth Next stays on q at the end. Then First gives a, Last gives q, and Previous
// gives c, which the caption follows.
TEST_F(EditorWindow, TheNavigationBarWalksTheListsQueryInItsOrder) {
  insertTrack({{"Artiest", "CHER"}, {"Titel", "c"}});
  const qint64 abba = insertTrack({{"Artiest", "ABBA"}, {"Titel", "a"}});
  insertTrack({{"Artiest", "QUEEN"}, {"Titel", "q"}});
  insertTrack({{"Artiest", "BLØF"}, {"Titel", "b"}});
  ScriptedMessages msgs;
  openOn(abba);
  const Query q = editor()->cursor().query();
  auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().window(wnd::kList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(q, list->currentQuery());  // the list's query with its sort
  QStringList seen{control<QLineEdit>("txtTitel")->text()};
  for (int i = 0; i < 4; ++i) {
    click("sdbNext");
    seen << control<QLineEdit>("txtTitel")->text();
  }
  click("sdbFirst");
  seen << control<QLineEdit>("txtTitel")->text();
  click("sdbLast");
  seen << control<QLineEdit>("txtTitel")->text();
  click("sdbPrevious");
  seen << control<QLineEdit>("txtTitel")->text();
  EXPECT_EQ(seen, (QStringList{"a", "b", "c", "q", "q", "a", "q", "c"}));
  EXPECT_EQ(editor()->windowTitle(), "CHER - c");
}

TEST_F(EditorWindow, LeavingShowsTheListAndClosesTheEditor) {
  const qint64 id = insertTrack({{"Artiest", "X"}});
  ScriptedMessages msgs;
  openOn(id);
  WindowRegistry::instance().close(wnd::kList);  // the list was closed meanwhile
  // Runs pending deleteLater deletions, so a list closed that way is really gone before Exit.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  click("cmdExit");
  // Lets the work queued by Exit run before the registry is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kEditor));
  QWidget* list = WindowRegistry::instance().window(wnd::kList);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  // Either the list's own window or its parent widget may carry the maximised state.
  EXPECT_TRUE(list->window()->isMaximized() || (list->parentWidget() && list->parentWidget()->isMaximized()));
  EXPECT_TRUE(msgs.asked().empty());
}

// Genres is loaded by the first pick, rows are then added directly to the reference database, and
// reloadList re-reads both lists.
TEST_F(EditorWindow, ReferenceListsFollowChangesMadeElsewhere) {
  ScriptedMessages msgs;
  openNew();
  pick("cobGenre", 0);
  refDb.insert("Genres", {{"Genre", "Blues"}});
  refDb.insert("Stemmen", {{"Stem", "Koor"}});
  editor()->reloadList("Genres");
  editor()->reloadList("Stemmen");
  pick("cobGenre", 0);
  EXPECT_EQ(control<QComboBox>("cobGenre")->currentText(), "Blues");
  control<LookupCombo>("cobStem")->ensureLoaded();
  // In name order the voices are Duet, Koor, Man, Vrouw, so "Koor" is item 1.
  EXPECT_EQ(control<QComboBox>("cobStem")->itemText(1), "Koor");  // name order after a maintenance window
}

}  // namespace
