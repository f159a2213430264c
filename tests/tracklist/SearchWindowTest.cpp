// The search window as the user fills it: keys chosen in the rows, values
// typed or picked, the search handing its query to the list, and the checks
// that refuse a row with their message and the focus in its box.
#include "ListFixture.h"

#include "data/ListQueries.h"
#include "tracklist/SearchWindow.h"
#include "tracklist/TrackListModel.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Key = searchkeys::Key;

// Drives the search window as a user would, through focus, keys and clicks, so that completion and
// key-change handling run as they do in use. Rows are numbered 1 to 4.
class Search : public ListFixture {
 protected:
  // Fills the lookup tables that the tempo, language, genre and voice boxes list. The two Stemmen
  // ids are kept because the voice key binds a row's id.
  void SetUp() override {
    ListFixture::SetUp();
    Database data = install_->open("data.mdb");
    for (const char* t : {"Snel", "Traag"}) data.insert("Tempos", Row{{"Tempo", t}});
    for (const char* t : {"Engels", "Nederlands"}) data.insert("Talen", Row{{"Taal", t}});
    for (const char* g : {"Pop", "Rock"}) data.insert("Genres", Row{{"Genre", g}});
    male_ = data.insert("Stemmen", Row{{"Stem", "Mannenstem"}});
    female_ = data.insert("Stemmen", Row{{"Stem", "Vrouwenstem"}});
  }


 public:  // the table rows below fill the window through these
  // Button 3 of the list opens the search. The window is then found by its registered form name
  // and is null if the click opened none. Processing events lets it show before its widgets are
  // checked.
  SearchWindow* openSearch() {
    if (!list()) openList();
    clickButton(3);
    auto* w = qobject_cast<SearchWindow*>(WindowRegistry::instance().window("frmZoek"));
    if (w) QApplication::processEvents();
    return w;
  }
  SearchWindow* search() const { return qobject_cast<SearchWindow*>(WindowRegistry::instance().window("frmZoek")); }
  // Each key row is a group box named fraZoekSleutel plus its number, and its controls are found
  // by name inside it.
  QGroupBox* row(int n) const { return search()->findChild<QGroupBox*>(QStringLiteral("fraZoekSleutel%1").arg(n)); }
  template <class W>
  W* in(int n, const char* name) const {
    return row(n)->findChild<W*>(name);
  }

  // Picks a key from the row's list with the keyboard, as from a closed list.
  void chooseKey(int n, Key key) {
    auto* box = in<QComboBox>(n, "cobSleutel");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    // Home and then one Down per step of the enum's value, so the Key enum's order must match the
    // order of the combo's items.
    for (int i = 0; i < static_cast<int>(key); ++i) QTest::keyClick(box, Qt::Key_Down);
  }
  void type(int n, const char* name, const QString& text) {
    QWidget* w = row(n)->findChild<QWidget*>(name);
    // An editable combo is typed into through its line edit. A non-editable one fails the cast
    // below and the assertion stops the helper.
    if (auto* c = qobject_cast<QComboBox*>(w)) w = c->isEditable() ? static_cast<QWidget*>(c->lineEdit()) : c;
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    // Selecting all and deleting first makes the typed text replace the box's value (txtJaar1
    // starts at "0") instead of being added to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // Chooses an item of a list that is chosen from, by its position.
  void pick(int n, const char* name, int index) {
    auto* box = in<QComboBox>(n, name);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    // As in chooseKey, the number of Down presses is the item's position, counted from the first
    // item.
    for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
  }
  void clickSearch() { QTest::mouseClick(search()->findChild<QPushButton*>("cmdZoek"), Qt::LeftButton); }

  QStringList titles() const { return shown(3); }

 protected:
  // Ids of the Mannenstem and Vrouwenstem rows, given to tracks as their Stem code.
  qint64 male_ = 0, female_ = 0;
};

TEST_F(Search, OpensWithFourEmptyRowsAndEveryValueHidden) {
  ASSERT_NE(openSearch(), nullptr);
  EXPECT_EQ(search()->windowTitle(), "Zoekscherm");
  for (int n = 1; n <= 4; ++n) {
    ASSERT_NE(row(n), nullptr) << n;
    EXPECT_EQ(row(n)->title(), QStringLiteral("ZoekSleutel %1").arg(n));
    EXPECT_EQ(in<QLabel>(n, "lblZoek")->text(), "Zoeken op :");
    auto* key = in<QComboBox>(n, "cobSleutel");
    // No key is chosen at first. Ten keys are listed, and ImportDatum is the last.
    EXPECT_EQ(key->currentIndex(), -1);
    EXPECT_EQ(key->count(), 10);
    EXPECT_EQ(key->itemText(9), "ImportDatum");
    for (const char* name : {"txtUitv", "txtTitel", "cobJaar1", "txtJaar1", "lblEn", "cobJaar2", "txtJaar2", "cobTempo",
                             "cobTaal", "cobGenre", "cobStemming", "cobStem", "cobScore", "cobOperator", "cobStart"}) {
      QWidget* w = row(n)->findChild<QWidget*>(name);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_FALSE(w->isVisible()) << name;
    }
    // The first year starts at "0", which the year check refuses (see year_initial_zero).
    EXPECT_EQ(in<QLineEdit>(n, "txtJaar1")->text(), "0");
    EXPECT_EQ(in<QComboBox>(n, "cobStemming")->currentIndex(), -1);
    EXPECT_EQ(in<QComboBox>(n, "cobStemming")->itemText(4), "Opgewekt");
    EXPECT_EQ(in<QComboBox>(n, "cobStem")->itemText(1), "Vrouwenstem");
    EXPECT_EQ(in<QComboBox>(n, "cobScore")->count(), 11);
    EXPECT_EQ(in<QDateEdit>(n, "cobStart")->date(), QDate::currentDate());
  }
  EXPECT_EQ(search()->findChild<QPushButton*>("cmdZoek")->toolTip(), "Zoek volgens de gekozen selectie");
  EXPECT_EQ(search()->findChild<QPushButton*>("cmdExit")->toolTip(), "Verlaat dit scherm");
}

TEST_F(Search, ChoosingAKeyShowsItsControlsAndKeepsEarlierValues) {
  ASSERT_NE(openSearch(), nullptr);
  // The year key shows both operators, both years and the "en" label between them.
  chooseKey(2, Key::Year);
  for (const char* name : {"cobJaar1", "txtJaar1", "lblEn", "cobJaar2", "txtJaar2"})
    EXPECT_TRUE(row(2)->findChild<QWidget*>(name)->isVisible()) << name;
  EXPECT_EQ(in<QComboBox>(2, "cobJaar1")->currentText(), "=");
  EXPECT_EQ(in<QComboBox>(2, "cobJaar2")->currentIndex(), -1);
  pick(2, "cobJaar1", 2);
  type(2, "txtJaar1", "1975");
  // A different key hides the year boxes and shows the date operator, reset to "=".
  chooseKey(2, Key::ImportDate);
  EXPECT_FALSE(in<QLineEdit>(2, "txtJaar1")->isVisible());
  EXPECT_TRUE(in<QComboBox>(2, "cobOperator")->isVisible());
  EXPECT_EQ(in<QComboBox>(2, "cobOperator")->currentText(), "=");
  chooseKey(2, Key::Year);
  EXPECT_EQ(in<QLineEdit>(2, "txtJaar1")->text(), "1975");      // the value stays
  // Coming back keeps the typed year, while the operator picked at position 2 is back to "=".
  EXPECT_EQ(in<QComboBox>(2, "cobJaar1")->currentText(), "=");  // the first operator starts again
}

// While the database check owns the list's tracks the search replaces nothing
// and says why; once the check has ended it searches again.
TEST_F(Search, WaitsForARunningDatabaseCheckAndSaysWhy) {
  addTrack("Marillion", "Kayleigh", "HITS", Row{{"Genre", QVariant()}});
  addTrack("Mary Hopkin", "Those were the days");
  ASSERT_NE(openSearch(), nullptr);
  chooseKey(1, Key::Performer);
  type(1, "txtUitv", "mary");
  // Another station holds the track database for a moment: the check's first write waits for it.
  Database other = install_->open("quarnel.mdb");
  // BEGIN IMMEDIATE takes the write lock, so the check started below blocks on its first write and
  // stays running.
  other.exec("BEGIN IMMEDIATE");
  // Button 8 opens the database check options.
  clickButton(8);
  QWidget* options = WindowRegistry::instance().window("frmDatabaseCheck");
  ASSERT_NE(options, nullptr);
  auto* data = options->findChild<QCheckBox*>("chkDatabase");
  // The click lands 5 pixels in from the left edge at half height, where the check box's indicator
  // is drawn.
  QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(5, data->height() / 2));
  QTest::mouseClick(options->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
  ASSERT_TRUE(list()->checkRunning());
  // Kept so the test can prove that the refused search changed nothing.
  const Query before = list()->currentQuery();
  messages_->clear();
  clickSearch();
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, "De database wordt gecontroleerd. Zoeken kan weer als de controle klaar is.");
  EXPECT_EQ(messages_->asked()[0].title, "Database controle");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_EQ(list()->currentQuery(), before);
  EXPECT_TRUE(list()->checkRunning());

  // Rolling back frees the lock, so the check can write and finish. waitUntil polls until it has.
  other.exec("ROLLBACK");
  ASSERT_TRUE(waitUntil([this] { return !list()->checkRunning(); }));
  messages_->clear();
  clickSearch();
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  // "mary" matches only Mary Hopkin, because Marillion has "mar" but not "mary" at the start.
  EXPECT_EQ(titles(), QStringList{"Those were the days"});
}

// One search-row case: fill drives the window, expected builds the query the list should get, and
// titles are the rows it should show.
struct QueryCase {
  const char* name;
  std::function<void(Search&)> fill;
  std::function<Query()> expected;  // without the type filter
  QStringList titles;               // shown, in key order
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class Keys : public Search, public ::testing::WithParamInterface<QueryCase> {
 protected:
  void SetUp() override {
    Search::SetUp();
    // All five tracks are HITS so that baseQuery(0) keeps them. Each value is picked so that only
    // some keys match it.
    auto add = [this](const char* artiest, const char* titel, Row extra) { addTrack(artiest, titel, "HITS", extra); };
    add("Marillion", "Kayleigh", Row{{"Jaartal", 1985}, {"Tempo", "Traag"}, {"Taal", "Engels"}, {"Genre", "Rock"},
                                     {"Mood", 1}, {"Stem", male_}, {"Score", 7}, {"import", "2024-03-05T23:59:59"}});
    add("Marvin Gaye", "Sexual healing", Row{{"Jaartal", 1978}, {"Tempo", "Snel"}, {"Taal", "Engels"}, {"Genre", "Pop"},
                                             {"Mood", 4}, {"Stem", male_}, {"Score", 9}, {"import", "2024-03-05T00:00:00"}});
    add("Mary Hopkin", "Those were the days", Row{{"Jaartal", 1968}, {"Tempo", "Traag"}, {"Taal", "Engels"},
                                                  {"Genre", "Pop"}, {"Mood", 2}, {"Stem", female_}, {"Score", 7},
                                                  {"import", "2024-03-04T12:00:00"}});
    // These two performers differ only after "100", so a '%' in the search has to match itself and
    // not act as a wildcard.
    add("O'Neil \"100%\"", "a_b", Row{{"Jaartal", 1999}, {"import", "2024-03-06T00:00:00"}});
    add("O'Neil \"1000\"", "axb", Row{{"Jaartal", 2001}, {"import", "2024-03-06T08:00:00"}});
  }
};

// The base query for type 0 with one condition added, as the search's rows add theirs.
Query where(const QString& condition, const QVariantList& binds) {
  Query q = listquery::baseQuery(0);
  q.andWhere(condition, binds);
  return q;
}

Query performerStarts(const QString& text) {
  Query q = listquery::baseQuery(0);
  // A performer row builds the same condition as the list's quick search, with the text passed
  // untrimmed.
  const Query quick = listquery::quickSearch(0, listquery::SearchColumn::Performer, text);
  q.andWhere(quick.where, quick.binds);
  return q;
}

// Takes the n-th date box among all of them, with n counted from 1, and sets its date directly
// instead of by keys.
void setDate(Search& s, int n, QDate d) { s.search()->findChildren<QDateEdit*>("cobStart")[n - 1]->setDate(d); }

TEST_P(Keys, BecomeTheListsQueryWithBoundValues) {
  const QueryCase& c = GetParam();
  ASSERT_NE(openSearch(), nullptr);
  c.fill(*this);
  clickSearch();
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  const Query expected = c.expected();
  // The search sets both the list's current query and its list query, and it sorts by nothing.
  EXPECT_EQ(list()->currentQuery(), expected);
  EXPECT_EQ(list()->listQuery(), expected);
  EXPECT_EQ(list()->currentQuery().orderBy, "");
  EXPECT_EQ(titles(), c.titles);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Keys,
    ::testing::Values(
        QueryCase{"performer_start_as_quick_search",
                  [](Search& s) { s.chooseKey(1, Key::Performer); s.type(1, "txtUitv", "  mar "); },
                  [] { return performerStarts("  mar "); },
                  {"Kayleigh", "Sexual healing", "Those were the days"}},
        QueryCase{"performer_wildcard_kept",
                  [](Search& s) { s.chooseKey(1, Key::Performer); s.type(1, "txtUitv", "mar*gaye"); },
                  [] { return performerStarts("mar*gaye"); }, {"Sexual healing"}},
        QueryCase{"quote_percent_match_themselves",
                  [](Search& s) { s.chooseKey(1, Key::Performer); s.type(1, "txtUitv", "o'neil \"100%"); },
                  [] { return performerStarts("o'neil \"100%"); }, {"a_b"}},
        QueryCase{"title_underscore_matches_itself",
                  [](Search& s) { s.chooseKey(3, Key::Title); s.type(3, "txtTitel", "a_"); },
                  [] {
                    Query q = listquery::baseQuery(0);
                    const Query quick = listquery::quickSearch(0, listquery::SearchColumn::Title, "a_");
                    q.andWhere(quick.where, quick.binds);
                    return q;
                  },
                  {"a_b"}},
        QueryCase{"years_between",
                  [](Search& s) {
                    s.chooseKey(2, Key::Year);
                    // Position 2 of the first operator is ">" and position 3 of the second is "<".
                    // "01990" is read as 1990, so only 1985 and 1978 fall in range.
                    s.pick(2, "cobJaar1", 2);
                    s.type(2, "txtJaar1", "1975");
                    s.pick(2, "cobJaar2", 3);
                    s.type(2, "txtJaar2", "01990");
                  },
                  [] {
                    Query q = where("[Jaartal] > ?", {1975});
                    q.andWhere("[Jaartal] < ?", {1990});
                    return q;
                  },
                  {"Kayleigh", "Sexual healing"}},
        QueryCase{"second_year_of_1800_or_without_operator_adds_nothing",
                  [](Search& s) {
                    s.chooseKey(1, Key::Year);
                    // Row 1: the second year has an operator but is 1800, so only "= 1800" is
                    // added.
                    s.type(1, "txtJaar1", "1800");
                    s.pick(1, "cobJaar2", 3);
                    s.type(1, "txtJaar2", "1800");
                    s.chooseKey(2, Key::Year);
                    // Row 2: position 1 is "<>", and a second year with no operator is ignored
                    // instead of refused. No track is from 1800, so the list is empty.
                    s.pick(2, "cobJaar1", 1);
                    s.type(2, "txtJaar1", "1999");
                    s.type(2, "txtJaar2", "nonsense");
                  },
                  [] {
                    Query q = where("[Jaartal] = ?", {1800});
                    q.andWhere("[Jaartal] <> ?", {1999});
                    return q;
                  },
                  {}},
        QueryCase{"tempo_language_genre_by_name",
                  [](Search& s) {
                    s.chooseKey(1, Key::Tempo);
                    s.type(1, "cobTempo", "tr");  // completes to Traag
                    s.chooseKey(2, Key::Language);
                    // The trailing space still finds Engels. Only Mary Hopkin is Traag, Engels and
                    // Pop; Kayleigh is Rock.
                    s.type(2, "cobTaal", "Engels ");
                    s.chooseKey(4, Key::Genre);
                    s.type(4, "cobGenre", "pop");  // completes to Pop
                  },
                  [] {
                    Query q = where("[Tempo] = ?", {"Traag"});
                    q.andWhere("[Taal] = ?", {"Engels"});
                    q.andWhere("[Genre] = ?", {"Pop"});
                    return q;
                  },
                  {"Those were the days"}},
        QueryCase{"mood_voice_score_as_codes",
                  [](Search& s) {
                    s.chooseKey(1, Key::Mood);
                    // Moods and scores bind numbers: "Somber" becomes 2 and voice binds the
                    // Stemmen id. With score 7, only Mary Hopkin has both mood 2 and the female
                    // voice.
                    s.type(1, "cobStemming", "Somber");
                    s.chooseKey(2, Key::Voice);
                    s.type(2, "cobStem", "vrouwen");
                    s.chooseKey(3, Key::Score);
                    s.type(3, "cobScore", "7");
                  },
                  [] {
                    Query q = where("[Mood] = ?", {2});
                    q.andWhere("[Stem] = ?", {qint64(2)});
                    q.andWhere("[Score] = ?", {7});
                    return q;
                  },
                  {"Those were the days"}},
        QueryCase{"import_day_equal",
                  [](Search& s) { s.chooseKey(1, Key::ImportDate); setDate(s, 1, QDate(2024, 3, 5)); },
                  [] { return where("[import] >= ? AND [import] < ?", {"2024-03-05", "2024-03-06"}); },
                  {"Kayleigh", "Sexual healing"}},
        QueryCase{"import_day_other",
                  [](Search& s) {
                    s.chooseKey(1, Key::ImportDate);
                    // Position 1 takes every time outside that day.
                    s.pick(1, "cobOperator", 1);
                    setDate(s, 1, QDate(2024, 3, 5));
                  },
                  [] { return where("[import] < ? OR [import] >= ?", {"2024-03-05", "2024-03-06"}); },
                  {"Those were the days", "a_b", "axb"}},
        QueryCase{"import_after_day",
                  [](Search& s) {
                    s.chooseKey(1, Key::ImportDate);
                    // Position 2, after the day, starts at the next midnight.
                    s.pick(1, "cobOperator", 2);
                    setDate(s, 1, QDate(2024, 3, 5));
                  },
                  [] { return where("[import] >= ?", {"2024-03-06"}); }, {"a_b", "axb"}},
        QueryCase{"import_before_day",
                  [](Search& s) {
                    // Row 4, to show that a key in any row counts, with position 3 giving "before
                    // the day".
                    s.chooseKey(4, Key::ImportDate);
                    s.pick(4, "cobOperator", 3);
                    setDate(s, 4, QDate(2024, 3, 5));
                  },
                  [] { return where("[import] < ?", {"2024-03-05"}); }, {"Those were the days"}},
        QueryCase{"no_key_shows_every_track_of_the_type",
                  [](Search&) {}, [] { return listquery::baseQuery(0); },
                  {"Kayleigh", "Sexual healing", "Those were the days", "a_b", "axb"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The checks: the message, and the box that gets the focus.
struct CheckCase {
  const char* name;
  std::function<void(Search&)> fill;
  QString message;
  // The number of the row whose box should have the focus, and that box's name.
  int row;
  const char* focus;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Checks : public Search, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Checks, RefuseTheRowWithItsMessageAndFocus) {
  const CheckCase& c = GetParam();
  addTrack("Abba", "Waterloo");
  ASSERT_NE(openSearch(), nullptr);
  // Sets the list's query by the quick search, so that a refused search can be seen to leave it as
  // it was.
  typeSearch("ab");  // the list as it stands before the search
  const Query before = list()->currentQuery();
  const Query listQuery = list()->listQuery();
  // A valid first row before the failing one.
  chooseKey(1, Key::Performer);
  // Row 1 passes, so the check has to go on to the case's failing row.
  type(1, "txtUitv", "a");
  c.fill(*this);
  clickSearch();

  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, c.message);
  EXPECT_EQ(messages_->asked()[0].title, "Ontbrekende gegevens");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  QWidget* focus = search()->focusWidget();
  QWidget* expected = row(c.row)->findChild<QWidget*>(c.focus);
  ASSERT_NE(focus, nullptr);
  // The focus may sit inside the named box, such as the line edit of an editable combo.
  EXPECT_TRUE(focus == expected || expected->isAncestorOf(focus)) << focus->objectName().toStdString();
  EXPECT_EQ(list()->currentQuery(), before);
  EXPECT_EQ(list()->listQuery(), listQuery);
}

// Shared by every year failure: zero, before 1800, letters, empty, above 32767, and a bad second
// year.
const QString kYear = QStringLiteral("Geef een geldig jaartal in (vanaf 1800)");

INSTANTIATE_TEST_SUITE_P(
    Rows, Checks,
    ::testing::Values(
        CheckCase{"performer_empty", [](Search& s) { s.chooseKey(3, Key::Performer); },
                  "Geef een uitvoerder, of een deel van de naam in", 3, "txtUitv"},
        CheckCase{"title_empty", [](Search& s) { s.chooseKey(2, Key::Title); },
                  "Geef een titel, of een deel van de titel in", 2, "txtTitel"},
        CheckCase{"year_initial_zero", [](Search& s) { s.chooseKey(3, Key::Year); }, kYear, 3, "txtJaar1"},
        CheckCase{"year_before_1800", [](Search& s) { s.chooseKey(2, Key::Year); s.type(2, "txtJaar1", "1799"); },
                  kYear, 2, "txtJaar1"},
        CheckCase{"year_letters", [](Search& s) { s.chooseKey(2, Key::Year); s.type(2, "txtJaar1", "19a5"); },
                  kYear, 2, "txtJaar1"},
        CheckCase{"year_empty", [](Search& s) { s.chooseKey(2, Key::Year); s.type(2, "txtJaar1", ""); },
                  kYear, 2, "txtJaar1"},
        CheckCase{"year_above_32767", [](Search& s) { s.chooseKey(4, Key::Year); s.type(4, "txtJaar1", "40000"); },
                  kYear, 4, "txtJaar1"},
        CheckCase{"second_year_not_a_number",
                  [](Search& s) {
                    s.chooseKey(2, Key::Year);
                    s.type(2, "txtJaar1", "1970");
                    s.pick(2, "cobJaar2", 3);
                    // With an operator picked, the second year is checked, unlike the "nonsense"
                    // second year with no operator above.
                    s.type(2, "txtJaar2", "zeventig");
                  },
                  kYear, 2, "txtJaar2"},
        CheckCase{"tempo_empty", [](Search& s) { s.chooseKey(2, Key::Tempo); }, "Selecteer een tempo", 2, "cobTempo"},
        CheckCase{"language_empty", [](Search& s) { s.chooseKey(2, Key::Language); }, "Selecteer een taal", 2,
                  "cobTaal"},
        CheckCase{"genre_empty", [](Search& s) { s.chooseKey(2, Key::Genre); }, "Selecteer een genre", 2, "cobGenre"},
        CheckCase{"mood_not_an_item",
                  [](Search& s) { s.chooseKey(2, Key::Mood); s.type(2, "cobStemming", "Vrolijk"); },
                  "Selecteer een stemming", 2, "cobStemming"},
        CheckCase{"voice_empty", [](Search& s) { s.chooseKey(3, Key::Voice); }, "Selecteer een stem", 3, "cobStem"},
        CheckCase{"score_not_an_item", [](Search& s) { s.chooseKey(2, Key::Score); s.type(2, "cobScore", "11"); },
                  "Selecteer een score", 2, "cobScore"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Search, OnlyTheFirstFailingRowIsReported) {
  ASSERT_NE(openSearch(), nullptr);
  chooseKey(2, Key::Tempo);
  chooseKey(3, Key::Title);
  clickSearch();
  // Rows 2 and 3 are both incomplete, but the check stops at row 2.
  EXPECT_EQ(messages_->texts(), QStringList{"Selecteer een tempo"});
}

TEST_F(Search, UsesTheListsTypeAndAClearedRowTakesNoPart) {
  addTrack("Abba", "Waterloo", "HITS", Row{{"Jaartal", 1974}});
  addTrack("Abba", "Fernando", "NORM", Row{{"Jaartal", 1976}});
  addTrack("Blondie", "Atomic", "NORM", Row{{"Jaartal", 1979}});
  ASSERT_NE(openList(), nullptr);
  auto* spin = list()->findChild<QWidget*>("spiType");
  // One step up changes the list's type, so the search must use baseQuery(1) and leave out the
  // HITS Waterloo.
  QTest::keyClick(spin, Qt::Key_Up);  // CLASSICS
  ASSERT_NE(openSearch(), nullptr);
  chooseKey(1, Key::Performer);
  type(1, "txtUitv", "abba");
  chooseKey(3, Key::Year);
  type(3, "txtJaar1", "1976");
  clickSearch();
  EXPECT_EQ(titles(), QStringList{"Fernando"});
  EXPECT_TRUE(search()->isVisible());  // the window stays for the next search

  // Clearing row 1 hides its boxes and leaves it out of the query.
  QTest::mouseClick(in<QPushButton>(1, "cmdWissen"), Qt::LeftButton);
  EXPECT_EQ(in<QComboBox>(1, "cobSleutel")->currentIndex(), -1);
  EXPECT_FALSE(in<QLineEdit>(1, "txtUitv")->isVisible());
  // The 1976 typed earlier stays, and ">" now leaves only Atomic from 1979.
  pick(3, "cobJaar1", 2);
  clickSearch();
  EXPECT_EQ(titles(), QStringList{"Atomic"});
  Query expected = listquery::baseQuery(1);
  expected.andWhere("[Jaartal] > ?", {1976});
  EXPECT_EQ(list()->currentQuery(), expected);

  // The header sort builds on the search's query.
  clickHeader(3);
  // Sorting by a header keeps the search's conditions.
  EXPECT_EQ(list()->currentQuery().where, expected.where);
}

TEST_F(Search, ACharacterListTypedAsPerformerTakesOneCharacterOfIt) {
  addTrack("Abba", "Waterloo");
  addTrack("Blondie", "Atomic");
  addTrack("Cher", "Believe");
  ASSERT_NE(openSearch(), nullptr);
  chooseKey(1, Key::Performer);
  // A character list matches one character at the start, so "[a-b]*" gives the A and B performers.
  type(1, "txtUitv", "[a-b]*");
  clickSearch();
  EXPECT_EQ(titles(), (QStringList{"Waterloo", "Atomic"}));
  // "[!a-b]" takes any first character but a or b, which leaves only Cher.
  type(1, "txtUitv", "[!a-b]");
  clickSearch();
  EXPECT_EQ(titles(), QStringList{"Believe"});
}

TEST_F(Search, CtrlFInTheListOpensIt) {
  ASSERT_NE(openList(), nullptr);
  list()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list()));
  list()->grid()->setFocus();
  // The shortcut works with the focus in the grid and opens the search without the button.
  QTest::keyClick(list()->grid(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_NE(search(), nullptr);
}

TEST_F(Search, ExitClosesTheWindow) {
  ASSERT_NE(openSearch(), nullptr);
  QTest::mouseClick(search()->findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
  // The window unloads after the click returns, so the test waits until the registry no longer has
  // it.
  ASSERT_TRUE(waitUntil([] { return !WindowRegistry::instance().isLoaded("frmZoek"); }));
}

}  // namespace
