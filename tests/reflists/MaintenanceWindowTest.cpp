// The six maintenance windows as the user meets them: captions, toolbars,
// order, New and Save with their messages, Delete, and what the data control
// writes when the user moves on or closes the window.
#include "RefListTestSupport.h"

#include "data/Schema.h"
#include "editor/EditorWindows.h"
#include "widgets/EditorAccess.h"
#include "widgets/LookupCombo.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QAbstractItemView>
#include <functional>

namespace {

struct Member {
  const char* window;
  const char* caption;
  bool topLevel;
  const char* table;
  const char* column;
  const char* box;  // the name box
  const char* label;
  const char* toolbar;
  const char* tips[5];
  const char* deleteTitle;
  const char* duplicate;
  const char* noName;
  bool upperCase;  // names stored in upper case at Save and at Close
};

const Member kMembers[] = {
    {"frmGenres", "Genres bijvoegen/verwijderen", true, "Genres", "Genre", "Text2", "Genre", "tlbGenre",
     {"Genre toevoegen", "Genre verwijderen", "Genre opzoeken", "Verlaat dit scherm", "Bewaar de wijziging"},
     "Genre verwijderen", "Genre bestaat reeds", "Geef een genre in", false},
    {"frmTalen", "Talen bijvoegen/verwijderen", false, "Talen", "Taal", "Text2", "Taal", "tlbTaal",
     {"Taal toevoegen", "Taal verwijderen", "Taal zoeken", "Verlaat dit scherm", "Bewaar de wijziging"},
     "Taal verwijderen", "Taal bestaat reeds", "Geef een taal in", false},
    {"frmTempos", "Tempo's bijvoegen/verwijderen", false, "Tempos", "Tempo", "Text2", "Tempo", "tlbTempo",
     {"Tempo toevoegen", "Tempo verwijderen", "Tempo zoeken", "Verlaat dit scherm", "Wijziging bewaren"},
     "Tempo verwijderen", "Tempo bestaat reeds", "Geef een tempo in", false},
    {"frmUitvoerders", "Uitvoerders bijvoegen/verwijderen", false, "Uitvoerder", "Uitvoerder", "txtUitv",
     "Uitvoerder(s)", "tlbUitv",
     {"Uitvoerder toevoegen", "Uitvoerder verwijderen", "Uitvoerder zoeken", "Verlaat dit scherm",
      "Wijziging bewaren"},
     "Uitvoerder verwijderen", "Uitvoerder bestaat reeds", "Geef een uitvoerder in", true},
    {"frmStemmen", "Stemmen", false, "Stemmen", "Stem", "Text2", "Stem", "tlbStemmen",
     {"Stem toevoegen", "Stem verwijderen", "Stem opzoeken", "Verlaat dit scherm", "Bewaar de wijziging"},
     "Stem verwijderen", "Stem bestaat reeds", "Geef een stem in", false},
    {"frmFades", "FadeOutTijden", true, "Fades", "Desc", "Text1", "Omschrijving", "tlbFade",
     {"Fade toevoegen", "Fade verwijderen", "Fade opzoeken", "Verlaat dit scherm", "Bewaar de wijziging"},
     "Fade verwijderen", "Fade bestaat reeds", "Geef een omschrijving in", false},
};

void PrintTo(const Member& m, std::ostream* os) { *os << m.window; }

class MaintenanceTest : public RefListTest {
 protected:
  void addNames(const char* table, const char* column, const QStringList& names) {
    for (const QString& n : names) refDb.insert(table, {{column, n}});
  }
  QStringList stored(const char* table, const char* column) { return names(refDb, table, column); }
};

class EveryMember : public MaintenanceTest, public ::testing::WithParamInterface<Member> {};

TEST_P(EveryMember, OpensOnTheFirstNameWithItsToolbarAndMessages) {
  const Member& m = GetParam();
  addNames(m.table, m.column, {"beta", "Alpha", "gamma"});
  QWidget* w = show(m.window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), m.caption);
  EXPECT_EQ(qobject_cast<QMdiSubWindow*>(w->parentWidget()) == nullptr, m.topLevel) << "kind of window";
  auto* box = child<QLineEdit>(w, m.box);
  ASSERT_NE(box, nullptr);
  QLabel* label = nullptr;
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->buddy() == box) label = l;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), m.label);

  // The first name in the case-blind order, the save button hidden.
  EXPECT_EQ(box->text(), "Alpha");
  EXPECT_EQ(visibleTips(w, m.toolbar), (QStringList{m.tips[0], m.tips[1], m.tips[2], m.tips[3]}));
  navigate(w, "sdbNext");
  EXPECT_EQ(box->text(), "beta");
  navigate(w, "sdbLast");
  EXPECT_EQ(box->text(), "gamma");

  // Delete answered No changes nothing.
  clickButton(w, m.toolbar, 2);
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].text, "Bent U er zeker van ?");
  EXPECT_EQ(messages.asked()[0].title, m.deleteTitle);
  EXPECT_EQ(messages.asked()[0].icon, msg::Icon::Question);
  EXPECT_EQ(messages.asked()[0].buttons, msg::Buttons::YesNo);
  EXPECT_EQ(stored(m.table, m.column).size(), 3);
  messages.clear();

  // New: the save button shows, the other four are disabled.
  clickButton(w, m.toolbar, 1);
  EXPECT_EQ(visibleTips(w, m.toolbar),
            (QStringList{m.tips[0], m.tips[1], m.tips[2], m.tips[3], m.tips[4]}));
  EXPECT_EQ(enabledButtons(w, m.toolbar), (QList<bool>{false, false, false, false, true}));
  EXPECT_EQ(box->text(), "");

  // A name listed already but for its case: the window's message, the name kept as typed.
  typeOver(box, "BETA");
  clickButton(w, m.toolbar, 5);
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].text, m.duplicate);
  EXPECT_EQ(messages.asked()[0].title, "Foutieve ingave");
  EXPECT_EQ(messages.asked()[0].icon, msg::Icon::None);
  EXPECT_EQ(messages.asked()[0].buttons, msg::Buttons::Ok);
  EXPECT_EQ(enabledButtons(w, m.toolbar), (QList<bool>{true, true, true, true, false}));
  EXPECT_EQ(box->text(), "BETA");
  EXPECT_EQ(stored(m.table, m.column), (QStringList{"beta", "Alpha", "gamma"}));
}

// An entry needs a name: a new one without (or of blanks only) is refused at
// Save as a duplicate is, and stays pending; a name typed away is refused when
// the user moves on, and the entry keeps its name.
TEST_P(EveryMember, AnEntryWithoutANameIsRefused) {
  const Member& m = GetParam();
  addNames(m.table, m.column, {"Alpha"});
  QWidget* w = show(m.window);
  for (const QString& typed : {QString(), QStringLiteral("   ")}) {
    const QStringList before = stored(m.table, m.column);
    messages.clear();
    clickButton(w, m.toolbar, 1);
    typeOver(w, m.box, typed);
    clickButton(w, m.toolbar, 5);
    ASSERT_EQ(messages.asked().size(), 1u) << '"' << typed.toStdString() << '"';
    EXPECT_EQ(messages.asked()[0].text, m.noName);
    EXPECT_EQ(messages.asked()[0].title, "Foutieve ingave");
    EXPECT_EQ(messages.asked()[0].buttons, msg::Buttons::Ok);
    EXPECT_EQ(enabledButtons(w, m.toolbar), (QList<bool>{true, true, true, true, false}));
    EXPECT_EQ(stored(m.table, m.column), before);
    EXPECT_EQ(refDb.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(m.table)).toInt(), before.size());
    messages.clear();
    if (typed.isEmpty()) {
      // Nothing typed at all: moving on drops it, as any untouched new entry.
      navigate(w, "sdbFirst");
      EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
      EXPECT_EQ(text(w, m.box), before.first());
      EXPECT_EQ(stored(m.table, m.column), before);
      continue;
    }
    // Moving on tries it once more, refuses it again and stays on it.
    navigate(w, "sdbFirst");
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_TRUE(messages.asked()[0].text.contains(m.noName)) << messages.asked()[0].text.toStdString();
    EXPECT_EQ(text(w, m.box), typed);
    // Put right, it is written.
    typeOver(w, m.box, typed + "Beta");
    navigate(w, "sdbFirst");
    EXPECT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(stored(m.table, m.column), before + QStringList{typed + "Beta"});
    navigate(w, "sdbFirst");
  }
  // A stored name typed away: refused on a move and at the close, which goes without it.
  const QStringList before = stored(m.table, m.column);
  messages.clear();
  typeOver(w, m.box, " ");
  navigate(w, "sdbLast");
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_TRUE(messages.asked()[0].text.contains(m.noName)) << messages.asked()[0].text.toStdString();
  messages.clear();
  w->close();
  settle();
  EXPECT_EQ(messages.asked().size(), 1u);
  EXPECT_FALSE(isLoaded(m.window));
  EXPECT_EQ(stored(m.table, m.column), before);
}

// A new entry refused as a duplicate, then given another name, is written
// when the window closes, as any pending entry that holds a typed name.
TEST_P(EveryMember, ARefusedNewEntryPutRightIsWrittenAtTheClose) {
  const Member& m = GetParam();
  addNames(m.table, m.column, {"Zacht"});
  QWidget* w = show(m.window);
  clickButton(w, m.toolbar, 1);
  typeOver(w, m.box, "zacht");
  const bool fade = QString(m.window) == "frmFades";
  if (fade) typeOver(w, "Text2", "2500");
  clickButton(w, m.toolbar, 5);
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].text, m.duplicate);
  typeOver(w, m.box, "Lang");
  clickButton(w, m.toolbar, 4);  // "Verlaat dit scherm"
  settle();
  EXPECT_EQ(messages.asked().size(), 1u) << messages.texts().join("|").toStdString();
  EXPECT_FALSE(isLoaded(m.window));
  EXPECT_EQ(stored(m.table, m.column), (QStringList{"Zacht", m.upperCase ? "LANG" : "Lang"}));
  if (fade) EXPECT_EQ(refDb.rows("SELECT FadeTime FROM Fades ORDER BY id")[1].integer("FadeTime"), 2500);
}

INSTANTIATE_TEST_SUITE_P(Lists, EveryMember, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.window); });

TEST_F(MaintenanceTest, SaveStoresTheNameAsTypedAndShowsIt) {
  addNames("Genres", "Genre", {"Pop"});
  QWidget* w = show("frmGenres");
  clickButton(w, "tlbGenre", 1);
  typeOver(w, "Text2", "  Nieuwe Golf ");
  clickButton(w, "tlbGenre", 5);
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(stored("Genres", "Genre"), (QStringList{"Pop", "  Nieuwe Golf "}));
  EXPECT_EQ(text(w, "Text2"), "  Nieuwe Golf ");
  EXPECT_EQ(enabledButtons(w, "tlbGenre"), (QList<bool>{true, true, true, true, false}));
  // The stored entry stands in its place: before it the entry sorted first.
  navigate(w, "sdbNext");
  EXPECT_EQ(text(w, "Text2"), "Pop");
}

// From the keyboard alone: Tab reaches the toolbar, Space presses New, the
// name is typed where the focus went, and Save is reached the same way.
TEST_F(MaintenanceTest, AnEntryIsAddedFromTheKeyboardAlone) {
  addNames("Tempos", "Tempo", {"Traag"});
  QWidget* w = show("frmTempos");
  auto* bar = child<QToolBar>(w, "tlbTempo");
  QWidget* add = bar->widgetForAction(bar->actions()[0]);
  EXPECT_TRUE(add->focusPolicy() & Qt::TabFocus);
  add->setFocus(Qt::TabFocusReason);
  QTest::keyClick(add, Qt::Key_Space);
  settle();
  typeKeys(QApplication::focusWidget(), "Snel");
  EXPECT_EQ(text(w, "Text2"), "Snel");
  QWidget* saveButton = bar->widgetForAction(bar->actions()[4]);
  saveButton->setFocus(Qt::TabFocusReason);
  QTest::keyClick(saveButton, Qt::Key_Space);
  settle();
  EXPECT_EQ(stored("Tempos", "Tempo"), (QStringList{"Traag", "Snel"}));
}

TEST_F(MaintenanceTest, AnEntryRefusedForAnotherReasonIsReportedAndStaysPending) {
  refDb.exec("CREATE TRIGGER no_rock BEFORE INSERT ON Genres WHEN NEW.Genre = 'Rock' "
             "BEGIN SELECT RAISE(ABORT, 'geweigerd door de database'); END");
  addNames("Genres", "Genre", {"Pop"});
  QWidget* w = show("frmGenres");
  clickButton(w, "tlbGenre", 1);
  typeOver(w, "Text2", "Rock");
  clickButton(w, "tlbGenre", 5);
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].title, "Foutieve ingave");
  EXPECT_TRUE(messages.asked()[0].text.contains("geweigerd door de database")) << messages.asked()[0].text.toStdString();
  EXPECT_EQ(text(w, "Text2"), "Rock");
  EXPECT_EQ(stored("Genres", "Genre"), QStringList{"Pop"});
  // Closing tries the pending entry once more, tells the refusal and closes without it.
  messages.clear();
  w->close();
  settle();
  EXPECT_EQ(messages.asked().size(), 1u);
  EXPECT_FALSE(isLoaded("frmGenres"));
  EXPECT_EQ(stored("Genres", "Genre"), QStringList{"Pop"});
}

TEST_F(MaintenanceTest, ASaveAfterTheNewEntryWasWrittenOnAMoveOnlyRestoresTheToolbar) {
  addNames("Talen", "Taal", {"Engels", "Frans"});
  QWidget* w = show("frmTalen");
  clickButton(w, "tlbTaal", 1);
  typeOver(w, "Text2", "Duits");
  navigate(w, "sdbNext");  // the pending entry is written; the toolbar stays in the adding state
  EXPECT_EQ(stored("Talen", "Taal"), (QStringList{"Engels", "Frans", "Duits"}));
  EXPECT_EQ(text(w, "Text2"), "Engels");
  EXPECT_EQ(enabledButtons(w, "tlbTaal"), (QList<bool>{false, false, false, false, true}));
  clickButton(w, "tlbTaal", 5);
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(enabledButtons(w, "tlbTaal"), (QList<bool>{true, true, true, true, false}));
  EXPECT_EQ(stored("Talen", "Taal").size(), 3);
}

TEST_F(MaintenanceTest, AnUntouchedNewEntryIsDroppedWhenTheUserMovesOn) {
  addNames("Tempos", "Tempo", {"Snel", "Traag"});
  QWidget* w = show("frmTempos");
  navigate(w, "sdbNext");
  clickButton(w, "tlbTempo", 1);
  navigate(w, "sdbPrevious");  // from the entry shown before New
  EXPECT_EQ(text(w, "Text2"), "Snel");
  EXPECT_EQ(stored("Tempos", "Tempo"), (QStringList{"Snel", "Traag"}));
}

// A renamed entry keeps its place for the next step: the walk goes on from
// where the user saw it, and meets it again in its new place.
TEST_F(MaintenanceTest, ARenamedEntryIsPassedFromItsOldPlace) {
  addNames("Genres", "Genre", {"Jazz", "Pop", "Rock"});
  QWidget* w = show("frmGenres");
  typeOver(w, "Text2", "Zydeco");
  navigate(w, "sdbNext");
  EXPECT_EQ(text(w, "Text2"), "Pop");
  navigate(w, "sdbNext");
  EXPECT_EQ(text(w, "Text2"), "Rock");
  typeOver(w, "Text2", "Afro");
  navigate(w, "sdbPrevious");
  EXPECT_EQ(text(w, "Text2"), "Pop");
  navigate(w, "sdbPrevious");
  EXPECT_EQ(text(w, "Text2"), "Afro");
  navigate(w, "sdbLast");
  EXPECT_EQ(text(w, "Text2"), "Zydeco");
  EXPECT_EQ(stored("Genres", "Genre"), (QStringList{"Zydeco", "Pop", "Afro"}));
}

// Delete in a list of three, two, one and no entries: the list is read again
// and the cursor moves one on, so the second entry shows, or none.
TEST_F(MaintenanceTest, DeleteShowsTheSecondEntryThenNoneThenReports) {
  addNames("Stemmen", "Stem", {"Duet", "Man", "Vrouw"});
  QWidget* w = show("frmStemmen");
  auto deleteShown = [&] {
    messages.answer(msg::Answer::Yes);
    clickButton(w, "tlbStemmen", 2);
  };
  deleteShown();  // Duet
  EXPECT_EQ(stored("Stemmen", "Stem"), (QStringList{"Man", "Vrouw"}));
  EXPECT_EQ(text(w, "Text2"), "Vrouw");
  deleteShown();  // Vrouw: one left, none shown
  EXPECT_EQ(stored("Stemmen", "Stem"), QStringList{"Man"});
  EXPECT_EQ(text(w, "Text2"), "");
  messages.clear();
  deleteShown();  // nothing current: the question, then the error report
  ASSERT_EQ(messages.asked().size(), 2u);
  EXPECT_EQ(messages.asked()[1].icon, msg::Icon::Critical);
  EXPECT_EQ(stored("Stemmen", "Stem"), QStringList{"Man"});
  navigate(w, "sdbPrevious");  // back from past the end: the last entry
  EXPECT_EQ(text(w, "Text2"), "Man");
  deleteShown();
  EXPECT_TRUE(stored("Stemmen", "Stem").isEmpty());
  EXPECT_EQ(text(w, "Text2"), "");
  messages.clear();
  deleteShown();
  ASSERT_EQ(messages.asked().size(), 2u);
  EXPECT_EQ(messages.asked()[1].icon, msg::Icon::Critical);
}

// Performers: a new name is stored in upper case by Save; a change written
// when the user moves on keeps the case as typed, at a close it is upper-cased.
TEST_F(MaintenanceTest, PerformerCaseFollowsHowTheChangeIsWritten) {
  addNames("Uitvoerder", "Uitvoerder", {"ABBA", "CHER"});
  QWidget* w = show("frmUitvoerders");
  clickButton(w, "tlbUitv", 1);
  typeOver(w, "txtUitv", "queen");
  clickButton(w, "tlbUitv", 5);
  EXPECT_EQ(stored("Uitvoerder", "Uitvoerder"), (QStringList{"ABBA", "CHER", "QUEEN"}));

  navigate(w, "sdbFirst");
  typeOver(w, "txtUitv", "Abba");
  navigate(w, "sdbNext");
  EXPECT_EQ(stored("Uitvoerder", "Uitvoerder"), (QStringList{"Abba", "CHER", "QUEEN"}));
  EXPECT_EQ(text(w, "txtUitv"), "CHER");

  typeOver(w, "txtUitv", "Cher & co");
  w->close();
  settle();
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(stored("Uitvoerder", "Uitvoerder"), (QStringList{"Abba", "CHER & CO", "QUEEN"}));
}

// A name equal to a stored one but for case or accents is refused when the
// user moves on: the message, and the window stays on the row as typed.
TEST_F(MaintenanceTest, ARefusedWriteBackKeepsTheRowAndItsText) {
  addNames("Uitvoerder", "Uitvoerder", {"ÉDITH PIAF", "JACQUES BREL"});
  QWidget* w = show("frmUitvoerders");
  if (text(w, "txtUitv") != "JACQUES BREL") navigate(w, "sdbNext");
  ASSERT_EQ(text(w, "txtUitv"), "JACQUES BREL");
  typeOver(w, "txtUitv", "édith piaf");
  navigate(w, "sdbFirst");
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].title, "Foutieve ingave");
  EXPECT_TRUE(messages.asked()[0].text.contains("Uitvoerder bestaat reeds")) << messages.asked()[0].text.toStdString();
  EXPECT_EQ(text(w, "txtUitv"), "édith piaf");
  // Put right, the move goes on.
  typeOver(w, "txtUitv", "Jacques Brel");
  navigate(w, "sdbFirst");
  EXPECT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(stored("Uitvoerder", "Uitvoerder"), (QStringList{"ÉDITH PIAF", "Jacques Brel"}));
}

TEST_F(MaintenanceTest, FadeTimeBoxTakesDigitsAndRefusesPastedText) {
  refDb.insert("Fades", {{"Desc", "Kort"}, {"FadeTime", 1000}});
  refDb.insert("Fades", {{"Desc", "Lang"}, {"FadeTime", 6000}});
  QWidget* w = show("frmFades");
  auto* time = child<QLineEdit>(w, "Text2");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->text(), "1000");
  typeOver(time, "2a5b0");
  EXPECT_EQ(time->text(), "250");
  QTest::keyClick(time, Qt::Key_Backspace);
  EXPECT_EQ(time->text(), "25");

  // Pasted text passes the keys but not the write.
  for (const QString& pasted : {QStringLiteral("12 s"), QStringLiteral("99999999999")}) {
    time->selectAll();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(time, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(time->text(), pasted);
    messages.clear();
    navigate(w, "sdbNext");
    ASSERT_EQ(messages.asked().size(), 1u) << pasted.toStdString();
    EXPECT_EQ(messages.asked()[0].title, "Foutieve ingave");
    EXPECT_EQ(text(w, "Text1"), "Kort");
  }
  typeOver(time, "1500");
  navigate(w, "sdbNext");
  EXPECT_EQ(text(w, "Text1"), "Lang");
  const auto rows = refDb.rows("SELECT FadeTime, typeof(FadeTime) AS kind FROM Fades ORDER BY id");
  EXPECT_EQ(rows[0].integer("FadeTime"), 1500);
  EXPECT_EQ(rows[0].text("kind"), "integer");
  EXPECT_EQ(rows[1].integer("FadeTime"), 6000);
}

TEST_F(MaintenanceTest, ANewFadeShowsTheTablesDefaultTime) {
  QWidget* w = show("frmFades");
  clickButton(w, "tlbFade", 1);
  EXPECT_EQ(text(w, "Text2"), "0");
  typeOver(w, "Text1", "Heel kort");
  clickButton(w, "tlbFade", 5);
  const auto rows = refDb.rows("SELECT [Desc], FadeTime FROM Fades");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].text("Desc"), "Heel kort");
  EXPECT_EQ(rows[0].integer("FadeTime"), 0);
}

// The time box of a new fade shows the default 0; a time typed into it is
// the time stored, however the user came into the box: never the typed digits
// with the 0 beside them.
struct TimeEntry {
  const char* name;
  // Puts the keyboard into the time box of the fade window, after New.
  std::function<void(QWidget* window, QLineEdit* description, QLineEdit* time)> enter;
  bool focusInTimeBeforeNew = false;
};

// A click as the user makes it, in the active window (a window manager may
// still be activating another window of the test when the fade window shows).
void clickAt(QLineEdit* box, QPoint at) {
  QWidget* w = box->window();
  if (QApplication::activeWindow() != w) {
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
  }
  QTest::mouseClick(box, Qt::LeftButton, {}, at);
  QApplication::processEvents();
}

const TimeEntry kTimeEntries[] = {
    {"ClickLeftOfTheZero", [](QWidget*, QLineEdit*, QLineEdit* time) { clickAt(time, {2, time->height() / 2}); }},
    {"ClickInTheMiddle", [](QWidget*, QLineEdit*, QLineEdit* time) { clickAt(time, time->rect().center()); }},
    {"ClickRightOfTheZero",
     [](QWidget*, QLineEdit*, QLineEdit* time) { clickAt(time, {time->width() - 3, time->height() / 2}); }},
    {"TabFromTheDescription",
     [](QWidget*, QLineEdit* description, QLineEdit*) { QTest::keyClick(description, Qt::Key_Tab); }},
    {"BacktabFromTheNavigationBar",
     [](QWidget* w, QLineEdit*, QLineEdit*) {
       auto* first = w->findChild<QWidget*>("SSDBData1")->findChild<QWidget*>("sdbFirst");
       first->setFocus(Qt::TabFocusReason);
       QTest::keyClick(first, Qt::Key_Backtab);
     }},
    {"AlreadyInTheBoxWhenNewIsClicked", [](QWidget*, QLineEdit*, QLineEdit*) {}, true},
};

void PrintTo(const TimeEntry& e, std::ostream* os) { *os << e.name; }

class NewFadeTime : public MaintenanceTest, public ::testing::WithParamInterface<TimeEntry> {};

TEST_P(NewFadeTime, IsTheNumberTyped) {
  const TimeEntry& entry = GetParam();
  refDb.insert("Fades", {{"Desc", "Kort"}, {"FadeTime", 1000}});
  QWidget* w = show("frmFades");
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  auto* description = child<QLineEdit>(w, "Text1");
  auto* time = child<QLineEdit>(w, "Text2");
  ASSERT_TRUE(description && time);
  if (entry.focusInTimeBeforeNew) clickAt(time, time->rect().center());
  clickButton(w, "tlbFade", 1);  // New, with the mouse: the focus stays where it was
  ASSERT_EQ(time->text(), "0");
  if (!entry.focusInTimeBeforeNew) {
    clickAt(description, description->rect().center());
    typeKeys(description, "Middel");
  }
  if (QApplication::activeWindow() != w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  }
  entry.enter(w, description, time);
  ASSERT_EQ(QApplication::focusWidget(), time);
  typeKeys(QApplication::focusWidget(), "2500");
  EXPECT_EQ(time->text(), "2500");
  if (entry.focusInTimeBeforeNew) {
    clickAt(description, description->rect().center());
    typeKeys(description, "Middel");
  }
  clickButton(w, "tlbFade", 5);
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  const auto rows = refDb.rows("SELECT [Desc], FadeTime FROM Fades ORDER BY id");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].text("Desc"), "Middel");
  EXPECT_EQ(rows[1].integer("FadeTime"), 2500);
}

INSTANTIATE_TEST_SUITE_P(Ways, NewFadeTime, ::testing::ValuesIn(kTimeEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// Once typed in, the time is the user's: a click places the cursor as in any box.
TEST_F(MaintenanceTest, ATypedFadeTimeIsEditedWhereTheUserClicks) {
  QWidget* w = show("frmFades");
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  clickButton(w, "tlbFade", 1);
  auto* time = child<QLineEdit>(w, "Text2");
  clickAt(time, time->rect().center());
  typeKeys(time, "25");
  clickAt(time, {2, time->height() / 2});  // before the 2
  typeKeys(time, "1");
  EXPECT_EQ(time->text(), "125");
}

// The fade window shown modal waits for its closing; its find window then
// opens modal over it.
TEST_F(MaintenanceTest, TheModalFadeWindowOpensItsFindWindowModal) {
  refDb.insert("Fades", {{"Desc", "Kort"}, {"FadeTime", 1000}});
  refDb.insert("Fades", {{"Desc", "Lang"}, {"FadeTime", 6000}});
  bool findWasModal = false;
  QString shownAfterPick;
  QTimer::singleShot(0, [&] {
    QWidget* fades = window("frmFades");
    ASSERT_NE(fades, nullptr);
    EXPECT_TRUE(fades->isModal());
    QTimer::singleShot(0, [&] {
      QWidget* find = window("frmFadeList");
      ASSERT_NE(find, nullptr);
      findWasModal = find->isModal();
      doubleClickRow(child<QAbstractItemView>(find, "dbgFade"), 1, "Lang");
      shownAfterPick = text(window("frmFades"), "Text1");
      window("frmFades")->close();
    });
    clickButton(fades, "tlbFade", 3);  // returns when the find window has closed
  });
  WindowRegistry::instance().showModal("frmFades");
  settle();
  EXPECT_TRUE(findWasModal);
  EXPECT_EQ(shownAfterPick, "Lang");
  EXPECT_FALSE(isLoaded("frmFades"));
  EXPECT_FALSE(isLoaded("frmFadeList"));
}

TEST_F(MaintenanceTest, AListThatCannotBeOpenedGivesAMessageAndNoWindow) {
  struct Damage {
    const char* what;
    std::function<void(const QString& path)> apply;
  };
  const Damage damages[] = {
      {"missing", [](const QString& path) { QFile::remove(path); }},
      {"not a database",
       [](const QString& path) {
         QFile::remove(path);
         QFile f(path);
         f.open(QIODevice::WriteOnly);
         f.write(QByteArray(4096, 'x'));
       }},
  };
  refDb.close();
  for (const Damage& d : damages) {
    d.apply(inst.dbFolder() + "/data.mdb");
    messages.clear();
    EXPECT_EQ(show("frmTalen"), nullptr) << d.what;
    EXPECT_EQ(messages.asked().size(), 1u) << d.what;
    EXPECT_FALSE(isLoaded("frmTalen")) << d.what;
  }
  QFile::remove(inst.dbFolder() + "/data.mdb");
  show("frmGenres");
  EXPECT_FALSE(QFile::exists(inst.dbFolder() + "/data.mdb")) << "nothing is created";

  // A database without the list's table.
  QFile::remove(inst.dbFolder() + "/data.mdb");
  schema::createDatabase(inst.dbFolder() + "/data.mdb", schema::DbFile::Reference);
  inst.open("data.mdb").exec("DROP TABLE Stemmen");
  messages.clear();
  EXPECT_EQ(show("frmStemmen"), nullptr);
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_TRUE(messages.asked()[0].text.contains("Stemmen")) << messages.asked()[0].text.toStdString();
}

// Closing a maintenance window makes an open editor read its list again,
// with what the close itself stored; a closed editor stays closed.
class EditorListsTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    defineEditorWindows();
    addNames("Talen", "Taal", {"Engels", "Frans"});
  }
  static QStringList items(LookupCombo* list) {
    list->showPopup();  // the user drops the list down
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    list->hidePopup();
    return out;
  }
};

TEST_F(EditorListsTest, ClosingReadsTheEditorsListAgainWithTheNameJustTyped) {
  QWidget* editor = show(wnd::kEditor);
  ASSERT_NE(editor, nullptr);
  auto* languages = child<LookupCombo>(editor, "cobTaal");
  ASSERT_NE(languages, nullptr);
  EXPECT_EQ(items(languages), (QStringList{"Engels", "Frans"}));

  QWidget* w = show("frmTalen");
  clickButton(w, "tlbTaal", 1);
  typeOver(w, "Text2", "Duits");
  clickButton(w, "tlbTaal", 5);
  typeOver(w, "Text2", "Deens");  // a rename, written by the close
  EXPECT_EQ(items(languages), (QStringList{"Engels", "Frans"})) << "the editor follows at the close";
  clickButton(w, "tlbTaal", 4);
  EXPECT_FALSE(isLoaded("frmTalen"));
  EXPECT_EQ(items(languages), (QStringList{"Deens", "Engels", "Frans"}));
}

TEST_F(EditorListsTest, ClosingWhileTheEditorIsClosedLeavesItClosed) {
  QWidget* w = show("frmTalen");
  typeOver(w, "Text2", "English");
  w->close();
  settle();
  EXPECT_FALSE(isLoaded(wnd::kEditor));
  EXPECT_EQ(stored("Talen", "Taal"), (QStringList{"English", "Frans"}));
}

// The editor names a track's voice and fade-out type by the entry's id: once
// the window that renamed or deleted the entry closes, the editor shows the
// entry's name as it is now, or none; the track keeps its id.
struct Follow {
  const char* name;
  const char* window;
  const char* toolbar;
  const char* table;
  const char* column;
  const char* box;
  const char* list;         // the editor's list
  const char* trackColumn;  // the id the track holds
};
void PrintTo(const Follow& f, std::ostream* os) { *os << f.name; }

const Follow kFollows[] = {
    {"Voice", "frmStemmen", "tlbStemmen", "Stemmen", "Stem", "Text2", "cobStem", "Stem"},
    {"FadeOutType", "frmFades", "tlbFade", "Fades", "Desc", "Text1", "cobFade", "Fade"},
};

class EditorFollows : public EditorListsTest, public ::testing::WithParamInterface<Follow> {};

TEST_P(EditorFollows, TheNameOfTheTracksEntryAsItIsNow) {
  const Follow& f = GetParam();
  const qint64 man = refDb.insert(f.table, {{f.column, "Man"}});
  refDb.insert(f.table, {{f.column, "Vrouw"}});
  const qint64 track = tracksDb.insert("Audio", {{"Artiest", "ABBA"}, {"Titel", "Waterloo"}, {f.trackColumn, man}});
  showEditor(EditorRequest{static_cast<qint32>(track), Query{}, {}});
  QWidget* editor = WindowRegistry::instance().window(wnd::kEditor);
  ASSERT_NE(editor, nullptr);
  auto* list = child<QComboBox>(editor, f.list);
  EXPECT_EQ(list->currentText(), "Man");

  QWidget* w = show(f.window);
  ASSERT_EQ(text(w, f.box), "Man");
  typeOver(w, f.box, "Heer");
  EXPECT_EQ(list->currentText(), "Man") << "the editor follows at the close";
  clickButton(w, f.toolbar, 4);
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(list->currentText(), "Heer");

  w = show(f.window);
  ASSERT_EQ(text(w, f.box), "Heer");
  messages.answer(msg::Answer::Yes);
  clickButton(w, f.toolbar, 2);
  clickButton(w, f.toolbar, 4);
  EXPECT_EQ(list->currentText(), "");
  EXPECT_EQ(tracksDb.rows("SELECT * FROM Audio")[0].integer(f.trackColumn), man);
}

INSTANTIATE_TEST_SUITE_P(Lists, EditorFollows, ::testing::ValuesIn(kFollows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
