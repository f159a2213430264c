/*
 * Tests the list's quick search box. Typed text narrows the list to tracks whose performer, or
 * title under the title option, starts with it. Case is ignored but accents are not, and the old
 * Access wildcards and character lists apply. Each parameterised fixture adds a fixed set of
 * tracks in SetUp; each case then opens the list, types through typeSearch and compares the
 * performers shown, in order, with the expected list. Two plain tests check that each keystroke
 * queries again and that switching the option empties the box.
 */
#include "ListFixture.h"
#include "CaseNames.h"

#include "data/ListQueries.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

// One search: the text typed, whether the title option is chosen, and the performers the list
// should then show.
struct SearchCase {
  const char* typed;
  bool title;
  QStringList expected;  // performers shown, in order
};

// Gives each case a readable name, which the suites' naming lambdas pass through caseName.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << (c.title ? "title " : "performer ") << '"' << c.typed << '"';
}

class QuickSearch : public ListFixture, public ::testing::WithParamInterface<SearchCase> {
 protected:
  // The tracks hold quotes, '%', '_', accents, a leading digit and mixed case, so each can be
  // matched only on purpose.
  void SetUp() override {
    ListFixture::SetUp();
    addTrack("Abba", "Waterloo");
    addTrack("ABC", "The Look of Love");
    addTrack("Blondie", "Atomic");
    addTrack("O'Brien", "Say \"yes\"");
    addTrack("ÉDITH PIAF", "Non, je ne regrette rien");
    addTrack("100% Pure", "Love 2");
    addTrack("100 x", "Lovers");
    addTrack("a_b", "under score");
    addTrack("axb", "no score");
    addTrack("2Unlimited", "No Limit");
    addTrack("Zoë", "abba song");
    // Inserted directly with a null performer; the empty-box case shows such a row never appears
    // in a performer search.
    db_.insert("Audio", Row{{"Artiest", QVariant()}, {"Titel", "no performer"}});
  }
};

}  // namespace

TEST_P(QuickSearch, NarrowsOnTheStartOfPerformerOrTitle) {
  const SearchCase& c = GetParam();
  ASSERT_NE(openList(), nullptr);
  // The option is chosen before typing, so the search runs on the title column and the list sorts
  // by title.
  if (c.title) QTest::mouseClick(list()->findChild<QRadioButton*>("optTitel"), Qt::LeftButton);
  typeSearch(QString::fromUtf8(c.typed));
  // An empty string types no key, so an "x" followed by Backspace empties the box through a
  // keystroke.
  if (!*c.typed) {  // an emptied box searches with the bare wildcard
    typeSearch("x");
    QTest::keyClick(list()->findChild<QLineEdit*>("txtFast"), Qt::Key_Backspace);
  }
  EXPECT_EQ(artists(), c.expected) << c.typed;
  EXPECT_TRUE(list()->grid()->isVisible());
}

// Spaces around the text are dropped, '%' and '_' match only themselves, '?' any one character,
// '*' any run and '#' a digit; "a?b" thus gives "a_b", "Abba" and "axb" in performer order. In
// title cases, "lov" matches "Love 2" and "Lovers", so their performers come in title order.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickSearch,
    ::testing::Values(SearchCase{"ab", false, {"Abba", "ABC"}},
                      SearchCase{"AB", false, {"Abba", "ABC"}},
                      SearchCase{"  abb  ", false, {"Abba"}},
                      SearchCase{"o'b", false, {"O'Brien"}},
                      SearchCase{"édith", false, {"ÉDITH PIAF"}},
                      SearchCase{"zoË", false, {"Zoë"}},
                      SearchCase{"100%", false, {"100% Pure"}},
                      SearchCase{"a_", false, {"a_b"}},
                      SearchCase{"a?b", false, {"a_b", "Abba", "axb"}},
                      SearchCase{"*ie", false, {"Blondie", "O'Brien"}},
                      SearchCase{"#u", false, {"2Unlimited"}},
                      SearchCase{"éd", false, {"ÉDITH PIAF"}},
                      SearchCase{"ed", false, {}},  // an accent is no case
                      SearchCase{"", false, {"100 x", "100% Pure", "2Unlimited", "a_b", "Abba", "ABC", "axb",
                                             "Blondie", "ÉDITH PIAF", "O'Brien", "Zoë"}},
                      // Title option: sorted by title.
                      SearchCase{"lov", true, {"100% Pure", "100 x"}},
                      SearchCase{"say \"", true, {"O'Brien"}},
                      SearchCase{"NON, JE", true, {"ÉDITH PIAF"}},
                      SearchCase{" abba ", true, {"Zoë"}}),
    [](const auto& info) {
      // Cases that differ in case or wildcards only are told apart by their position.
      return caseName(::testing::PrintToString(info.param)) + "_" + std::to_string(info.index);
    });

namespace {

// The old Access character lists, typed in the box: one character of a list
// or a range ("[a-b]"), none of them ("[!a-b]"), a '[' itself ("[[]"),
// compared without regard to case and with accents counted as the list's
// order has them ("é" sorts after "e" and before "f").
class CharacterLists : public ListFixture, public ::testing::WithParamInterface<SearchCase> {
 protected:
  // The performers span letters either side of each range, plus a literal '[', an accented É, an ø
  // and a leading digit.
  void SetUp() override {
    ListFixture::SetUp();
    for (const char* performer : {"Abba", "Blondie", "Cher", "[B]ox", "Édith", "Eddy", "Fleetwood", "Zoë",
                                  "ørjan", "2Unlimited"})
      addTrack(QString::fromUtf8(performer), "T");
  }
};

}  // namespace

TEST_P(CharacterLists, TakeOneCharacterOfTheList) {
  const SearchCase& c = GetParam();
  ASSERT_NE(openList(), nullptr);
  typeSearch(QString::fromUtf8(c.typed));
  EXPECT_EQ(artists(), c.expected) << c.typed;
}

// With é sorting after e and before f, "[a-f]" takes Édith but "[a-e]" does not; "[!a-z]" keeps
// only the names that start outside the letters, "2Unlimited" and "[B]ox".
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterLists,
    ::testing::Values(SearchCase{"[a-b]", false, {"Abba", "Blondie"}},
                      SearchCase{"[a-b]*", false, {"Abba", "Blondie"}},
                      SearchCase{"[A-B]", false, {"Abba", "Blondie"}},
                      SearchCase{"[!a-b]", false, {"2Unlimited", "[B]ox", "Cher", "Eddy", "Édith", "Fleetwood",
                                                   "ørjan", "Zoë"}},
                      SearchCase{"[[]B", false, {"[B]ox"}},
                      SearchCase{"[cab]", false, {"Abba", "Blondie", "Cher"}},
                      SearchCase{"[a-e]", false, {"Abba", "Blondie", "Cher", "Eddy"}},
                      SearchCase{"[a-f]", false, {"Abba", "Blondie", "Cher", "Eddy", "Édith", "Fleetwood"}},
                      SearchCase{"[É]", false, {"Édith"}},
                      SearchCase{"[o]", false, {}},  // "ø" is no "o"
                      SearchCase{"[n-p]", false, {"ørjan"}},
                      SearchCase{"[!a-z]", false, {"2Unlimited", "[B]ox"}},
                      SearchCase{"#[a-z]", false, {"2Unlimited"}},
                      SearchCase{"[]abba", false, {"Abba"}},
                      SearchCase{"[!]", false, {"2Unlimited", "[B]ox", "Abba", "Blondie", "Cher", "Eddy", "Édith",
                                                "Fleetwood", "ørjan", "Zoë"}},
                      SearchCase{"[b", false, {"[B]ox"}},  // no ']' after it: the '[' is itself
                      SearchCase{"*[!a-z]", false, {"2Unlimited", "[B]ox"}},
                      SearchCase{"[e-a]", false, {}}),  // a range from high to low holds nothing
    [](const auto& info) { return caseName(::testing::PrintToString(info.param)) + "_" + std::to_string(info.index); });

// Each call types on after the last, so the second leaves "ab" in the box and only "Abba" is left.
TEST_F(ListFixture, EveryKeystrokeSearchesAgainAndSetsTheListQuery) {
  addTrack("Abba", "a");
  addTrack("Acdc", "b");
  addTrack("Bee Gees", "c");
  ASSERT_NE(openList(), nullptr);
  typeSearch("a");
  EXPECT_EQ(artists(), (QStringList{"Abba", "Acdc"}));
  EXPECT_EQ(list()->listQuery(), listquery::quickSearch(0, listquery::SearchColumn::Performer, "a"));
  typeSearch("b");
  EXPECT_EQ(artists(), QStringList{"Abba"});
  EXPECT_EQ(list()->currentQuery().orderBy, "[Artiest] ASC");
}

TEST_F(ListFixture, SwitchingTheOptionEmptiesTheBoxAndSearchesOnce) {
  addTrack("Abba", "Zomer");
  addTrack("Blondie", "Atomic");
  ASSERT_NE(openList(), nullptr);
  auto* box = list()->findChild<QLineEdit*>("txtFast");
  auto* title = list()->findChild<QRadioButton*>("optTitel");

  // Empty box: the list stays as it is.
  const Query before = list()->currentQuery();
  // With the box empty, switching the option runs no new query.
  QTest::mouseClick(title, Qt::LeftButton);
  EXPECT_EQ(list()->currentQuery(), before);

  typeSearch("at");
  EXPECT_EQ(artists(), QStringList{"Blondie"});
  // Switching back to performer clears "at" and shows every track again, sorted by performer.
  QTest::mouseClick(list()->findChild<QRadioButton*>("optArtiest"), Qt::LeftButton);
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_EQ(artists(), (QStringList{"Abba", "Blondie"}));
  EXPECT_EQ(list()->currentQuery().orderBy, "[Artiest] ASC");
}
