/*
 * Tests Row, an ordered list of named values, and the rows a Database returns. Names match
 * case-blind exactly as Qt's comparison says, across a wide range of Unicode pairs. set replaces a
 * matching column in place under its first spelling, or appends a new one. remove drops a column,
 * and reading a missing or null column gives the default. Rows of one result hold their own
 * values, and each insert writes only the columns it names.
 */
#include "CoreTestSupport.h"

#include "core/Database.h"
#include "core/Row.h"

#include <gtest/gtest.h>

namespace {

// Column names as a table and the program may spell them; whether two match
// is what Qt's case-blind comparison says.
struct NamePair {
  // Names the case in test output, through PrintTo and the instantiation's name generator.
  const char* label;
  QString a, b;
};

void PrintTo(const NamePair& p, std::ostream* os) { *os << p.label; }

class RowNames : public ::testing::TestWithParam<NamePair> {};

TEST_P(RowNames, MatchExactlyWhenTheyAreEqualWithoutRegardToCase) {
  const NamePair& p = GetParam();
  // The expected match comes from QString::compare itself, so each case checks that Row agrees
  // with Qt rather than with a hand-made answer.
  const bool same = p.a.compare(p.b, Qt::CaseInsensitive) == 0;
  // p.a sits at index 1, so a replacement shows as an unchanged position.
  Row r{{"id", 1}, {p.a, "eerste"}, {"Naam", "x"}};
  EXPECT_EQ(r.contains(p.b), same);
  EXPECT_EQ(r.value(p.b).toString(), same ? "eerste" : QString());
  r.set(p.b, "tweede");
  EXPECT_EQ(r.size(), same ? 3 : 4);  // replaced in place, or one more column
  // The column keeps its first spelling even after it is set under p.b.
  EXPECT_EQ(r.columns().at(1), p.a);
  EXPECT_EQ(r.text(p.a), same ? "tweede" : "eerste");
}

// Pairs cover differences in the middle, a prefix, accented letters, final sigma, the Kelvin sign,
// letters outside the Basic Multilingual Plane held as surrogate pairs, and an empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowNames,
    ::testing::Values(NamePair{"lower_and_title_case", "titel", "Titel"},
                      NamePair{"upper_and_lower", "JAARCAT", "jaarcat"},
                      NamePair{"same_length_other_middle", "M10", "M11"},
                      NamePair{"same_ends_other_middle", "Score", "Stone"},
                      NamePair{"prefix", "Field1", "Field10"},
                      NamePair{"accented_last_letter", QString::fromUtf8("Lengteé"), QString::fromUtf8("LENGTEÉ")},
                      NamePair{"accented_other_letter", QString::fromUtf8("Lengteé"), QString::fromUtf8("Lengteè")},
                      NamePair{"final_sigma", QString::fromUtf8("Σσ"), QString::fromUtf8("σς")},
                      NamePair{"kelvin_sign", QString::fromUtf8("\u212Aey"), "key"},
                      NamePair{"deseret_first", QString::fromUtf8("\U00010400x"), QString::fromUtf8("\U00010428X")},
                      NamePair{"deseret_last", QString::fromUtf8("x\U00010400"), QString::fromUtf8("X\U00010428")},
                      NamePair{"deseret_other_letter", QString::fromUtf8("x\U00010400"), QString::fromUtf8("x\U00010401")},
                      NamePair{"empty_and_letter", "", "a"}),
    [](const ::testing::TestParamInfo<NamePair>& info) { return std::string(info.param.label); });

TEST(Row, KeepsOrderRemovesAndReadsNullAsTheDefault) {
  // B holds a null QString.
  Row r{{"a", 1}, {"B", QVariant(QMetaType::fromType<QString>())}, {"c", "3"}};
  // Replaces the value of "a" and keeps the spelling "a".
  r.set("A", 10);
  r.remove("b");
  EXPECT_EQ(r.columns(), QStringList({"a", "c"}));
  EXPECT_EQ(r.integer("a"), 10);
  EXPECT_EQ(r.integer("C"), 3);
  // A removed column reads as the given default and counts as null.
  EXPECT_EQ(r.text("b", "geen"), "geen");
  EXPECT_TRUE(r.isNull("b"));
  r.set("b", 2);  // back, at the end
  EXPECT_EQ(r.columns(), QStringList({"a", "c", "b"}));
  // indexOf is case-blind and gives -1 for a missing name.
  EXPECT_EQ(r.indexOf("B"), 2);
  EXPECT_EQ(r.indexOf("d"), -1);
}

class RowResults : public ::testing::Test {
 protected:
  TempInstall inst;
  Database tracks = inst.open("quarnel.mdb");
};

// The rows of one result share their names; each keeps its own values.
TEST_F(RowResults, RowsOfOneResultAreIndependentAndARepeatedNameIsOneColumn) {
  // "a" and "A" are one column at the first position, holding the later value, so row 0 reads 2.
  QVector<Row> rows = tracks.rows("SELECT 1 AS a, 'x' AS b, 2 AS A UNION ALL SELECT 3, 'y', 4");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].columns(), QStringList({"a", "b"}));
  EXPECT_EQ(rows[0].integer("a"), 2);  // the later of the two
  EXPECT_EQ(rows[1].integer("A"), 4);
  EXPECT_EQ(rows[1].text("b"), "y");
  rows[1].set("b", "z");
  rows[1].set("c", 5);
  // Changing row 1 leaves row 0's values as they were.
  EXPECT_EQ(rows[0].text("b"), "x");
  EXPECT_FALSE(rows[0].contains("c"));
}

// Inserts one after another with other columns or into another table each
// write what they name.
TEST_F(RowResults, EachInsertWritesItsOwnColumns) {
  // Each insert returns the new row's id, which read uses to find it again.
  const qint64 first = tracks.insert("Audio", {{"Titel", "A"}, {"Artiest", "B"}});
  const qint64 second = tracks.insert("Audio", {{"Titel", "C"}, {"Componist", "D"}});
  const qint64 third = tracks.insert("Audio", {{"Titel", "E"}, {"Artiest", "F"}});
  tracks.exec("CREATE TABLE Other (Titel TEXT, Artiest TEXT)");
  // Same column names in another table, to show that earlier inserts do not shape this one.
  tracks.insert("Other", {{"Titel", "G"}, {"Artiest", "H"}});
  const auto read = [&](qint64 id) {
    const Row r = tracks.rows("SELECT Titel, Artiest, Componist FROM Audio WHERE id = ?", {id}).value(0);
    return r.text("Titel") + "/" + r.text("Artiest") + "/" + r.text("Componist");
  };
  EXPECT_EQ(read(first), "A/B/");
  // A column the insert did not name stays null and reads as empty text.
  EXPECT_EQ(read(second), "C//D");
  EXPECT_EQ(read(third), "E/F/");
  EXPECT_EQ(tracks.scalar("SELECT Titel || Artiest FROM Other").toString(), "GH");
}

}  // namespace
