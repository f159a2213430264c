// The program's case-blind text order: one table of order and equality cases
// and one of LIKE cases, each checked in the comparison itself, through the
// program's own connection and through a plain SQLite connection with the
// project's extension loaded; then what other clients see of the files.
#include "PlainSqlite.h"
#include "CoreTestSupport.h"

#include "data/Schema.h"
#include "core/CaseFold.h"
#include "core/Database.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Maps any comparison result to its sign, because compareUtf8 only promises a sign. For example,
// sign(-7) gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

// The order of two texts through SQL on a connection: -1, 0 or 1.
const QString kCompareSql = QStringLiteral(
    "SELECT CASE WHEN ? = ? COLLATE QUARNEL_NOCASE THEN 0 WHEN ? < ? COLLATE QUARNEL_NOCASE THEN -1 ELSE 1 END");

// One ordering case for two texts, named so the test reads as the rule it checks.
struct OrderCase {
  const char* name;
  const char* a;  // UTF-8
  const char* b;
  // The same case is also run with a and b swapped, which expects -expected.
  int expected;  // sign of the comparison of a with b
};
// Prints a case by its name instead of its raw bytes, which may be malformed UTF-8.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// Some rules here differ from a full Unicode case fold. "Straße" sorts after "STRASSE" because ß
// is not folded to ss. An accent only decides between texts that are otherwise equal, with the
// plain letter first. In ASCII, upper case folds to lower as in NOCASE: "[x]" against "Zulu"
// compares '[' (0x5B) with 'z' (0x7A) and gives -1.
const OrderCase kOrderCases[] = {
    {"CaseNeverCounts", "ÉDITH PIAF", "édith piaf", 0},
    {"AsciiCaseNeverCounts", "ABBA", "abba", 0},
    {"AccentedLetterSortsAfterTheLetterBefore", "Eddy", "Édith", -1},
    {"AccentedLetterSortsBeforeTheLetterAfter", "Édith", "Edwin", -1},
    {"AccentOnlyBreaksATieThePlainLetterFirst", "Edith", "Édith", -1},
    {"AnAccentIsNoCase", "edith piaf", "ÉDITH PIAF", -1},
    {"DecomposedEqualsPrecomposed", "E\xcc\x81" "dith", "\xc3\x89" "dith", 0},
    {"DecomposedLowerEqualsPrecomposedUpper", "e\xcc\x81" "dith piaf", "ÉDITH PIAF", 0},
    {"AccentsInEitherOrderAreOneText", "e\xcc\xa3\xcc\x81", "e\xcc\x81\xcc\xa3", 0},
    {"StrokeLetterSortsWithItsBaseLetter", "Øystein", "Ozzy", -1},
    {"StrokeLetterAfterTheLetterBefore", "Oxford", "Øystein", -1},
    {"AngstromSignIsARingedA", "\xe2\x84\xab" "sa", "åsa", 0},
    {"KelvinSignIsAK", "\xe2\x84\xaa" "im", "KIM", 0},
    {"ShorterTextFirst", "Abb", "Abba", -1},
    {"ShorterTextBeforeItsAccentedLonger", "e", "é", -1},
    {"EmptyTextFirst", "", "a", -1},
    {"DigitsBeforeLetters", "2Unlimited", "Abba", -1},
    {"AsciiAsNocaseUnderscoreBeforeLetters", "A_B", "abc", -1},
    {"AsciiAsNocaseBracketAfterUpperCase", "[x]", "Zulu", -1},
    {"SharpSIsALetterOfItsOwn", "Straße", "STRASSE", 1},
    {"MalformedBytesCompareAsThemselves", "\xff\xfe", "\xff\xfe", 0},
    {"MalformedBytesAfterText", "a\xff", "a", 1},
};

class TextOrder : public ::testing::TestWithParam<OrderCase> {};

// Every case is checked four ways: by the C comparison in both directions, by the QString
// functions, through the program's own connection, and through a plain SQLite connection that has
// the extension loaded.
TEST_P(TextOrder, ComparesAlikeInTheProgramAndTheExtension) {
  const OrderCase& c = GetParam();
  const QByteArray a(c.a), b(c.b);
  EXPECT_EQ(sign(casefold::compareUtf8(a.constData(), a.size(), b.constData(), b.size())), c.expected);
  EXPECT_EQ(sign(casefold::compareUtf8(b.constData(), b.size(), a.constData(), a.size())), -c.expected);
  // QString::fromUtf8 would turn malformed bytes into replacement characters, so only valid UTF-8
  // goes through equal and fold.
  if (a.isValidUtf8() && b.isValidUtf8()) {
    // equal and comparing the folded texts must agree with the byte comparison on equality, though
    // not on order.
    EXPECT_EQ(casefold::equal(QString::fromUtf8(a), QString::fromUtf8(b)), c.expected == 0);
    EXPECT_EQ(casefold::fold(QString::fromUtf8(a)) == casefold::fold(QString::fromUtf8(b)), c.expected == 0);
  }

  TempInstall inst;
  // kCompareSql has four placeholders, filled in the order a, b, a, b.
  const QVariantList binds{QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(a), QString::fromUtf8(b)};
  EXPECT_EQ(inst.open("quarnel.mdb").scalar(kCompareSql, binds).toInt(), c.expected) << "program";
  PlainSqlite plain(":memory:", PlainSqlite::Extension::Loaded);
  // If the extension failed to load, every query below would fail for that reason alone, so the
  // test stops here.
  ASSERT_TRUE(plain.error().isEmpty()) << plain.error().toStdString();
  EXPECT_EQ(plain.scalar(kCompareSql, binds).toInt(), c.expected) << "extension";
}

// The test name is the case's name, so a failure reports the rule that broke.
INSTANTIATE_TEST_SUITE_P(Cases, TextOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One LIKE case: a pattern, a text, and whether the whole text must match.
struct LikeCase {
  const char* name;
  const char* pattern;  // escape character '\'
  const char* text;
  bool matches;
};
void PrintTo(const LikeCase& c, std::ostream* os) { *os << c.name; }

// A pattern without wildcards must cover the whole text, so "grange" does not match "La Grange". A
// match must not end inside a letter and its combining accents. "mar%" fails on "MAR" followed by
// a combining acute, because that R carries the accent. It succeeds on "MARI" plus an acute, where
// the accent belongs to the letter after the prefix.
const LikeCase kLikeCases[] = {
    {"AccentedStartMatchesUpperCase", "éd%", "ÉDITH PIAF", true},
    {"UpperCasePatternMatchesLower", "ÉD%", "édith", true},
    {"PrecomposedPatternMatchesDecomposedText", "éd%", "E\xcc\x81" "dith", true},
    {"DecomposedPatternMatchesPrecomposedText", "e\xcc\x81" "d%", "Édith", true},
    {"OneCharacterIsALetterWithItsAccent", "_dith", "E\xcc\x81" "dith", true},
    {"PlainLetterDoesNotMatchAnAccentedOne", "ed%", "Édith", false},
    {"AnyRunAtTheStart", "%GRANGE", "La Grange", true},
    {"OneCharacterInTheMiddle", "la gr_nge", "La Grange", true},
    {"WithoutWildcardsTheWholeText", "grange", "La Grange", false},
    {"EscapedPercentIsLiteral", "100\\%%", "100% Pure", true},
    {"EscapedPercentNeedsThePercent", "100\\%%", "100 x", false},
    {"EscapedUnderscoreIsLiteral", "a\\_b", "a_b", true},
    {"EscapedUnderscoreNeedsTheUnderscore", "a\\_b", "axb", false},
    {"EscapeAtTheEndMatchesNothing", "abc\\", "abc\\", false},
    {"AnyRunMatchesEmptyText", "%", "", true},
    {"OneCharacterNeedsOne", "_", "", false},
    {"BacktracksOverRepeats", "%ab%ab", "xxabyyabab", true},
    {"StartMatchesPlainText", "mar%", "Marco Borsato", true},
    {"StartIsTheWholeText", "mar%", "MAR", true},
    {"StartLongerThanTheText", "mar%", "Ma", false},
    {"StartAgainstAnAccentedLetter", "mar%", "MÀRIO", false},
    {"StartWhoseLastLetterCarriesADecomposedAccent", "mar%", "MAR\xcc\x81IA", false},
    {"StartFollowedByAnAccentedLetter", "mar%", "MARÍA", true},
    {"StartFollowedByAnAccentedLetterDecomposed", "mar%", "MARI\xcc\x81" "A", true},
    {"StartWithAnEscapedPercent", "10\\%%", "10% Pure", true},
    {"StartWithAnyOneCharacterInIt", "a_c%", "ABCD", true},
};

class TextOrderLike : public ::testing::TestWithParam<LikeCase> {};

// The same pattern is tried three ways: on the raw UTF-8 with '\' as the escape, through the
// program's Query::andLike on a single stored row, and through likeCondition on a plain SQLite
// connection.
TEST_P(TextOrderLike, MatchesAlikeInTheProgramAndTheExtension) {
  const LikeCase& c = GetParam();
  const QByteArray p(c.pattern), t(c.text);
  EXPECT_EQ(casefold::likeUtf8(p.constData(), p.size(), t.constData(), t.size(), U'\\'), c.matches);

  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  db.insert("Audio", {{"Artiest", QString::fromUtf8(t)}});
  Query q;
  q.andLike("Artiest", QString::fromUtf8(p));
  // The table holds exactly the one inserted row, so a match counts 1 and no match counts 0.
  EXPECT_EQ(db.count(q), c.matches ? 1 : 0) << "program";
  // The program's connection is closed before the plain client opens the same file.
  db.close();

  PlainSqlite plain(inst.dbFolder() + "/quarnel.mdb", PlainSqlite::Extension::Loaded);
  EXPECT_EQ(plain.scalar("SELECT COUNT(*) FROM Audio WHERE " + likeCondition("Artiest"), {QString::fromUtf8(p)})
                .toInt(),
            c.matches ? 1 : 0)
      << "extension " << plain.error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextOrderLike, ::testing::ValuesIn(kLikeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextOrderLike, ABadEscapeIsAnError) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  // An escape given as two characters is refused and reaches the caller as DbError.
  EXPECT_THROW(db.scalar("SELECT quarnel_like('a', 'a', 'xy')"), DbError);
  // A NULL pattern gives NULL instead of an error.
  EXPECT_TRUE(db.scalar("SELECT quarnel_like(NULL, 'a')").isNull());
}

// Tracks and names as stations have them: accents, another case, a decomposed
// letter, a NULL.
void fillWithAccents(const TempInstall& inst) {
  // Tracks get all ten performers, several of them equal under the case-blind order, plus one row
  // whose Artiest is NULL: eleven rows in all.
  Database tracks = inst.open("quarnel.mdb");
  const char* performers[] = {"ÉDITH PIAF", "Eddy", "Edwin", "E\xcc\x81" "dith Piaf", "ÅSA BAKKER",
                              "åsa bakker", "Zoë",  "Øystein", "ABBA",                  "abba"};
  for (const char* p : performers)
    tracks.insert("Audio", {{"Artiest", QString::fromUtf8(p)}, {"Titel", "T"}, {"Type", "HITS"}});
  tracks.insert("Audio", {{"Titel", "no performer"}, {"Type", "norm"}});
  Database ref = inst.open("data.mdb");
  for (const char* n : {"Chanson", "Schlager", "Ëlectro"}) ref.insert("Genres", {{"Genre", QString::fromUtf8(n)}});
  // The reference file's unique Uitvoerder column refuses the look-alikes: ÉDITH PIAF and its
  // decomposed form, ÅSA and åsa, ABBA and abba. So 3 of the 10 inserts throw and 7 names remain.
  for (const char* p : performers) {
    try {
      ref.insert("Uitvoerder", {{"Uitvoerder", QString::fromUtf8(p)}});
    } catch (const DbError&) {  // the equal names of the list
    }
  }
}

TEST(TextOrderFiles, ProgramWrittenDatabasesPassIntegrityCheckWithTheExtension) {
  TempInstall inst;
  fillWithAccents(inst);
  // All four files must pass both the extension's integrity check and sqliteCli's integrity check.
  for (const char* file : {"quarnel.mdb", "data.mdb", "tagbase.mdb", "quarsync.mdb"}) {
    const QString path = inst.dbFolder() + "/" + file;
    PlainSqlite plain(path, PlainSqlite::Extension::Loaded);
    EXPECT_EQ(plain.integrityCheck(), "ok") << file;
    EXPECT_EQ(sqliteCli(path, "PRAGMA integrity_check"), "ok") << file;
  }
  // The plain client with the extension finds exactly what the program finds.
  PlainSqlite plain(inst.dbFolder() + "/quarnel.mdb", PlainSqlite::Extension::Loaded);
  Database db = inst.open("quarnel.mdb");
  for (const char* name : {"ÅSA BAKKER", "édith piaf", "ABBA", "zoË"}) {
    const QString n = QString::fromUtf8(name);
    // The plain client must count exactly what the program counts for the same name. Each name
    // must find at least its own row.
    const qint64 program = db.count(Query{"Audio", "Artiest = ?", {n}, {}});
    EXPECT_EQ(plain.scalar("SELECT COUNT(*) FROM Audio WHERE Artiest = ?", {n}).toLongLong(), program) << name;
    EXPECT_GE(program, 1) << name;
  }
  // "ÉDITH PIAF" finds two rows: itself and the decomposed "Édith Piaf".
  EXPECT_EQ(db.count(Query{"Audio", "Artiest = ?", {QString::fromUtf8("ÉDITH PIAF")}, {}}), 2);
  // Only HITS rows are listed, which leaves out the NULL row. Equal names keep their insert order
  // through id, so "ABBA" comes before "abba".
  EXPECT_EQ(plain.scalar("SELECT group_concat(Artiest, '|') FROM (SELECT Artiest FROM Audio WHERE Type = 'HITS' "
                         "ORDER BY Artiest, id)")
                .toString(),
            QString::fromUtf8("ABBA|abba|ÅSA BAKKER|åsa bakker|Eddy|ÉDITH PIAF|E\xcc\x81" "dith Piaf|Edwin|Øystein|Zoë"));
}

TEST(TextOrderFiles, GeneratedBenchmarkDatabasesPassIntegrityCheckWithTheExtension) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("set");
  QProcess gen;
  gen.setProcessChannelMode(QProcess::MergedChannels);
  // The generator runs as a separate process. Its output is merged so that a failing exit code
  // shows everything it printed.
  gen.start(QStringLiteral(QUARNEL_BENCHGEN_FILE), {folder, "--tracks", "3000", "--performers", "400"});
  // The generator gets at most 120000 ms, two minutes, to finish.
  ASSERT_TRUE(gen.waitForFinished(120000));
  ASSERT_EQ(gen.exitCode(), 0) << gen.readAll().toStdString();
  for (const char* file : {"quarnel.mdb", "data.mdb", "tagbase.mdb", "quarsync.mdb"})
    EXPECT_EQ(sqliteCli(folder + "/" + file, "PRAGMA integrity_check"), "ok") << file;
}

// A client without the extension must get an error for every statement that needs QUARNEL_NOCASE,
// including an INSERT, instead of silently using some other order.
TEST(TextOrderFiles, APlainClientWithoutTheExtensionFailsLoudly) {
  TempInstall inst;
  fillWithAccents(inst);
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  PlainSqlite plain(path, PlainSqlite::Extension::None);
  const QString noSuch = QStringLiteral("no such collation sequence: QUARNEL_NOCASE");
  const char* statements[] = {
      "SELECT COUNT(*) FROM Audio WHERE Artiest = 'ÅSA BAKKER'",
      "SELECT Artiest FROM Audio ORDER BY Artiest",
      "INSERT INTO Audio (Artiest) VALUES ('édith piaf')",
  };
  for (const char* sql : statements) {
    plain.scalar(QString::fromUtf8(sql));
    EXPECT_TRUE(plain.error().contains(noSuch)) << sql << ": " << plain.error().toStdString();
  }
  EXPECT_TRUE(plain.integrityCheck().contains(noSuch));
  // quarnel_like is not defined there either: the result is empty and the error says "no such
  // function".
  EXPECT_TRUE(plain.scalar("SELECT quarnel_like('a', 'a')").toString().isEmpty());
  EXPECT_TRUE(plain.error().contains("no such function")) << plain.error().toStdString();
  EXPECT_TRUE(sqliteCli(path, "SELECT COUNT(*) FROM Audio WHERE Artiest = 'x'", false).contains(noSuch));
  // Still 11 rows, the 10 performers and the NULL row, so the refused INSERT added nothing.
  EXPECT_EQ(inst.open("quarnel.mdb").count({"Audio"}), 11);  // nothing was written
}

// A lower-case and a decomposed form of a stored name must both be refused. The program reports
// them as Duplicate, and a plain client with the extension gets a UNIQUE error, so the table keeps
// its single row.
TEST(TextOrderFiles, UniqueNamesRefuseTheLookAlike) {
  TempInstall inst;
  Database ref = inst.open("data.mdb");
  ref.insert("Uitvoerder", {{"Uitvoerder", QString::fromUtf8("ÉDITH PIAF")}});
  struct LookAlike {
    const char* name;
    const char* text;
  } lookAlikes[] = {{"lower case", "édith piaf"}, {"decomposed", "e\xcc\x81" "dith piaf"}};
  for (const LookAlike& l : lookAlikes) {
    try {
      ref.insert("Uitvoerder", {{"Uitvoerder", QString::fromUtf8(l.text)}});
      ADD_FAILURE() << "program accepted " << l.name;
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbErrorKind::Duplicate) << l.name;
    }
  }
  ref.close();
  // The program's connection is closed before the plain client inserts into the same file.
  PlainSqlite plain(inst.dbFolder() + "/data.mdb", PlainSqlite::Extension::Loaded);
  for (const LookAlike& l : lookAlikes) {
    EXPECT_FALSE(plain.exec("INSERT INTO Uitvoerder (Uitvoerder) VALUES (?)", {QString::fromUtf8(l.text)}))
        << "extension accepted " << l.name;
    EXPECT_TRUE(plain.error().contains("UNIQUE")) << plain.error().toStdString();
  }
  EXPECT_EQ(plain.scalar("SELECT COUNT(*) FROM Uitvoerder").toInt(), 1);
}

}  // namespace
