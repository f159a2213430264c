/*
 * Tests how a reference list takes a new name and how it lists its entries. The parameterised
 * AddUnlessListed suite fills one list's table with at most one name, asks
 * `refnames::addUnlessListed` for another, and compares the stored names, `isListed` and a
 * repeated call with what the case expects. A second test adds a name through another connection
 * to the same file. InNameOrder checks each list's table and column names and the order in which
 * `inNameOrder` gives the entries back.
 */
#include "CoreTestSupport.h"

#include "data/ReferenceNames.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

using refnames::List;

// One case: the list used, the name already stored in it, the name asked for, and whether the call
// should report that it added a row.
struct NameCase {
  const char* name;
  List list;
  QString listed;  // already in the list ("" for none)
  QString added;   // the name asked for
  bool expectAdded;
};
// Google Test prints a failing case with this, so the case's name is shown rather than the raw
// bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class AddUnlessListed : public ::testing::TestWithParam<NameCase> {};

TEST_P(AddUnlessListed, ComparesAsTheListsIndexDoes) {
  const NameCase c = GetParam();
  TempInstall inst;
  const Database ref = inst.open("data.mdb");
  const QString table = refnames::tableOf(c.list);
  const QString column = refnames::columnOf(c.list);
  // With an empty `listed` the table starts with no rows, as in the tempo case and the SQL-like
  // case.
  if (!c.listed.isEmpty()) ref.insert(table, Row{{column, c.listed}});
  // Reads the names in id order, so a row the call adds always comes last and can be compared with
  // `before` plus the added name.
  const auto names = [&] {
    QStringList out;
    for (const Row& r : ref.rows(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY id").arg(column, table)))
      out << r.text(column);
    return out;
  };
  const QStringList before = names();

  EXPECT_EQ(refnames::addUnlessListed(ref, c.list, c.added), c.expectAdded);
  QStringList want = before;
  if (c.expectAdded) want << c.added;  // stored exactly as given
  EXPECT_EQ(names(), want);
  // After the call, any non-empty name is listed, either because it matched a stored one or
  // because it was just added. The empty name is never listed.
  EXPECT_EQ(refnames::isListed(ref, c.list, c.added), !c.added.isEmpty());
  EXPECT_FALSE(refnames::addUnlessListed(ref, c.list, c.added)) << "a second time adds nothing";
  // SQLite answers "ok" only when the file's tables and indexes agree, so an insert that left them
  // out of step would show up here.
  EXPECT_EQ(ref.scalar("PRAGMA integrity_check").toString(), "ok");
}

// The cases cover case-blind matches of plain and accented names, apostrophes, text that looks
// like SQL, a trailing blank that makes a different name, and one case for each list.
INSTANTIATE_TEST_SUITE_P(
    Names, AddUnlessListed,
    ::testing::Values(
        NameCase{"performer_in_other_case", List::Performers, "GUNS N' ROSES", "guns n' roses", false},
        NameCase{"accented_in_other_case", List::Performers, "ÉDITH PIAF", "édith piaf", false},
        NameCase{"performer_with_apostrophe_absent", List::Performers, "ABBA", "GUNS N' ROSES", true},
        NameCase{"text_that_looks_like_sql", List::Performers, "", "X'); DELETE FROM Uitvoerder; --", true},
        NameCase{"genre_absent_kept_as_read", List::Genres, "Pop", "Nederpop", true},
        NameCase{"genre_in_other_case", List::Genres, "Rock", "ROCK", false},
        NameCase{"blanks_make_another_name", List::Genres, "Rock", "Rock ", true},
        NameCase{"empty_name_adds_nothing", List::Genres, "", "", false},
        NameCase{"language", List::Languages, "Nederlands", "nederlands", false},
        NameCase{"tempo", List::Tempos, "", "Snel", true},
        NameCase{"voice", List::Voices, "Man", "MAN", false}),
    [](const auto& info) { return std::string(info.param.name); });

// `ref` and `other` are two connections to the same file. The "QUEEN" that `other` stores after
// `ref`'s first check still blocks "queen", so the table keeps exactly one row.
TEST(ReferenceNames, ANameAnotherProgramAddedIsFound) {
  TempInstall inst;
  const Database ref = inst.open("data.mdb");
  const Database other = inst.open("data.mdb");
  ASSERT_FALSE(refnames::isListed(ref, List::Performers, "Queen"));
  other.insert("Uitvoerder", Row{{"Uitvoerder", "QUEEN"}});
  EXPECT_FALSE(refnames::addUnlessListed(ref, List::Performers, "queen"));
  EXPECT_EQ(ref.scalar("SELECT COUNT(*) FROM Uitvoerder").toInt(), 1);
}

// Each list gives its entries in the order every window offers them:
// case-blind, an accented letter beside its plain one, a NULL name first,
// each entry with its own id.
struct OrderCase {
  const char* name;
  List list;
  const char* table;   // the list's table and name column, as the database has them
  const char* column;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class InNameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(InNameOrder, CaseBlindWithANullNameFirst) {
  const OrderCase c = GetParam();
  TempInstall inst;
  const Database ref = inst.open("data.mdb");
  EXPECT_EQ(refnames::tableOf(c.list), c.table);
  EXPECT_EQ(refnames::columnOf(c.list), c.column);
  // Maps each name to the id its insert returned, so every listed entry can be checked against its
  // own row.
  QHash<QString, qint64> idOf;
  for (const char* name : {"edwin", "Zz Top", "Édith", "abba", "EDDY", "Bløf", "ABC"})
    idOf.insert(QString::fromUtf8(name), ref.insert(c.table, Row{{c.column, QString::fromUtf8(name)}}));
  // The NULL name is inserted last, but it must come out first.
  const qint64 nullId = ref.insert(c.table, Row{{c.column, QVariant()}});

  const QVector<refnames::Entry> entries = refnames::inNameOrder(ref, c.list);
  ASSERT_EQ(entries.size(), 8);
  EXPECT_TRUE(entries[0].nameIsNull);
  EXPECT_EQ(entries[0].name, "");
  EXPECT_EQ(entries[0].id, nullId);
  QStringList names;
  for (int i = 1; i < entries.size(); ++i) {
    EXPECT_FALSE(entries[i].nameIsNull);
    EXPECT_EQ(entries[i].id, idOf.value(entries[i].name)) << entries[i].name.toStdString();
    names << entries[i].name;
  }
  // Case-blind order with É beside E: "EDDY" < "Édith" < "edwin" because their third letters
  // compare as d < d-i < w, and "ABC" follows "abba" because b < c at the second letter.
  EXPECT_EQ(names, (QStringList{"abba", "ABC", "Bløf", "EDDY", "Édith", "edwin", "Zz Top"}));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, InNameOrder,
    ::testing::Values(OrderCase{"performers", List::Performers, "Uitvoerder", "Uitvoerder"},
                      OrderCase{"genres", List::Genres, "Genres", "Genre"},
                      OrderCase{"languages", List::Languages, "Talen", "Taal"},
                      OrderCase{"tempos", List::Tempos, "Tempos", "Tempo"},
                      OrderCase{"voices", List::Voices, "Stemmen", "Stem"},
                      OrderCase{"fade_types", List::Fades, "Fades", "Desc"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
