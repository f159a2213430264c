#include "TestSupport.h"

#include "data/ReferenceNames.h"

#include <gtest/gtest.h>

namespace {

using refnames::List;

struct NameCase {
  const char* name;
  List list;
  QString listed;  // already in the list ("" for none)
  QString added;   // the name asked for
  bool expectAdded;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class AddUnlessListed : public ::testing::TestWithParam<NameCase> {};

TEST_P(AddUnlessListed, ComparesAsTheListsIndexDoes) {
  const NameCase c = GetParam();
  TempInstall inst;
  const Database ref = inst.open("data.mdb");
  const QString table = refnames::tableOf(c.list);
  const QString column = refnames::columnOf(c.list);
  if (!c.listed.isEmpty()) ref.insert(table, Row{{column, c.listed}});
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
  EXPECT_EQ(refnames::isListed(ref, c.list, c.added), !c.added.isEmpty());
  EXPECT_FALSE(refnames::addUnlessListed(ref, c.list, c.added)) << "a second time adds nothing";
  EXPECT_EQ(ref.scalar("PRAGMA integrity_check").toString(), "ok");
}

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

TEST(ReferenceNames, ANameAnotherProgramAddedIsFound) {
  TempInstall inst;
  const Database ref = inst.open("data.mdb");
  const Database other = inst.open("data.mdb");
  ASSERT_FALSE(refnames::isListed(ref, List::Performers, "Queen"));
  other.insert("Uitvoerder", Row{{"Uitvoerder", "QUEEN"}});
  EXPECT_FALSE(refnames::addUnlessListed(ref, List::Performers, "queen"));
  EXPECT_EQ(ref.scalar("SELECT COUNT(*) FROM Uitvoerder").toInt(), 1);
}

}  // namespace
