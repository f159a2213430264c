/*
 * Tests trackfill::fillTrackRow, which turns the editor's window values into the column row a save
 * writes, and trackchecks::check, which can refuse a save before any fill. Each test starts from
 * filled() and changes a few fields, then looks for the column each one gives, or its absence.
 * Parameterised year cases get their names through PrintTo and ReadableName.
 */
#include "editor/TrackChecks.h"
#include "editor/TrackFill.h"

#include "CaseNames.h"

#include <gtest/gtest.h>

namespace {

// Starts from blankTrack() and sets every field the tests here leave alone, so each test changes
// only the fields it is about against an otherwise complete track.
EditorValues filled() {
  EditorValues v = blankTrack();
  v.typeIndex = 1;
  v.artiest = "abba";
  v.titel = "waterloo";
  v.jaar = "1974";
  v.taal = "Engels";
  v.genre = "Pop";
  v.tempo = "Snel";
  v.path = "/muziek/waterloo.wav";
  v.lengteMin = "2";
  v.lengteSec = "45";
  return v;
}

struct YearCase {
  const char* year;
  // Empty where the fill is expected to write no Jaarcat column at all.
  std::optional<int> category;
};

// Gives gtest a readable description of a case in its failure output.
void PrintTo(const YearCase& c, std::ostream* os) {
  *os << "year " << c.year << (c.category ? " category " + std::to_string(*c.category) : " no category");
}

class FillYear : public ::testing::TestWithParam<YearCase> {};

// The bounds are the rule's own (TrackRules); these cases show that the fill
// writes the rule's category and no column where the rule gives none.
TEST_P(FillYear, WritesTheYearCategoryOnlyUpTo2029) {
  EditorValues v = filled();
  v.jaar = GetParam().year;
  const Row r = trackfill::fillTrackRow(v);
  // Jaartal is the typed year as a number: "1960" gives 1960.
  EXPECT_EQ(r.value("Jaartal").toInt(), QString(GetParam().year).toInt());
  if (GetParam().category) EXPECT_EQ(r.value("Jaarcat").toInt(), *GetParam().category);
  else EXPECT_FALSE(r.contains("Jaarcat"));
}

// 1960 gives category 60; 2030 gives a Jaartal but no Jaarcat column.
INSTANTIATE_TEST_SUITE_P(Bounds, FillYear,
                         ::testing::Values(YearCase{"1960", 60}, YearCase{"2030", std::nullopt}),
                         ReadableName());

TEST(TrackFill, BlankTrackGivesTheDesignValues) {
  const Row r = trackfill::fillTrackRow(filled());
  EXPECT_EQ(r.value("Type").toString(), "NORM");
  EXPECT_EQ(r.value("Artiest").toString(), "ABBA");
  EXPECT_EQ(r.value("Titel").toString(), "WATERLOO");
  // Each month M1 to M12 and each day and daypart column holds -1.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(r.value(QStringLiteral("M%1").arg(m)).toInt(), -1);
  for (const char* c : {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "VM", "NM", "AV", "NA"})
    EXPECT_EQ(r.value(c).toInt(), -1) << c;
  for (const char* c : {"Nonstop", "Live", "Opener", "AfterPromo", "WEBrequestable"})
    EXPECT_EQ(r.value(c).toInt(), 0) << c;
  EXPECT_EQ(r.value("Uren").toInt(), 72);
  EXPECT_EQ(r.value("WEBmaxReq").toString(), "0");
  EXPECT_EQ(r.value("Stem").toInt(), 0);
  EXPECT_EQ(r.value("Score").toInt(), 0);
  EXPECT_EQ(r.value("Mood").toInt(), -1);
  EXPECT_EQ(r.value("hoedanigheidSABUMA").toInt(), -1);
  EXPECT_EQ(r.value("Fade").toInt(), 0);
  EXPECT_EQ(r.value("BPM").toDouble(), 0.0);
  EXPECT_EQ(r.value("CategorieMuziekSABUMA").toString(), "M");
  for (const char* c : {"Comment", "Componist", "LabelSABUMA", "CatNummerSABUMA", "TrackNrSABUMA"})
    EXPECT_EQ(r.value(c).toString(), "-") << c;
  // With their fields blank, these columns are left out of the row rather than written empty.
  for (const char* c : {"TrackID", "TitelSABUMA", "ISRC-SABUMA", "Artiest2", "RDS-Text", "WEB-Text", "tracknr",
                        "Aantal_keer_gedraaid", "Marker", "import", "H0", "sounddisk"})
    EXPECT_FALSE(r.contains(c)) << c;
}

TEST(TrackFill, TextsFollowTheirRules) {
  EditorValues v = filled();
  v.trackId = "  TX9 ";
  v.comment = " ";
  v.isrcBuma = "NL-ABC";
  v.artiest2 = "Abba Fans";
  v.catMuziekBuma = "Q";
  // An empty request time leaves WEBmaxReq out, where filled() gives "0".
  v.requestTime = "";
  // A comma as the decimal separator is read: "95,24" gives 95.24.
  v.bpm = "95,24";
  v.fadeId = 77;
  v.stemId = "3";
  v.score = "12";
  const Row r = trackfill::fillTrackRow(v);
  // The TAG code is trimmed ("  TX9 " gives "TX9"), while a comment of one blank is kept as typed.
  EXPECT_EQ(r.value("TrackID").toString(), "TX9");
  EXPECT_EQ(r.value("Comment").toString(), " ");
  EXPECT_EQ(r.value("ISRC-SABUMA").toString(), "NL-ABC");
  EXPECT_EQ(r.value("Artiest2").toString(), "Abba Fans");
  EXPECT_EQ(r.value("CategorieMuziekSABUMA").toString(), "Q");
  EXPECT_FALSE(r.contains("WEBmaxReq"));
  EXPECT_DOUBLE_EQ(r.value("BPM").toDouble(), 95.24);
  EXPECT_EQ(r.value("Fade").toInt(), 77);
  EXPECT_EQ(r.value("Stem").toInt(), 3);
  EXPECT_EQ(r.value("Score").toInt(), 12);

  v.trackId = "   ";  // blanks only: an empty code, and no new TAG code
  EXPECT_EQ(trackfill::fillTrackRow(v).value("TrackID").toString(), "");
  // The empty code is still written, not left out of the row.
  EXPECT_FALSE(trackfill::fillTrackRow(v).value("TrackID").isNull());
}

TEST(TrackFill, AValueThatDoesNotConvertStopsTheFill) {
  EditorValues v = filled();
  // An empty minute count, or an hours value of 40000, throws FillError instead of giving a row.
  v.lengteMin.clear();
  EXPECT_THROW(trackfill::fillTrackRow(v), trackfill::FillError);
  v = filled();
  v.uren = "40000";
  EXPECT_THROW(trackfill::fillTrackRow(v), trackfill::FillError);
}

TEST(TrackChecks, APathTypedByHandIsMeasuredOrRefused) {
  EditorValues v = filled();
  v.lengteMin.clear();
  v.lengteSec.clear();
  bool measured = false;
  // Every path measures 125750 ms, so any measurement would show in the lengths.
  auto fixedLength = [](const QString&) -> std::optional<qint64> { return 125750; };
  // The path names no file: the save stops with the path check's message.
  auto f = trackchecks::check(v, QString(), fixedLength, measured);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message, "Geen bestand geselecteerd, of bestand niet gevonden");
  EXPECT_EQ(f->title, "Ontbrekende gegevens");
  EXPECT_EQ(f->control, "txtPath");
  // The refusal comes before any measuring.
  EXPECT_FALSE(measured);
  // The path whose length the window holds is not measured again.
  v.lengteMin = "2";
  v.lengteSec = "5";
  // With the window's path as the loaded path, the typed lengths stand: no failure, nothing
  // measured, and lengteMin stays "2".
  EXPECT_FALSE(trackchecks::check(v, v.path, fixedLength, measured));
  EXPECT_FALSE(measured);
  EXPECT_EQ(v.lengteMin, "2");
}

}  // namespace
