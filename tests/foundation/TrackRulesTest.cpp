#include "data/TrackColumns.h"
#include "data/TrackRules.h"

#include <gtest/gtest.h>

// The one table of the year category's bounds; the editor, the batch and the
// imports each have a case of their own that shows they use this rule.
TEST(TrackRules, YearCategoryBounds) {
  struct Case {
    qint64 year;
    std::optional<int> cat;
  } cases[] = {{0, 50},    {85, 50},   {1800, 50}, {1959, 50}, {1960, 60}, {1969, 60},
               {1970, 70}, {1979, 70}, {1980, 80}, {1989, 80}, {1990, 90}, {1999, 90},
               {2000, 0},  {2009, 0},  {2010, 10}, {2019, 10}, {2020, 20}, {2029, 20},
               {2030, std::nullopt}, {2100, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(track::yearCategory(c.year), c.cat) << c.year;
}

TEST(TrackRules, CategoriesByCodeAndIndex) {
  EXPECT_EQ(track::categoryIndex("NORM"), 1);
  EXPECT_EQ(track::categoryIndex("norm"), 1);
  EXPECT_EQ(track::categoryIndex(""), -1);
  EXPECT_EQ(track::categoryIndex("POP"), -1);
  EXPECT_EQ(track::categoryDisplay(1), "Classics");
  EXPECT_EQ(track::categoryCode(2), "SAFE");
  EXPECT_EQ(track::categoryCode(3), "");
}

TEST(TrackRules, EndPointsCountBackFromTheEnd) {
  // A mix point 5 seconds before the end of a 3-minute file is stored as 5000.
  EXPECT_EQ(track::fromEnd(180000, 175000), 5000);
  EXPECT_EQ(track::positionOfEndPoint(180000, 5000), 175000);
  EXPECT_EQ(track::lengthOf(185999).minutes, 3);
  EXPECT_EQ(track::lengthOf(185999).seconds, 5);
}

TEST(TrackColumns, JournalFormsHaveTheirColumns) {
  EXPECT_EQ(trackColumns().size(), 119);
  EXPECT_EQ(fullJournalColumns().size(), 70);  // plus Action: 71
  EXPECT_FALSE(journalColumnNames().contains("id", Qt::CaseInsensitive));
  for (const QString& c : fullJournalColumns())
    EXPECT_TRUE(journalColumnNames().contains(c, Qt::CaseInsensitive)) << c.toStdString();
}
