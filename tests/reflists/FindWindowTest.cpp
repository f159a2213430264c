// The find windows: the list in a grid sorted by name, a pick that puts the
// maintenance window on the entry, and the performer filter as one types.
#include "RefListTestSupport.h"

#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <algorithm>

namespace {

// One row of the parameter table: the maintenance window and the toolbar that opens the find
// window, the table and column its entries live in, the box a pick fills, and the find window's
// name and caption. It also holds whether that window's parent is not an MDI sub-window, and the
// grid whose visible headers are compared.
struct FindMember {
  const char* maintenance;
  const char* toolbar;
  const char* table;
  const char* column;
  const char* nameBox;
  const char* window;
  const char* caption;
  bool topLevel;
  const char* grid;
  QStringList captions;  // the visible columns
};

// Genres and Fades are the two expected outside the MDI area. Fades alone has a second visible
// column, which brings in the FadeTime values and the time-column check in the test.
const FindMember kFinders[] = {
    {"frmTalen", "tlbTaal", "Talen", "Taal", "Text2", "frmTaalList", "Taallijst", false, "dbgTalen", {"Taal"}},
    {"frmGenres", "tlbGenre", "Genres", "Genre", "Text2", "frmGenreList", "Genrelijst", true, "dbgGenres", {"Genre"}},
    {"frmTempos", "tlbTempo", "Tempos", "Tempo", "Text2", "frmTempoList", "Tempolijst", false, "dbgTempo", {"Tempo"}},
    {"frmUitvoerders", "tlbUitv", "Uitvoerder", "Uitvoerder", "txtUitv", "frmUitvList", "Uitvoerderslijst", false,
     "dbgUitv", {"Uitvoerder(s)"}},
    {"frmStemmen", "tlbStemmen", "Stemmen", "Stem", "Text2", "frmStemList", "Stemmen", false, "dbgStem", {"Stem"}},
    {"frmFades", "tlbFade", "Fades", "Desc", "Text1", "frmFadeList", "Fade opzoeken", true, "dbgFade",
     {"Omschrijving", "Lengte"}},
};

// Gives gtest a readable parameter in failure output, the find window's name, instead of a dump of
// the struct's bytes.
void PrintTo(const FindMember& m, std::ostream* os) { *os << m.window; }

class FindTest : public RefListTest {
 protected:
  // The maintenance window, then its find window through button 3.
  QWidget* openFind(const char* maintenance, const char* toolbar, const char* find) {
    // Returning early when the maintenance window does not show keeps clickButton from getting a
    // null parent.
    QWidget* w = show(maintenance);
    if (!w) return nullptr;
    clickButton(w, toolbar, 3);
    return window(find);
  }
  QTableView* grid(QWidget* find, const char* name) { return child<QTableView>(find, name); }
  // Walks every model column and keeps the header text of those not hidden, so the hidden id
  // column drops out. For the fade grid this gives {"Omschrijving", "Lengte"}.
  static QStringList visibleCaptions(QTableView* g) {
    QStringList out;
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (!g->isColumnHidden(c)) out << g->model()->headerData(c, Qt::Horizontal).toString();
    return out;
  }

};

class EveryFinder : public FindTest, public ::testing::WithParamInterface<FindMember> {};

TEST_P(EveryFinder, ListsByNameAndPicksIntoItsMaintenanceWindow) {
  const FindMember& m = GetParam();
  // Fades rows get a FadeTime that goes up by 1000 per insert, so beta, Alpha and gamma hold 1100,
  // 2100 and 3100. Sorted by name, the time column then reads 2100, 1100, 3100.
  int time = 100;
  // The names go in out of order and in mixed case, so the expected Alpha, beta, gamma shows that
  // the grid sorts by name without regard to case.
  for (const char* n : {"beta", "Alpha", "gamma"}) {
    Row r{{m.column, n}};
    if (QByteArray(m.table) == "Fades") r.set("FadeTime", time += 1000);
    refDb.insert(m.table, r);
  }
  // Another child window fills the main window's area, as the track list does.
  auto* list = new QWidget;
  mdi.addSubWindow(list)->showMaximized();
  QWidget* find = openFind(m.maintenance, m.toolbar, m.window);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->windowTitle(), m.caption);
  EXPECT_EQ(qobject_cast<QMdiSubWindow*>(find->parentWidget()) == nullptr, m.topLevel) << "kind of window";
  QTableView* g = grid(find, m.grid);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isColumnHidden(0)) << "the id";
  EXPECT_EQ(visibleCaptions(g), m.captions);
  EXPECT_EQ(column(g, 1), (QStringList{"Alpha", "beta", "gamma"}));
  if (m.captions.size() > 1) EXPECT_EQ(column(g, 2), (QStringList{"2100", "1100", "3100"})) << "milliseconds as stored";
  // The grid is read only: an entry is picked by double click or Enter, never by editing a cell.
  EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);

  // The double click on the row whose column 1 reads gamma must close the find window and put
  // gamma into the maintenance window's name box.
  doubleClickRow(g, 1, "gamma");
  EXPECT_FALSE(isLoaded(m.window));
  EXPECT_EQ(text(window(m.maintenance), m.nameBox), "gamma");
  // The maintenance window is in front again, not the list behind it.
  if (!m.topLevel) {
    // The active sub-window is checked only for MDI children; a top-level find window has no
    // sub-window that could come in front.
    ASSERT_NE(mdi.activeSubWindow(), nullptr);
    EXPECT_EQ(mdi.activeSubWindow()->widget(), window(m.maintenance));
  }
}

// Each instance is named after its find window, for example
// Lists/EveryFinder.ListsByNameAndPicksIntoItsMaintenanceWindow/frmFadeList.
INSTANTIATE_TEST_SUITE_P(Lists, EveryFinder, ::testing::ValuesIn(kFinders),
                         [](const auto& info) { return std::string(info.param.window); });

TEST_F(FindTest, EnterPicksTheCurrentRowAndEscapeCloses) {
  for (const char* n : {"Engels", "Frans", "Duits"}) refDb.insert("Talen", {{"Taal", n}});
  QWidget* find = openFind("frmTalen", "tlbTaal", "frmTaalList");
  QTableView* g = grid(find, "dbgTalen");
  g->setFocus();
  // Sorted, the rows are Duits, Engels, Frans. Home then Down lands on the second row, Engels,
  // which Return picks.
  QTest::keyClick(g, Qt::Key_Home);
  QTest::keyClick(g, Qt::Key_Down);
  QTest::keyClick(g, Qt::Key_Return);
  settle();
  EXPECT_FALSE(isLoaded("frmTaalList"));
  EXPECT_EQ(text(window("frmTalen"), "Text2"), "Engels");

  // Escape closes without a pick: the name box keeps the Engels from the first pick.
  find = openFind("frmTalen", "tlbTaal", "frmTaalList");
  grid(find, "dbgTalen")->setFocus();
  QTest::keyClick(grid(find, "dbgTalen"), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(isLoaded("frmTaalList"));
  EXPECT_EQ(text(window("frmTalen"), "Text2"), "Engels");
}

// The find window was filled before Rock was deleted, so its grid still lists Rock. In name order
// the entries are Jazz, Pop, Rock. After the delete, Last shows Pop, and picking the vanished Rock
// leaves the maintenance window on the first entry, Jazz.
TEST_F(FindTest, PickingAnEntryDeletedMeanwhileLeavesTheFirstEntry) {
  for (const char* n : {"Pop", "Rock", "Jazz"}) refDb.insert("Genres", {{"Genre", n}});
  QWidget* find = openFind("frmGenres", "tlbGenre", "frmGenreList");
  QWidget* genres = window("frmGenres");
  navigate(genres, "sdbLast");
  // The Yes answer is set before button 2 asks its question.
  messages.answer(msg::Answer::Yes);
  clickButton(genres, "tlbGenre", 2);  // Rock goes
  navigate(genres, "sdbLast");
  EXPECT_EQ(text(genres, "Text2"), "Pop");
  doubleClickRow(grid(find, "dbgGenres"), 1, "Rock");
  EXPECT_FALSE(isLoaded("frmGenreList"));
  EXPECT_EQ(text(genres, "Text2"), "Jazz");
}

// New is pending with Koor typed when Vrouw is picked. Koor is written after the two stored names,
// and the window moves to Vrouw.
TEST_F(FindTest, APickWhileAddingWritesTheNewEntryAndMoves) {
  for (const char* n : {"Man", "Vrouw"}) refDb.insert("Stemmen", {{"Stem", n}});
  QWidget* find = openFind("frmStemmen", "tlbStemmen", "frmStemList");
  QWidget* voices = window("frmStemmen");
  clickButton(voices, "tlbStemmen", 1);
  typeOver(voices, "Text2", "Koor");
  doubleClickRow(grid(find, "dbgStem"), 1, "Vrouw");
  EXPECT_EQ(text(voices, "Text2"), "Vrouw");
  EXPECT_EQ(names(refDb, "Stemmen", "Stem"), (QStringList{"Man", "Vrouw", "Koor"}));
}

// A second press of button 3 brings the open find window forward: the same widget, with its search
// text and filtered grid kept. Button 4 closes the maintenance window, and the find window goes
// with it.
TEST_F(FindTest, AFindWindowClosesWithItsMaintenanceWindowAndComesForwardWhenAskedAgain) {
  refDb.insert("Uitvoerder", {{"Uitvoerder", "ABBA"}});
  refDb.insert("Uitvoerder", {{"Uitvoerder", "BEATLES"}});
  QWidget* find = openFind("frmUitvoerders", "tlbUitv", "frmUitvList");
  typeOver(find, "txtZoek", "be");
  clickButton(window("frmUitvoerders"), "tlbUitv", 3);
  EXPECT_EQ(window("frmUitvList"), find);
  EXPECT_EQ(text(find, "txtZoek"), "be");
  EXPECT_EQ(column(grid(find, "dbgUitv"), 1), QStringList{"BEATLES"});
  clickButton(window("frmUitvoerders"), "tlbUitv", 4);
  EXPECT_FALSE(isLoaded("frmUitvoerders"));
  EXPECT_FALSE(isLoaded("frmUitvList"));
}

// The performer filter: names that start with the typed text, every typed
// character taken as itself, letters in any case.
struct FilterCase {
  const char* name;
  const char* typed;
  QStringList found;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

// Each special name has a twin with a plain character in its place, as A*B and AXB or #1 HIT and
// 11 HIT. A typed character taken as anything other than itself would list both.
const QStringList kPerformers = {"A*B",      "AXB",     "A?C",     "ACC",    "#1 HIT",   "11 HIT", "[X] BAND",
                                 "X BAND",   "\"Q\" CLUB", "Q CLUB", "50% OFF", "500 OFF", "A_B",    "AZB",
                                 "ABBA",     "AB2",     "ab",      "BEATLES", "b\\c",    "bxc",
                                 "ÉDITH PIAF", "édith",  "Eddy"};

class PerformerFilter : public FindTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PerformerFilter, FindsTheNamesThatStartWithTheTypedText) {
  for (const QString& n : kPerformers) refDb.insert("Uitvoerder", {{"Uitvoerder", n}});
  // This entry leaves the name column unset. The blanks-only case expects exactly kPerformers, so
  // this entry must stay out of the grid.
  refDb.insert("Uitvoerder", {});  // an entry without a name is never found
  QWidget* find = openFind("frmUitvoerders", "tlbUitv", "frmUitvList");
  ASSERT_NE(find, nullptr);
  auto* box = child<QLineEdit>(find, "txtZoek");
  box->setFocus();
  typeKeys(box, QString::fromUtf8(GetParam().typed));
  QStringList found = column(grid(find, "dbgUitv"), 1);
  // Both lists are sorted, so only the set of names found is compared, not the grid's order.
  found.sort();
  QStringList want = GetParam().found;
  want.sort();
  EXPECT_EQ(found, want);
}

// After trimming, blanks alone leave nothing to match, so every named entry is listed. "ed" finds
// Eddy but neither accented name: an accent is a different letter, while its case still does not
// matter.
INSTANTIATE_TEST_SUITE_P(
    Typed, PerformerFilter,
    ::testing::Values(FilterCase{"Asterisk", "a*", {"A*B"}}, FilterCase{"QuestionMark", "a?", {"A?C"}},
                      FilterCase{"NumberSign", "#", {"#1 HIT"}}, FilterCase{"Bracket", "[x", {"[X] BAND"}},
                      FilterCase{"DoubleQuote", "\"q", {"\"Q\" CLUB"}}, FilterCase{"Percent", "50%", {"50% OFF"}},
                      FilterCase{"Underscore", "a_", {"A_B"}}, FilterCase{"Backslash", "b\\", {"b\\c"}},
                      FilterCase{"LettersInAnyCase", "aB", {"ABBA", "AB2", "ab"}},
                      FilterCase{"AccentedLettersInAnyCase", "éD", {"ÉDITH PIAF", "édith"}},
                      FilterCase{"PlainLetterWithoutTheAccented", "ed", {"Eddy"}},
                      FilterCase{"BlanksAroundAreTrimmed", "  ab ", {"ABBA", "AB2", "ab"}},
                      FilterCase{"OnlyBlanksListEveryName", "   ", kPerformers},
                      FilterCase{"NothingFound", "zz", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The filter leaves BEATLES and BEE GEES. Picking BEE GEES places the maintenance window in the
// whole list, so Next reaches CHER rather than the end of the filtered two.
TEST_F(FindTest, APickInTheFilteredListPositionsTheWholeList) {
  for (const char* n : {"ABBA", "BEATLES", "BEE GEES", "CHER"}) refDb.insert("Uitvoerder", {{"Uitvoerder", n}});
  QWidget* find = openFind("frmUitvoerders", "tlbUitv", "frmUitvList");
  typeOver(find, "txtZoek", "be");
  doubleClickRow(grid(find, "dbgUitv"), 1, "BEE GEES");
  QWidget* performers = window("frmUitvoerders");
  EXPECT_EQ(text(performers, "txtUitv"), "BEE GEES");
  navigate(performers, "sdbNext");
  EXPECT_EQ(text(performers, "txtUitv"), "CHER");
}

// The search box has the focus as the window opens. Down hands the focus on, and Return is sent to
// whatever widget then holds it; bee matches only BEE GEES.
TEST_F(FindTest, FromTheSearchBoxDownAndEnterPickTheFirstNameFound) {
  for (const char* n : {"ABBA", "BEATLES", "BEE GEES"}) refDb.insert("Uitvoerder", {{"Uitvoerder", n}});
  QWidget* find = openFind("frmUitvoerders", "tlbUitv", "frmUitvList");
  auto* box = child<QLineEdit>(find, "txtZoek");
  EXPECT_TRUE(box->hasFocus());
  typeKeys(box, "bee");
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(isLoaded("frmUitvList"));
  EXPECT_EQ(text(window("frmUitvoerders"), "txtUitv"), "BEE GEES");
}

// zz leaves the grid empty, so Return has no row to pick. The find window stays open, and the
// maintenance window stays on ABBA.
TEST_F(FindTest, EnterOnAnEmptyGridDoesNothing) {
  refDb.insert("Uitvoerder", {{"Uitvoerder", "ABBA"}});
  QWidget* find = openFind("frmUitvoerders", "tlbUitv", "frmUitvList");
  typeOver(find, "txtZoek", "zz");
  QTableView* g = grid(find, "dbgUitv");
  g->setFocus();
  QTest::keyClick(g, Qt::Key_Return);
  settle();
  EXPECT_TRUE(isLoaded("frmUitvList"));
  EXPECT_EQ(text(window("frmUitvoerders"), "txtUitv"), "ABBA");
}

}  // namespace
