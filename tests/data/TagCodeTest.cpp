/*
 * Tests the TAG code `giveTagCode` gives, T plus a letter plus a number. The letter is the
 * performer's first character uppercased when it is a plain A–Z or a–z letter, and '_' otherwise.
 * The number is one above the highest number already stored for that letter, and each code is
 * recorded as a row in Tracks. A `TagCodeGiver` carries on the same series and also counts codes
 * that other callers gave in between.
 */
#include "CoreTestSupport.h"

#include "data/TagCode.h"

#include <gtest/gtest.h>

namespace {

TEST(TagCode, LetterOfThePerformer) {
  const struct {
    QString performer;
    char letter;
  } cases[] = {
      {"Abba", 'A'},         {"abba", 'A'},        {"björk", 'B'},     {"Zucchero", 'Z'},
      {"z", 'Z'},            {"1 Giant Leap", '_'}, {"'t Hof", '_'},    {" Abba", '_'},
      {"Édith Piaf", '_'},   {"édith", '_'},       {"ßtar", '_'},      {"", '_'},
      {QString(), '_'},      {"@home", '_'},       {"[x]", '_'},       {"`quoted", '_'},
      {"{x}", '_'},          {"_under", '_'},      {"Ørjan", '_'},     {"ﬁne", '_'},
  };
  // '@' and '[' lie just outside A–Z, and '`' and '{' lie just outside a–z, so these cases test
  // the edges of both ranges. A leading blank, a digit, an accented letter, ß, a ligature, an
  // empty string and a null string all give '_'.
  for (const auto& c : cases) EXPECT_EQ(tagcode::letterFor(c.performer), QLatin1Char(c.letter)) << c.performer.toStdString();
}

TEST(TagCode, NextNumberOfTheLetter) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, int>> rows;  // rows already in Tracks
    QString performer;
    QString code;
  } cases[] = {
      {"first of a letter", {}, "Abba", "TA1"},
      {"tenth code", {{"A", 1}, {"A", 2}, {"A", 3}, {"A", 4}, {"A", 5}, {"A", 6}, {"A", 7}, {"A", 8}, {"A", 9}},
       "Alphaville", "TA10"},
      {"lower numbers missing", {{"B", 1}, {"B", 5}}, "Blondie", "TB6"},
      {"other letters do not count", {{"C", 40}, {"_", 3}}, "Doe Maar", "TD1"},
      {"non-letters share _", {{"_", 3}}, "2 Unlimited", "T_4"},
      {"empty performer", {{"_", 1}}, "", "T_2"},
  };
  // The number is the highest one plus one, not the count: stored B1 and B5 give TB6, and nine A
  // rows give TA10.
  for (const auto& c : cases) {
    TempInstall inst;
    Database tag = inst.open("tagbase.mdb");
    for (const auto& [letter, num] : c.rows) tag.insert("Tracks", {{"TagAlfa", letter}, {"TagNum", num}});
    EXPECT_EQ(tagcode::giveTagCode(tag, c.performer), c.code) << c.name;
    // The code is recorded in Tracks.
    const QString letter = c.code.mid(1, 1);
    // For "TA10", `mid(1, 1)` gives "A" and `mid(2)` gives 10, which is the row the call must have
    // stored.
    const qint64 num = c.code.mid(2).toLongLong();
    EXPECT_EQ(tag.scalar("SELECT COUNT(*) FROM Tracks WHERE TagAlfa = ? AND TagNum = ?", {letter, num}).toInt(), 1)
        << c.name;
    // Exactly one row is added, next to the rows the case started with.
    EXPECT_EQ(tag.scalar("SELECT COUNT(*) FROM Tracks").toInt(), int(c.rows.size()) + 1) << c.name;
  }
}

TEST(TagCode, SmallAndCapitalLettersShareASeries) {
  TempInstall inst;
  Database tag = inst.open("tagbase.mdb");
  EXPECT_EQ(tagcode::giveTagCode(tag, "Bee Gees"), "TB1");
  EXPECT_EQ(tagcode::giveTagCode(tag, "bananarama"), "TB2");
  EXPECT_EQ(tagcode::giveTagCode(tag, "BLONDIE"), "TB3");
  EXPECT_EQ(tag.scalar("SELECT COUNT(*) FROM Tracks WHERE TagAlfa = ?", {"B"}).toInt(), 3);
}

}  // namespace

namespace {

TEST(TagCode, GiverReadsEachCodeBack) {
  TempInstall inst;
  Database tag = inst.open("tagbase.mdb");
  // A stored Q9 makes "Queen" start at TQ10. Q-Tip then takes TQ13 through `giveTagCode`, so the
  // giver's next code is TQ14.
  tag.insert("Tracks", {{"TagAlfa", "Q"}, {"TagNum", 9}});
  const tagcode::TagCodeGiver giver(tag);
  QStringList codes;
  for (const char* performer : {"Queen", "queen", "Abba", "2Pac", "Quincy Jones"}) codes << giver.give(performer);
  // A code given by another writer in between counts too.
  codes << tagcode::giveTagCode(tag, "Q-Tip") << giver.give("Quarterflash");
  EXPECT_EQ(codes, (QStringList{"TQ10", "TQ11", "TA1", "T_1", "TQ12", "TQ13", "TQ14"}));
}

}  // namespace
