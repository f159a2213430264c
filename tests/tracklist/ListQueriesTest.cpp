#include "CaseNames.h"
#include "TestSupport.h"

#include "data/JetPattern.h"
#include "data/ListQueries.h"
#include "core/CaseFold.h"
#include "tracklist/ListLayout.h"
#include "tracklist/TrackListModel.h"

#include <gtest/gtest.h>

using namespace listquery;

struct PatternCase {
  const char* jet;
  const char* like;
  const char* glob;
  const char* prefix;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << '"' << c.jet << '"'; }

class JetPatternCases : public ::testing::TestWithParam<PatternCase> {};

TEST_P(JetPatternCases, TurnsIntoLikeGlobAndPrefix) {
  const PatternCase& c = GetParam();
  const jetpattern::SqlPattern p = jetpattern::toSql(QString::fromUtf8(c.jet));
  EXPECT_EQ(p.like, QString::fromUtf8(c.like));
  EXPECT_EQ(p.glob, QString::fromUtf8(c.glob));
  EXPECT_EQ(p.prefix, QString::fromUtf8(c.prefix));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, JetPatternCases,
    ::testing::Values(PatternCase{"abc*", "abc%", "", "abc"},
                      PatternCase{"*", "%", "", ""},
                      PatternCase{"a?c*", "a_c%", "", "a"},
                      PatternCase{"*love*", "%love%", "", ""},
                      PatternCase{"100%*", "100\\%%", "", "100%"},
                      PatternCase{"a_b*", "a\\_b%", "", "a_b"},
                      PatternCase{"c:\\x*", "c:\\\\x%", "", "c:\\x"},
                      PatternCase{"O\"Brien'*", "O\"Brien'%", "", "O\"Brien'"},
                      PatternCase{"#1*", "_1%", "[0-9]?*", ""},
                      PatternCase{"ab#*", "ab_%", "??[0-9]*", "ab"},
                      PatternCase{"édith*", "édith%", "", "édith"},
                      PatternCase{"?\u0301x*", "_x%", "", ""},
                      PatternCase{"#\u0350*", "_%", "[0-9]?*", ""},
                      // Character lists stay lists, their members as typed.
                      PatternCase{"[a-b]*", "[a-b]%", "", ""},
                      PatternCase{"ab[!c%_\\]#*", "ab[!c%_\\]_%", "???[0-9]*", "ab"},
                      PatternCase{"[[]B*", "[[]B%", "", ""},
                      PatternCase{"a[]b*", "ab%", "", "a"},
                      PatternCase{"a[b*", "a[b%", "", "a[b"}),
    [](const auto& info) {
      // Patterns differ in their wildcards: the position keeps the names apart.
      return caseName(::testing::PrintToString(info.param)) + "_" + std::to_string(info.index);
    });

// The program's LIKE takes a letter with its accents as one character: an
// accent typed straight after a wildcard must not be left over to match.
// (U+0345 is a mark that case folding makes a letter: it stays in the pattern.)
TEST(JetPattern, AnAccentAfterAWildcardMatchesTheTextItself) {
  for (const char* typed : {"#\u0350*x", "?\u0301\u0301x", "#\u0345x*", "*\u0350\u0345"}) {
    const jetpattern::SqlPattern p = jetpattern::toSql(QString::fromUtf8(typed));
    QString itself = QString::fromUtf8(typed);
    itself.replace('#', '7');
    const QByteArray like = p.like.toUtf8();
    const QByteArray text = itself.toUtf8();
    EXPECT_TRUE(casefold::likeUtf8(like.constData(), like.size(), text.constData(), text.size(), U'\\'))
        << typed;
  }
}

// Whether a typed pattern takes a text, asked of SQLite with the program's
// own LIKE functions, as the list asks it. Expected answers by the old Access
// rules, written out by hand.
struct ListMatch {
  const char* pattern;
  const char* text;
  bool takes;
};
void PrintTo(const ListMatch& c, std::ostream* os) { *os << '"' << c.pattern << "\" on \"" << c.text << '"'; }

class CharacterListMatches : public ::testing::TestWithParam<ListMatch> {};

TEST_P(CharacterListMatches, AsAccessTakesThem) {
  const ListMatch& c = GetParam();
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  db.insert("Audio", Row{{"Artiest", QString::fromUtf8(c.text)}});
  Query q = quickSearch(0, SearchColumn::Performer, QString::fromUtf8(c.pattern));
  EXPECT_EQ(db.scalar(q.countSql(), q.binds).toInt(), c.takes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, CharacterListMatches,
    ::testing::Values(ListMatch{"[abc]", "b", true}, ListMatch{"[abc]", "B", true}, ListMatch{"[abc]", "d", false},
                      ListMatch{"[a-c]", "C", true}, ListMatch{"[a-c]x", "bx", true}, ListMatch{"[a-c]x", "dx", false},
                      ListMatch{"[!a-c]", "d", true}, ListMatch{"[!a-c]", "A", false},
                      ListMatch{"[!a-c]", "", false},  // a list takes one character, never none
                      ListMatch{"[[]", "[", true}, ListMatch{"[[]B", "[b", true}, ListMatch{"[[]", "a", false},
                      ListMatch{"[*]", "*x", true}, ListMatch{"[*]", "x", false},  // '*' is itself in a list
                      ListMatch{"[?#]", "#", true}, ListMatch{"[?#]", "7", false},
                      ListMatch{"[%_]", "_", true}, ListMatch{"[%_]", "x", false},
                      ListMatch{"[\\]", "\\", true},
                      ListMatch{"[-a]", "-", true}, ListMatch{"[a-]", "-", true}, ListMatch{"[a-]", "b", false},
                      ListMatch{"[!]", "x", true}, ListMatch{"[]x", "x", true},
                      ListMatch{"[a-e]", "é", false}, ListMatch{"[a-f]", "É", true}, ListMatch{"[é]", "É", true},
                      ListMatch{"[é]", "e", false}, ListMatch{"[e]", "é", false},
                      ListMatch{"[é]", "e\u0301", true},  // an accent written apart is the same letter
                      ListMatch{"[ä-z]", "b", true}, ListMatch{"[!a-z]", "ø", false}, ListMatch{"[n-o]", "ø", false},
                      ListMatch{"[n-p]", "Ø", true},
                      ListMatch{"[z-a]", "m", false},  // high to low: nothing
                      ListMatch{"x[y", "x[yz", true}, ListMatch{"x[y", "xy", false},  // no ']' after: itself
                      ListMatch{"[a]]", "a]", true},  // ']' after a list is itself
                      ListMatch{"*[0-9]*", "Love 2", true}, ListMatch{"*[0-9]", "Love 2x", true},
                      ListMatch{"#[!0-9]", "2U", true}, ListMatch{"#[!0-9]", "22", false}),
    [](const auto& info) { return caseName(::testing::PrintToString(info.param)) + "_" + std::to_string(info.index); });

TEST(ListQueries, EachTypeHasItsNameAndKeepsTheTracksOfItsCategoryCodeAllKeepsEvery) {
  const char* display[] = {"ALLES", "CLASSICS", "HITS", "BEWAAR-TRACKS"};
  const char* code[] = {"", "NORM", "HITS", "SAFE"};
  for (int t = 0; t < kTypeCount; ++t) {
    EXPECT_EQ(typeDisplay(t), display[t]);
    EXPECT_EQ(typeCode(t), code[t]);
    const Query q = baseQuery(t);
    EXPECT_EQ(q.where.isEmpty(), t == 0);
    if (t > 0) EXPECT_EQ(q.binds, QVariantList{code[t]});
  }
}

// A click on a grid column's header sorts the list's rows by that column,
// descending first and then the other way at each click; ties go by the key in
// the sort's direction. The rows are stored in an order that is none of the
// sorts, and each case says by hand in which order they come ascending.
struct HeaderSortCase {
  const char* name;
  int column;              // grid column, 1..16
  QList<Row> rows;         // in the order they are stored
  QList<int> ascending;    // places in `rows`, in the ascending order
};
void PrintTo(const HeaderSortCase& c, std::ostream* os) { *os << c.name; }

// Minutes before seconds, and both as numbers: 3:05, 3:40, 4:01, 10:00.
const QList<Row> kLengths = {{{"LengteMin", 3}, {"LengteSec", 40}},
                             {{"LengteMin", 4}, {"LengteSec", 1}},
                             {{"LengteMin", 3}, {"LengteSec", 5}},
                             {{"LengteMin", 10}, {"LengteSec", 0}}};

class HeaderSort : public ::testing::TestWithParam<HeaderSortCase> {
 protected:
  void SetUp() override {
    db = inst.open("quarnel.mdb");
    for (const Row& r : GetParam().rows) ids << db.insert("Audio", r);
  }

  // What the list shows for a record source, top to bottom, as places in `rows`.
  QList<int> shown(const Query& recordSource) const {
    TrackListModel list;
    list.setDatabase(db);
    list.setQuery(recordSource);
    QList<int> out;
    for (int r = 0; r < list.rowCount(); ++r) out << ids.indexOf(list.value(r, TrackListModel::ColId).toLongLong());
    return out;
  }

  TempInstall inst;
  Database db;
  QList<qint64> ids;
};

TEST_P(HeaderSort, SortsTheListByTheColumnDescendingFirstThenEachWayInTurn) {
  const HeaderSortCase& c = GetParam();
  QList<int> descending(c.ascending.rbegin(), c.ascending.rend());
  const Query listQuery = baseQuery(0);
  const Query first = headerSort(initialRecordSource(), listQuery, c.column);
  EXPECT_EQ(shown(first), descending);
  const Query second = headerSort(first, listQuery, c.column);
  EXPECT_EQ(shown(second), c.ascending);
  EXPECT_EQ(shown(headerSort(second, listQuery, c.column)), descending);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, HeaderSort,
    ::testing::Values(
        HeaderSortCase{"marker", 1, {{{"Marker", 0}}, {{"Marker", -1}}, {{"Marker", 0}}}, {1, 0, 2}},
        HeaderSortCase{"performer",
                       2,
                       {{{"Artiest", "CHER"}}, {{"Artiest", "abba"}}, {{"Artiest", "dire straits"}}, {{"Artiest", "Bløf"}}},
                       {1, 3, 0, 2}},
        HeaderSortCase{"title",
                       3,
                       {{{"Titel", "Waterloo"}}, {{"Titel", "believe"}}, {{"Titel", "Anthem"}}, {{"Titel", "zomer"}}},
                       {2, 1, 0, 3}},
        HeaderSortCase{"year", 4, {{{"Jaartal", 1995}}, {{"Jaartal", 1974}}, {{"Jaartal", 2001}}, {{"Jaartal", 1988}}},
                       {1, 3, 0, 2}},
        HeaderSortCase{"length_minutes", 5, kLengths, {2, 0, 1, 3}},
        HeaderSortCase{"length_seconds", 6, kLengths, {2, 0, 1, 3}},
        HeaderSortCase{"language", 7, {{{"Taal", "Nederlands"}}, {{"Taal", "Engels"}}, {{"Taal", "Frans"}}}, {1, 2, 0}},
        HeaderSortCase{"tempo", 8, {{{"Tempo", "Snel"}}, {{"Tempo", "Langzaam"}}, {{"Tempo", "Midden"}}}, {1, 2, 0}},
        HeaderSortCase{"genre", 9, {{{"Genre", "Rock"}}, {{"Genre", "Pop"}}, {{"Genre", "Jazz"}}}, {2, 1, 0}},
        HeaderSortCase{"mood", 10, {{{"Mood", 3}}, {{"Mood", 0}}, {{"Mood", 5}}}, {1, 0, 2}},
        HeaderSortCase{"score", 11, {{{"Score", 7}}, {{"Score", 10}}, {{"Score", 2}}}, {2, 0, 1}},
        HeaderSortCase{"voice", 12, {{{"Stem", 2}}, {{"Stem", 0}}, {{"Stem", 1}}}, {1, 2, 0}},
        HeaderSortCase{"bpm", 13, {{{"BPM", 120.5}}, {{"BPM", 98.0}}, {{"BPM", 120.25}}}, {1, 2, 0}},
        HeaderSortCase{"hours", 14, {{{"Uren", 48}}, {{"Uren", 72}}, {{"Uren", 4}}}, {2, 0, 1}},
        HeaderSortCase{"import_date",
                       15,
                       {{{"import", "2024-06-01T10:00:00"}}, {{"import", "2023-01-15T08:00:00"}},
                        {{"import", "2024-01-01T00:00:00"}}},
                       {1, 2, 0}},
        HeaderSortCase{"category", 16, {{{"Type", "SAFE"}}, {{"Type", "HITS"}}, {{"Type", "NORM"}}}, {1, 2, 0}}),
    ReadableName());

TEST(ListQueries, AHeaderWithoutASortLeavesTheListAsItWas) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  for (const char* a : {"B", "C", "A"}) db.insert("Audio", {{"Artiest", a}});
  const Query listQuery = baseQuery(0);
  const Query byPerformerDescending = headerSort(initialRecordSource(), listQuery, 2);
  for (int column : {0, 17}) {
    const Query after = headerSort(byPerformerDescending, listQuery, column);
    TrackListModel list;
    list.setDatabase(db);
    list.setQuery(after);
    QStringList performers;
    for (int r = 0; r < list.rowCount(); ++r) performers << list.value(r, TrackListModel::ColArtiest).toString();
    EXPECT_EQ(performers, QStringList({"C", "B", "A"})) << column;
  }
}

TEST(ListQueries, PagingOrderEndsOnTheKeyInTheSortsDirection) {
  Query q;
  q.orderBy = "[Artiest]";
  EXPECT_EQ(pagingOrder(q), "[Artiest], [id]");
  q.orderBy = "[lengtemin] DESC,[lengtesec] DESC";
  EXPECT_EQ(pagingOrder(q), "[lengtemin] DESC, [lengtesec] DESC, [id] DESC");
  q.orderBy = "[type] DESC";
  EXPECT_EQ(pagingOrder(q), "[type] DESC, [Artiest] DESC, [id] DESC");
  q.orderBy.clear();
  EXPECT_EQ(pagingOrder(q), "[id]");
}

TEST(ListLayout, TheGridFillsTheWindowBelowTheToolbarAndKeepsItsSizeWhereTheWindowIsTooSmall) {
  struct Case {
    QSize inner, current, expected;
  } cases[] = {
      {{12000, 9000}, {100, 100}, {11880, 8260}},
      {{120, 740}, {500, 500}, {0, 0}},
      {{119, 9000}, {500, 500}, {500, 8260}},
      {{12000, 739}, {500, 500}, {11880, 500}},
  };
  for (const Case& c : cases) EXPECT_EQ(listlayout::gridSize(c.inner, c.current), c.expected);
  // In pixels, below a toolbar of the designed height and below a taller one.
  EXPECT_EQ(listlayout::gridRect({800, 600}, {}, 44), QRect(6, 45, 792, 550));
  EXPECT_EQ(listlayout::gridRect({800, 600}, {}, 54), QRect(6, 55, 792, 540));
}

TEST(ListQueries, QuickSearchFindsItsRowsThroughTheColumnsIndex) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  struct Case {
    SearchColumn column;
    const char* typed;
    const char* index;
  } cases[] = {
      {SearchColumn::Performer, "éd", "ix_Audio_Artiest"},
      {SearchColumn::Performer, "ab*c", "ix_Audio_Artiest"},
      {SearchColumn::Title, "Non, je", "ix_Audio_Titel"},
  };
  for (const Case& c : cases) {
    Query q = quickSearch(0, c.column, QString::fromUtf8(c.typed));
    q.orderBy = quickSearchOrder(c.column);
    QStringList plan;
    for (const Row& r : db.rows("EXPLAIN QUERY PLAN " + q.selectSql(), q.binds)) plan << r.text("detail");
    EXPECT_TRUE(plan.join('|').contains(QStringLiteral("SEARCH Audio USING INDEX %1").arg(c.index)))
        << c.typed << ": " << plan.join('|').toStdString();
  }
}

TEST(ListQueries, MarkedPathsComeInTheListsOrderUpToTheLimit) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  // Five tracks by performer A..E; B, C and E marked.
  QHash<QString, qint64> id;
  for (const char* a : {"E", "C", "A", "D", "B"}) {
    const bool marked = QByteArray("BCE").contains(a);
    id[a] = db.insert("Audio",
                      {{"Artiest", a}, {"path", QStringLiteral("/m/%1.wav").arg(a)}, {"Marker", marked ? -1 : 0}});
  }
  const QVector<qint64> byPerformer{id["A"], id["B"], id["C"], id["D"], id["E"]};
  EXPECT_EQ(markedPaths(db, byPerformer, 10), QStringList({"/m/B.wav", "/m/C.wav", "/m/E.wav"}));
  EXPECT_EQ(markedPaths(db, byPerformer, 2), QStringList({"/m/B.wav", "/m/C.wav"}));
  EXPECT_TRUE(markedPaths(db, byPerformer, 0).isEmpty());
  // Only the list's rows: one holding C alone.
  EXPECT_EQ(markedPaths(db, {id["C"]}, 10), QStringList({"/m/C.wav"}));
  // The rows' own order decides (E, C, A, D, B as inserted).
  const QVector<qint64> asInserted{id["E"], id["C"], id["A"], id["D"], id["B"]};
  EXPECT_EQ(markedPaths(db, asInserted, 10), QStringList({"/m/E.wav", "/m/C.wav", "/m/B.wav"}));
  EXPECT_EQ(markedPaths(db, asInserted, 1), QStringList({"/m/E.wav"}));
  // A track gone since the list read its rows is passed by.
  db.remove("Audio", "id", id["C"]);
  EXPECT_EQ(markedPaths(db, asInserted, 10), QStringList({"/m/E.wav", "/m/B.wav"}));
}

// 1,200 tracks (more than one step of the walk), written in the list's order
// (by id, descending); the 1,000th of that order is refused by the database.
TEST(ListQueries, MarkingTheListsRowsEndsAtARefusedRowAndKeepsThoseBefore) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  QVector<qint64> ids;
  db.transaction([&] {
    for (int i = 0; i < 1200; ++i) ids.prepend(db.insert("Audio", {{"Artiest", QStringLiteral("A%1").arg(i)}}));
  });
  const qint64 refused = ids[999];
  db.exec(QStringLiteral("CREATE TRIGGER held BEFORE UPDATE OF Marker ON Audio WHEN OLD.id = %1 "
                         "BEGIN SELECT RAISE(ABORT, 'in gebruik'); END")
              .arg(refused));
  EXPECT_THROW(markTracks(db, ids, true), DbError);
  QVector<qint64> marked;
  for (const Row& r : db.rows("SELECT id FROM Audio WHERE Marker <> 0 ORDER BY id DESC")) marked << r.integer("id");
  EXPECT_EQ(marked, ids.mid(0, 999)) << "the rows before the refused one keep their new mark, the others not";

  db.exec("DROP TRIGGER held");
  db.remove("Audio", "id", ids[5]);  // gone since the list read its rows
  EXPECT_EQ(markTracks(db, ids, true), 201);
  EXPECT_EQ(markTracks(db, ids, true), 0) << "rows that hold the mark are not written again";
  EXPECT_EQ(markTracks(db, ids.mid(0, 3), false), 3);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Audio WHERE Marker <> 0").toInt(), 1196);
}
