// The reference lists of the editor: the "+" buttons, what the lists do when
// the user enters, clicks, types in, chooses from or commits them, F2, and
// their use from the keyboard alone.
#include "EditorTestSupport.h"

#include "editor/EditorWindows.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using EditorLists = EditorTest;

// Current text of a list, used for the before and after comparisons.
QString listText(QComboBox* c) { return c->currentText(); }

// ---- Quick adds: one table over the six buttons.

struct QuickAddCase {
  const char* name;
  const char* button;
  const char* table;
  const char* column;
  // Object name of the combo box that should show the added entry.
  const char* list;
  const char* prompt;
  const char* title;
  std::optional<QString> answer;  // nothing: Cancel
  QString stored;                 // what the table then holds; empty: nothing added
  QString duplicateMessage;       // shown instead of adding
};

void PrintTo(const QuickAddCase& c, std::ostream* os) { *os << c.name; }

// Adds the genre été before each case, so GenreDuplicateWithAccents can type ÉTÉ and meet a row
// that differs only in the case of accented letters.
class QuickAdds : public EditorTest, public ::testing::WithParamInterface<QuickAddCase> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    refDb.insert("Genres", {{"Genre", "été"}});  // an accented name, for the duplicate in another case
  }
};

TEST_P(QuickAdds, StoreTheNameAsTheButtonSaysOrRefuseIt) {
  const QuickAddCase& c = GetParam();
  ScriptedMessages msgs;
  // Queues the text answer, or Cancel when the case has no answer.
  if (c.answer) msgs.answerText(*c.answer); else msgs.answer(msg::Answer::Cancel);
  openNew();
  auto* list = control<QComboBox>(c.list);
  // Empties the list first, so any text it shows later comes from the add; cobStem is not typed
  // into, and the empty text goes to txtTitel instead.
  type(c.list == QString("cobStem") ? "txtTitel" : c.list, "");  // the list starts empty
  const QString before = listText(list);
  // Row count before the click, so an insert can be told from none.
  const qint64 rowsBefore = refDb.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(c.table)).toLongLong();
  click(c.button);

  ASSERT_GE(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].kind, msg::Kind::Input);
  EXPECT_EQ(msgs.asked()[0].text, c.prompt);
  EXPECT_EQ(msgs.asked()[0].title, c.title);
  EXPECT_EQ(msgs.asked()[0].start, "");
  const qint64 rowsAfter = refDb.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(c.table)).toLongLong();
  // Three outcomes: a duplicate message with nothing stored, no add on Cancel or an empty answer,
  // or exactly one new row that the list then shows.
  if (!c.duplicateMessage.isEmpty()) {
    ASSERT_EQ(msgs.asked().size(), 2u);
    EXPECT_EQ(msgs.asked()[1].text, c.duplicateMessage);
    EXPECT_EQ(msgs.asked()[1].title, "Foutieve ingave");
    EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::None);
    EXPECT_EQ(msgs.asked()[1].buttons, msg::Buttons::Ok);
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_EQ(listText(list), before);
  } else if (c.stored.isEmpty()) {
    EXPECT_EQ(msgs.asked().size(), 1u);
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_EQ(listText(list), before);
  } else {
    EXPECT_EQ(msgs.asked().size(), 1u);
    EXPECT_EQ(rowsAfter, rowsBefore + 1);
    // The newest row by id is the one just added.
    const auto row = refDb.rows(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY id DESC LIMIT 1").arg(c.column, c.table));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].text(c.column), c.stored);  // compared exactly, case included
    EXPECT_EQ(listText(list), c.stored);
    // The list offers it from now on.
    EXPECT_GE(list->findText(c.stored, Qt::MatchExactly | Qt::MatchCaseSensitive), 0);
  }
}

// 300 characters, to check a long genre is stored whole.
const QString kLongName = QString(300, QLatin1Char('x'));

// Performers are upper-cased (the o'jays becomes THE O'JAYS, édith piaf becomes ÉDITH PIAF); the
// other lists keep the text exactly, quotes, percent, underscore, blanks only and markup included;
// duplicates match regardless of case, accented letters too; and an empty answer adds nothing.
INSTANTIATE_TEST_SUITE_P(
    SixButtons, QuickAdds,
    ::testing::Values(
        QuickAddCase{"PerformerUpperCased", "cmdUitv", "Uitvoerder", "Uitvoerder", "dbcUitvoerders",
                     "Geef naam van nieuwe uitvoerder", "Nieuwe Uitvoerder", QString("the o'jays"), "THE O'JAYS", {}},
        QuickAddCase{"SecondPerformerUpperCased", "cmdUitv2", "Uitvoerder", "Uitvoerder", "cobArtiest2",
                     "Geef naam van nieuwe uitvoerder", "Nieuwe Uitvoerder", QString("édith piaf"), "ÉDITH PIAF", {}},
        QuickAddCase{"LanguageAsTyped", "cmdTaal", "Talen", "Taal", "cobTaal", "Geef nieuwe Taal", "Nieuwe Taal",
                     QString("zuid-\"Afrikaans\" 100%_"), "zuid-\"Afrikaans\" 100%_", {}},
        QuickAddCase{"TempoAsTyped", "cmdTempo", "Tempos", "Tempo", "cobTempo", "Geef nieuw tempo", "Nieuw Tempo",
                     QString("zeer Snel"), "zeer Snel", {}},
        QuickAddCase{"GenreBlanksOnly", "cmdGenre", "Genres", "Genre", "cobGenre", "Geef nieuw Genre", "Nieuw Genre",
                     QString("   "), "   ", {}},
        QuickAddCase{"GenreLong", "cmdGenre", "Genres", "Genre", "cobGenre", "Geef nieuw Genre", "Nieuw Genre",
                     kLongName, kLongName, {}},
        QuickAddCase{"VoiceAsTyped", "cmdStem", "Stemmen", "Stem", "cobStem", "Geef nieuwe Stem", "Nieuwe Stem",
                     QString("koor & <b>solo</b>"), "koor & <b>solo</b>", {}},
        QuickAddCase{"PerformerDuplicateInOtherCase", "cmdUitv", "Uitvoerder", "Uitvoerder", "dbcUitvoerders",
                     "Geef naam van nieuwe uitvoerder", "Nieuwe Uitvoerder", QString("cher"), {},
                     "Uitvoerder staat reeds in lijst!"},
        QuickAddCase{"SecondPerformerDuplicate", "cmdUitv2", "Uitvoerder", "Uitvoerder", "cobArtiest2",
                     "Geef naam van nieuwe uitvoerder", "Nieuwe Uitvoerder", QString("Queen"), {},
                     "Uitvoerder staat reeds in lijst!"},
        QuickAddCase{"LanguageDuplicate", "cmdTaal", "Talen", "Taal", "cobTaal", "Geef nieuwe Taal", "Nieuwe Taal",
                     QString("ENGELS"), {}, "Taal staat reeds in lijst!"},
        QuickAddCase{"TempoDuplicate", "cmdTempo", "Tempos", "Tempo", "cobTempo", "Geef nieuw tempo", "Nieuw Tempo",
                     QString("snel"), {}, "Tempo staat reeds in lijst!"},
        QuickAddCase{"GenreDuplicateWithAccents", "cmdGenre", "Genres", "Genre", "cobGenre", "Geef nieuw Genre",
                     "Nieuw Genre", QString("ÉTÉ"), {}, "Genre staat reeds in lijst!"},
        QuickAddCase{"VoiceDuplicate", "cmdStem", "Stemmen", "Stem", "cobStem", "Geef nieuwe Stem", "Nieuwe Stem",
                     QString("DUET"), {}, "Stem staat reeds in lijst!"},
        QuickAddCase{"PerformerCancelled", "cmdUitv", "Uitvoerder", "Uitvoerder", "dbcUitvoerders",
                     "Geef naam van nieuwe uitvoerder", "Nieuwe Uitvoerder", std::nullopt, {}, {}},
        QuickAddCase{"LanguageEmptyAnswer", "cmdTaal", "Talen", "Taal", "cobTaal", "Geef nieuwe Taal", "Nieuwe Taal",
                     QString(""), {}, {}},
        QuickAddCase{"VoiceCancelled", "cmdStem", "Stemmen", "Stem", "cobStem", "Geef nieuwe Stem", "Nieuwe Stem",
                     std::nullopt, {}, {}}),
    [](const ::testing::TestParamInfo<QuickAddCase>& info) { return std::string(info.param.name); });

TEST_F(EditorLists, ButtonsCarryTheirTooltips) {
  ScriptedMessages msgs;
  openNew();
  // The buttons that open maintenance windows say so in their tooltips.
  EXPECT_EQ(control<QPushButton>("cmdStem")->toolTip(), "Stemmen bijvoegen en/of verwijderen");
  EXPECT_EQ(control<QPushButton>("cmdFades")->toolTip(), "Fade-types bijvoegen en/of verwijderen");
  EXPECT_EQ(control<QPushButton>("cmdUitv")->toolTip(), "Uitvoerders bijvoegen en/of verwijderen");
  EXPECT_EQ(control<QPushButton>("cmdTempo")->toolTip(), "Tempo's bijvoegen en/of verwijderen");
}

TEST_F(EditorLists, AFailingAddIsReportedAndStoresNothing) {
  ScriptedMessages msgs;
  openNew();
  pickText("cobTaal", "Frans");
  // The table is gone under the window: the add fails other than by a duplicate.
  Database other = inst.open("data.mdb");
  other.exec("DROP TABLE Talen");
  msgs.answerText("Duits");
  click("cmdTaal");
  ASSERT_EQ(msgs.asked().size(), 2u);
  // The failure comes as a Critical message, and the list keeps Frans.
  EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Critical);  // the error report
  EXPECT_NE(msgs.asked()[1].text, "Taal staat reeds in lijst!");
  EXPECT_EQ(control<QComboBox>("cobTaal")->currentText(), "Frans");
}

TEST_F(EditorLists, AVoiceAddedIsTheVoiceSaved) {
  ScriptedMessages msgs;
  openNew();
  fillMinimal();
  pickText("cobStem", "Man");
  msgs.answerText("Koor");
  click("cmdStem");
  // The new voice's id is shown in lblStemVar and replaces Man as the track's Stem column on save.
  const qint64 koor = refDb.scalar("SELECT id FROM Stemmen WHERE Stem = ?", {"Koor"}).toLongLong();
  ASSERT_GT(koor, 0);
  EXPECT_EQ(control<QComboBox>("cobStem")->currentText(), "Koor");
  EXPECT_EQ(control<QLabel>("lblStemVar")->text(), QString::number(koor));
  save();
  EXPECT_EQ(tracks().first().integer("Stem"), koor);
}

TEST_F(EditorLists, TheFadeButtonShowsItsWindowWithoutWaiting) {
  ScriptedMessages msgs;
  int created = 0;
  // A factory that counts its calls shows whether F2 creates the window again.
  WindowRegistry::instance().define("frmFades", {WindowKind::TopLevel, false, [&created] {
                                                   ++created;
                                                   auto* w = new QWidget;
                                                   w->setObjectName("frmFades");
                                                   return w;
                                                 }});
  openNew();
  click("cmdFades");
  QWidget* fades = WindowRegistry::instance().window("frmFades");
  ASSERT_NE(fades, nullptr);
  EXPECT_TRUE(fades->isVisible());
  // cmdFades shows the window modeless, so the editor goes on at once.
  EXPECT_EQ(fades->windowModality(), Qt::NonModal);
  // F2 in the fade-out list while the window is open: brought forward, not loaded again, not modal.
  control<QComboBox>("cobFade")->setFocus();
  keys({Qt::Key_F2});
  // F2 reuses the window already open: the factory ran only once, and the window stays modeless.
  EXPECT_EQ(created, 1);
  EXPECT_EQ(fades->windowModality(), Qt::NonModal);
  EXPECT_TRUE(msgs.asked().empty());
}

// ---- F2: the maintenance windows, by name through the registry.

TEST_F(EditorLists, F2ShowsTheListsWindowModelessButTheFadeTypesModal) {
  ScriptedMessages msgs;
  // Registers plain widgets under both names, so F2 has a window to create.
  for (const char* name : {"frmTalen", "frmFades"})
    WindowRegistry::instance().define(name, {WindowKind::TopLevel, false, [name] {
                                               auto* w = new QWidget;
                                               w->setObjectName(name);
                                               return w;
                                             }});
  openNew();
  activate();
  // Languages: shown, and the editor goes on at once.
  control<QComboBox>("cobTaal")->setFocus();
  keys({Qt::Key_F2});
  QWidget* talen = WindowRegistry::instance().window("frmTalen");
  ASSERT_NE(talen, nullptr);
  EXPECT_TRUE(talen->isVisible());
  EXPECT_EQ(talen->windowModality(), Qt::NonModal);

  // Fade-out types: the editor waits until the window is closed.
  bool sawModal = false;
  // The modal F2 blocks until the window closes, so the check and the close run from a timer
  // inside that wait.
  QTimer::singleShot(50, [&sawModal] {
    QWidget* fades = WindowRegistry::instance().window("frmFades");
    sawModal = fades && fades->isVisible() && QApplication::activeModalWidget() == fades;
    if (fades) fades->close();
  });
  activate();
  control<QComboBox>("cobFade")->setFocus();
  keys({Qt::Key_F2});
  EXPECT_TRUE(sawModal);
  // Closing deletes the window later; delivering the deferred deletes lets isLoaded report it
  // gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmFades"));
}

TEST_F(EditorLists, F2OnAWindowNotYetDefinedDoesNothing) {
  ScriptedMessages msgs;
  openNew();
  activate();
  control<QComboBox>("cobGenre")->setFocus();
  // frmGenres is never registered here, so F2 loads no window and shows no message; Escape first
  // closes any list dropped down by entering.
  keys({Qt::Key_Escape, Qt::Key_F2});
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmGenres"));
  EXPECT_TRUE(msgs.asked().empty());
}

TEST_F(EditorLists, AClosingMaintenanceWindowRequeriesOnlyAnOpenEditor) {
  ScriptedMessages msgs;
  // Without an open editor the requery loads nothing, so no editor window appears.
  requeryEditorList("Genres");  // no editor: nothing is loaded
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kEditor));
  openNew();
  pickText("cobGenre", "Pop");
  refDb.insert("Genres", {{"Genre", "Blues"}});
  // After the requery the new Blues row can be picked from the open editor.
  requeryEditorList("Genres");
  pickText("cobGenre", "Blues");
  EXPECT_EQ(control<QComboBox>("cobGenre")->currentText(), "Blues");
}

// ---- Entering, clicking, typing, choosing and committing.

TEST_F(EditorLists, EnteringAListDropsItDownAPressOnlyWhenItIsEmpty) {
  ScriptedMessages msgs;
  openNew();
  activate();
  auto* taal = control<QComboBox>("cobTaal");
  control<QLineEdit>("txtJaar")->setFocus();
  keys({Qt::Key_Tab});  // the year box, then the mood and score lists, ... : walk to the language list
  // Tabs until the language list has focus or shows its drop-down, at most ten more times, so a
  // different tab order fails instead of looping.
  for (int i = 0; i < 10 && QApplication::focusWidget() != taal && !taal->view()->isVisible(); ++i) keys({Qt::Key_Tab});
  EXPECT_TRUE(taal->view()->isVisible()) << "entering the list by Tab drops it down";
  keys({Qt::Key_Escape});
  EXPECT_FALSE(taal->view()->isVisible());

  // A press on the list's text while it holds text: no drop-down; empty: drop-down.
  auto* genre = control<QComboBox>("cobGenre");
  pickText("cobGenre", "Rock");
  // A click in the middle of the text: no drop-down while the list holds Rock, but a drop-down
  // once it is empty.
  QTest::mouseClick(genre->lineEdit(), Qt::LeftButton, {}, genre->lineEdit()->rect().center());
  EXPECT_FALSE(genre->view()->isVisible());
  type("cobGenre", "");
  QTest::mouseClick(genre->lineEdit(), Qt::LeftButton, {}, genre->lineEdit()->rect().center());
  EXPECT_TRUE(genre->view()->isVisible());
  keys({Qt::Key_Escape});
}

TEST_F(EditorLists, ThePerformerCompletesAsOneTypesAndIsChosenOnLeaving) {
  ScriptedMessages msgs;
  // The two tracks make ABBA and CHER entries of the performer list.
  insertTrack({{"Artiest", "ABBA"}, {"Titel", "Waterloo"}});
  insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}});
  auto* w = openNew();
  activate();
  auto* performer = control<QComboBox>("dbcUitvoerders");
  performer->setFocus();  // entering drops the list down; typing goes on in its text
  ASSERT_TRUE(performer->view()->isVisible());
  typeKeys("ab");
  EXPECT_EQ(performer->currentText(), "ABBA");  // completed without regard to case
  // The completed part BA is selected, so typing goes on over it.
  EXPECT_EQ(performer->lineEdit()->selectedText(), "BA");
  EXPECT_EQ(w->windowTitle(), "ABBA - ");
  keys({Qt::Key_Tab});
  EXPECT_FALSE(performer->view()->isVisible());
  EXPECT_NE(QApplication::focusWidget(), performer);
  // Leaving by Tab chooses the entry, which copies it to txtArtiest1Buma.
  EXPECT_EQ(control<QLineEdit>("txtArtiest1Buma")->text(), "ABBA");  // chosen: the rights artist follows
  type("txtTitel", "Waterloo");
  fillMinimal("", "waterloo");
  // fillMinimal typed the performer again as "" ...: choose it once more by keys alone.
  performer->setFocus();
  typeKeys("ch");
  // Return commits the completed CHER, and the save then asks nothing.
  keys({Qt::Key_Return});
  EXPECT_EQ(performer->currentText(), "CHER");
  save();
  ASSERT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  EXPECT_EQ(tracks().last().text("Artiest"), "CHER");
}

TEST_F(EditorLists, ATypedNameThatIsNoEntryStaysAsTyped) {
  ScriptedMessages msgs;
  openNew();
  activate();
  auto* performer = control<QComboBox>("dbcUitvoerders");
  performer->setFocus();
  typeKeys("ab");
  // Delete removes the selected completion and leaves the typed AB.
  keys({Qt::Key_Delete});  // the completion is taken away
  EXPECT_EQ(performer->currentText(), "AB");
  typeKeys("x");
  EXPECT_EQ(performer->currentText(), "ABx");
  keys({Qt::Key_Tab});
  EXPECT_EQ(performer->currentText(), "ABx");
  // A name not in the list is kept on leaving, but nothing is chosen, so txtArtiest1Buma stays
  // empty.
  EXPECT_EQ(control<QLineEdit>("txtArtiest1Buma")->text(), "");  // nothing was chosen
}

TEST_F(EditorLists, ArrowsAndTypeAheadPickWithoutOpeningTheList) {
  ScriptedMessages msgs;
  openNew();
  activate();
  auto* voice = control<QComboBox>("cobStem");  // entering it does not drop it down
  voice->setFocus();
  EXPECT_FALSE(voice->view()->isVisible());
  // Down steps through entries without dropping the list down; lblStemVar shows the chosen entry's
  // id, Vrouw 2 and Duet 3, and typing d jumps to Duet.
  keys({Qt::Key_Down});
  EXPECT_EQ(voice->currentText(), "Man");
  keys({Qt::Key_Down});
  EXPECT_EQ(voice->currentText(), "Vrouw");
  EXPECT_EQ(control<QLabel>("lblStemVar")->text(), "2");
  typeKeys("d");
  EXPECT_EQ(voice->currentText(), "Duet");
  EXPECT_EQ(control<QLabel>("lblStemVar")->text(), "3");
  EXPECT_FALSE(voice->view()->isVisible());

  // The fade-out types likewise, by keys alone.
  auto* fade = control<QComboBox>("cobFade");
  fade->setFocus();
  // Two Downs reach Lang in the fade-out list, which also stays closed.
  keys({Qt::Key_Down, Qt::Key_Down});
  EXPECT_EQ(fade->currentText(), "Lang");
  EXPECT_FALSE(fade->view()->isVisible());
}

TEST_F(EditorLists, ProgramSetTextsRaiseNoChoice) {
  Row t = sampleTrack();
  // The stored rights artists differ from the performers, so only a real choice can overwrite
  // them.
  t.set("Artiest1SABUMA", "Anders");
  t.set("Artiest2SABUMA", "Ook anders");
  t.set("path", wav("w.wav", 1000));
  const qint64 id = insertTrack(t);
  ScriptedMessages msgs;
  openOn(id);
  activate();
  // Walking through the performer lists changes nothing.
  control<QComboBox>("dbcUitvoerders")->setFocus();
  // Walking through both performer lists sets no rights artist, because texts set by the program
  // are not choices.
  keys({Qt::Key_Escape, Qt::Key_Tab});
  control<QComboBox>("cobArtiest2")->setFocus();
  keys({Qt::Key_Tab});
  EXPECT_EQ(control<QLineEdit>("txtArtiest1Buma")->text(), "Anders");
  EXPECT_EQ(control<QLineEdit>("txtArtiest2Buma")->text(), "Ook anders");
  // The second performer chosen: its rights artist follows.
  pickText("cobArtiest2", "QUEEN");
  // Choosing the second performer changes only txtArtiest2Buma.
  EXPECT_EQ(control<QLineEdit>("txtArtiest2Buma")->text(), "QUEEN");
  EXPECT_EQ(control<QLineEdit>("txtArtiest1Buma")->text(), "Anders");
}

TEST_F(EditorLists, CommittingAPerformerShowsItsTracksAndUpperCasesIt) {
  const QString name = "O'BRIEN \"THE KID\"";
  const qint64 first = insertTrack({{"Artiest", name}, {"Titel", "Zulu"}});
  insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}});
  // Two tracks carry the performer in different cases, and CHER lies between them in id order.
  const qint64 second = insertTrack({{"Artiest", "o'brien \"the kid\""}, {"Titel", "Alpha"}});
  ScriptedMessages msgs;
  auto* w = openNew();
  // Tab index 2 holds the dbgMaster grid, so it is in view.
  control<QTabWidget>("tabBewerk")->setCurrentIndex(2);  // the grid in view
  activate();
  auto* performer = control<QComboBox>("dbcUitvoerders");
  performer->setFocus();
  typeKeys("o'brien \"the kid\"");
  // Committing the lower-case name shows the stored upper-case one, and the grid lists both of its
  // tracks.
  keys({Qt::Key_Return});
  EXPECT_EQ(performer->currentText(), name);
  EXPECT_EQ(w->windowTitle(), name + " - ");
  auto* grid = control<QTableView>("dbgMaster");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  // The table's own order: as stored, not by title.
  int idColumn = -1;
  // Finds the id column by header, so the check does not depend on column order; the Zulu row
  // comes before Alpha, so rows follow id, not title.
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal).toString() == "id") idColumn = c;
  ASSERT_GE(idColumn, 0);
  EXPECT_EQ(grid->model()->index(0, idColumn).data().toLongLong(), first);
  EXPECT_EQ(grid->model()->index(1, idColumn).data().toLongLong(), second);
}

}  // namespace
