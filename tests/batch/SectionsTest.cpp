// The template's sections as a track's turn applies them, and the drive
// section's move of a path to another volume.
#include "batch/Sections.h"

#include <gtest/gtest.h>
#include <functional>
#include <ostream>

namespace {

using batch::Template;

// Renders a row as "column=value" pairs in the row's own column order, joined by single spaces,
// with a null value shown as Null. An empty row gives the empty string, which is what a case
// expects when its plan writes nothing. For example, a row holding M1=0 and M2=0 gives "M1=0
// M2=0".
QString shown(const Row& r) {
  QStringList parts;
  for (int i = 0; i < r.size(); ++i)
    parts << QStringLiteral("%1=%2").arg(r.columns()[i], r.at(i).isNull() ? QStringLiteral("Null") : r.at(i).toString());
  return parts.join(QLatin1Char(' '));
}

// One case of the Sections suite. `set` ticks sections and fills their boxes on a default
// Template. `written` is the expected rendering of the plan's values. `changes` and `unfit` are
// the plan flags the case expects.
struct SectionCase {
  const char* name;
  std::function<void(Template&)> set;
  QString written;  // "column=value ..." in section order
  bool changes;
  bool unfit;
};
// Lets gtest print a case by its name alone, so the std::function member is never printed.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

// Together the cases show these rules. A ticked section writes even when none of its boxes is
// ticked (the twelve months as 0). Boxes without their section write nothing and change nothing.
// Text that is not a number, or that overflows 32 bits, writes nothing and marks the plan unfit.
// An empty box or no choice writes nothing yet still counts as a change.
const SectionCase kSections[] = {
    {"nothing_ticked", [](Template&) {}, "", false, false},
    {"months_none_ticked", [](Template& t) { t.months = true; },
     "M1=0 M2=0 M3=0 M4=0 M5=0 M6=0 M7=0 M8=0 M9=0 M10=0 M11=0 M12=0", true, false},
    {"month_boxes_without_section", [](Template& t) { t.monthFlags[0] = t.monthFlags[5] = true; }, "", false, false},
    {"weekdays_pattern",
     [](Template& t) {
       t.weekdays = true;
       // Flags 0 and 6 are the first and last of the seven day columns. Ticked boxes are expected
       // as -1 and unticked ones as 0.
       t.dayFlags[0] = t.dayFlags[6] = true;
     },
     "MA=-1 DI=0 WO=0 DO=0 VR=0 ZA=0 ZO=-1", true, false},
    {"usage_nonstop_and_opener",
     [](Template& t) {
       t.usage = true;
       // Usage flags 0 and 2 stand for Nonstop and Opener in the expected row.
       t.usageFlags[0] = t.usageFlags[2] = true;
     },
     "Nonstop=-1 Live=0 Opener=-1 AfterPromo=0", true, false},
    {"hours_load_text_zero", [](Template& t) { t.hours = true; t.hoursText = "0"; }, "Uren=0", true, false},
    {"hours_empty_box", [](Template& t) { t.hours = true; }, "", true, false},
    {"hours_pasted_text", [](Template& t) { t.hours = true; t.hoursText = "12a"; }, "", true, true},
    {"intro_twelve_figures", [](Template& t) { t.intro = true; t.introText = "123456789012"; }, "", true, true},
    {"cue_points_in_order",
     [](Template& t) {
       // The four cue sections are ticked together. They are expected in the order Intro, Cue,
       // Outtro, OuttroMix whatever order they are set in. The values are written as given even
       // though the cue is below the intro.
       t.mix = t.cue = t.intro = t.outro = true;
       t.introText = "1500";
       t.cueText = "200";
       t.outroText = "3000";
       t.mixText = "2500";
     },
     "Intro=1500 Cue=200 Outtro=3000 OuttroMix=2500", true, false},
    // The year category's bounds are the rule's own (TrackRules): a turn writes
    // the rule's category, and none from 2030 on (the stored one stays).
    {"year_1960", [](Template& t) { t.year = true; t.yearText = "1960"; }, "Jaartal=1960 Jaarcat=60", true, false},
    {"year_2030_keeps_category", [](Template& t) { t.year = true; t.yearText = "2030"; }, "Jaartal=2030", true, false},
    {"year_load_text_zero", [](Template& t) { t.year = true; t.yearText = "0"; }, "Jaartal=0 Jaarcat=50", true, false},
    {"year_two_figures", [](Template& t) { t.year = true; t.yearText = "85"; }, "Jaartal=85 Jaarcat=50", true, false},
    {"year_no_number", [](Template& t) { t.year = true; t.yearText = "19x5"; }, "", true, true},
    {"year_beyond_32_bits", [](Template& t) { t.year = true; t.yearText = "99999999999"; }, "", true, true},
    {"language_not_in_list", [](Template& t) { t.language = true; t.languageText = "Klingon"; }, "Taal=Klingon", true,
     false},
    {"genre_empty_box", [](Template& t) { t.genre = true; }, "", true, false},
    {"voice_writes_id", [](Template& t) { t.voice = true; t.voiceText = "Duet"; t.voiceId = 7; }, "Stem=7", true, false},
    {"voice_typed_name_of_no_entry", [](Template& t) { t.voice = true; t.voiceText = "Koor"; }, "", true, false},
    {"fade_writes_id", [](Template& t) { t.fade = true; t.fadeText = "Kort"; t.fadeId = 3; }, "Fade=3", true, false},
    {"score_10", [](Template& t) { t.score = true; t.scoreEntry = "10"; }, "Score=10", true, false},
    {"score_none_chosen", [](Template& t) { t.score = true; }, "", true, false},
    {"mood_somber", [](Template& t) { t.mood = true; t.moodIndex = 2; }, "Mood=2", true, false},
    {"mood_none_chosen", [](Template& t) { t.mood = true; }, "", true, false},
    {"category_classics", [](Template& t) { t.category = true; t.categoryIndex = 1; }, "Type=NORM", true, false},
    {"category_none_chosen", [](Template& t) { t.category = true; }, "", true, false},
    {"drive_alone_is_no_change", [](Template& t) { t.drive = true; t.driveRoot = "/b"; }, "", false, false},
    {"sections_in_table_order",
     [](Template& t) {
       // The expected row shows the write order follows the table, not the order of ticking: the
       // day parts VM NM AV NA, then Uren, then Type. Category index 0 writes HITS, where index 1
       // writes NORM.
       t.category = t.hours = t.dayParts = true;
       t.categoryIndex = 0;
       t.hoursText = "4";
     },
     "VM=0 NM=0 AV=0 NA=0 Uren=4 Type=HITS", true, false},
};

class Sections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(Sections, WriteWhatTheTickedSectionsHold) {
  Template t;
  GetParam().set(t);
  // The plan is built from the Template alone. The case's values are compared as std::string so a
  // mismatch prints both texts.
  const batch::Plan p = batch::plan(t);
  EXPECT_EQ(shown(p.values).toStdString(), GetParam().written.toStdString());
  EXPECT_EQ(p.changes, GetParam().changes);
  EXPECT_EQ(p.unfit, GetParam().unfit);
}

// Test names come from the case names, so each name must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Batch, Sections, ::testing::ValuesIn(kSections),
                         [](const auto& info) { return std::string(info.param.name); });

// `stored` is the track's path, `roots` are the listed volumes, and `chosen` is the root the
// section moves the path onto.
struct DriveCase {
  const char* name;
  QString stored;
  QStringList roots;
  QString chosen;
  QString expected;  // empty: the path lies on no volume
};
void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

// The cases cover several rules. The longest matching root wins. A root matches only at a folder
// boundary, so /mnt/ab is not on /mnt/a. "/" is never the volume a path lies on, though it may be
// chosen as the target. ".." is resolved before matching: climbing into /mnt/b still counts,
// climbing above every volume does not. Relative and Windows-form paths lie on no volume.
const DriveCase kDrives[] = {
    {"root_replaced_rest_kept", "/mnt/a/1970/x.mp3", {"/mnt/a", "/mnt/b"}, "/mnt/b", "/mnt/b/1970/x.mp3"},
    {"longest_root_wins", "/mnt/a/sub/x.mp3", {"/mnt/a", "/mnt/a/sub"}, "/media/c", "/media/c/x.mp3"},
    {"slash_is_never_a_volume", "/srv/x.mp3", {"/", "/mnt/a"}, "/mnt/a", ""},
    {"chosen_root_slash", "/mnt/a/x.mp3", {"/", "/mnt/a"}, "/", "/x.mp3"},
    {"no_listed_volume", "/home/x.mp3", {"/mnt/a"}, "/mnt/a", ""},
    {"name_that_only_starts_like_a_root", "/mnt/ab/x.mp3", {"/mnt/a"}, "/mnt/b", ""},
    {"climbs_out_of_its_volume", "/mnt/a/../../etc/passwd", {"/mnt/a", "/mnt/b"}, "/mnt/b", ""},
    {"climbs_into_another_volume", "/mnt/a/../b/x.mp3", {"/mnt/a", "/mnt/b"}, "/media/c", "/media/c/x.mp3"},
    {"above_the_top", "/../mnt/a/x.mp3", {"/mnt/a"}, "/mnt/b", ""},
    {"relative_path", "pop/x.mp3", {"/mnt/a"}, "/mnt/b", ""},
    {"windows_form", "C:\\1970\\x.mp3", {"/mnt/a"}, "/mnt/b", ""},
};

class DriveSection : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveSection, MovesThePathOntoTheChosenVolume) {
  const DriveCase& c = GetParam();
  const auto moved = batch::onDrive(c.stored, c.roots, c.chosen);
  // value_or turns "on no volume" into the empty string that the case's `expected` uses.
  EXPECT_EQ(moved.value_or(QString()).toStdString(), c.expected.toStdString());
  // The section never writes a path outside the chosen root.
  if (moved && c.chosen != "/") EXPECT_TRUE(moved->startsWith(c.chosen + "/"));
}

INSTANTIATE_TEST_SUITE_P(Batch, DriveSection, ::testing::ValuesIn(kDrives),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriveSectionWrites, EmptyPathStaysAndUnlistedPathCounts) {
  Template t;
  t.drive = true;
  t.driveRoot = "/mnt/b";
  t.driveRoots = {"/mnt/a", "/mnt/b"};
  const batch::Plan p = batch::plan(t);
  // A null stored path writes nothing. An empty path is not unfit. A path on no listed volume
  // writes nothing and marks the turn unfit. A path on /mnt/a is written to the "path" column
  // moved onto /mnt/b.
  EXPECT_TRUE(batch::writesFor(p, QVariant()).values.isEmpty());
  EXPECT_FALSE(batch::writesFor(p, QString()).unfit);
  const batch::TurnWrites elsewhere = batch::writesFor(p, QStringLiteral("/home/x.mp3"));
  EXPECT_TRUE(elsewhere.values.isEmpty());
  EXPECT_TRUE(elsewhere.unfit);
  EXPECT_EQ(batch::writesFor(p, QStringLiteral("/mnt/a/x.mp3")).values.text("path"), "/mnt/b/x.mp3");
}

}  // namespace
