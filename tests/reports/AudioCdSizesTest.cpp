// How a size reads in a panel and how wide its bar is.
#include "reports/AudioCdSizes.h"

#include <gtest/gtest.h>

namespace {

// Sizes are in binary megabytes, 1,048,576 bytes each.
constexpr qint64 MB = 1024 * 1024;

struct SizeCase {
  const char* name;
  qint64 bytes;
  const char* text;
  double barTwips;  // on the 8595-twip outline
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class Sizes : public ::testing::TestWithParam<SizeCase> {};

// The text has three decimals with half rounded up: 65536 bytes = 0.0625 MB, which shows as
// "0,063".
TEST_P(Sizes, ReadInMegabytesWithThreeDecimalsAndFillTheBarUpTo702Megabytes) {
  const SizeCase c = GetParam();
  EXPECT_EQ(audiocd::sizeText(c.bytes).toStdString(), c.text);
  // The bar is scaled so that 702 MB fills the outline and is then clamped. For example, 650 MB
  // gives 8595 × 650 / 702 = 7958.33, within the 0.05 tolerance.
  EXPECT_NEAR(audiocd::barWidth(c.bytes, 8595.0), c.barTwips, 0.05);
}

// Two cases show text and bar parting ways. 524 bytes reads "0,000 MB" but still gets a bar of
// 8595 × 524 / (702 × 1,048,576) ≈ 0.0061. A negative size keeps its text, while its bar is
// clamped to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Sizes,
    ::testing::Values(SizeCase{"zero", 0, "0,000 MB", 0.0},
                      SizeCase{"exact_half_thousandth_rounds_up", 65536, "0,063 MB", 0.7652},
                      SizeCase{"odd_bytes", 123456789, "117,738 MB", 1441.5},
                      SizeCase{"650_mb", 650 * MB, "650,000 MB", 7958.33},
                      SizeCase{"702_mb_fills_the_outline", 702 * MB, "702,000 MB", 8595.0},
                      SizeCase{"800_mb_is_cut_at_the_outline", 800 * MB, "800,000 MB", 8595.0},
                      SizeCase{"3_gb_keeps_its_true_size", 3 * 1024 * MB, "3072,000 MB", 8595.0},
                      SizeCase{"just_below_a_thousandth", 524, "0,000 MB", 0.0061},
                      SizeCase{"negative_gives_no_bar", -MB, "-1,000 MB", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SizeBar, NeverReachesPastTheOutlinesRightEnd) {
  // A bar that starts 30 in from the outline's left edge is cut 30 sooner.
  EXPECT_DOUBLE_EQ(audiocd::barWidth(800 * MB, 8595.0, 30.0), 8565.0);
  // An offset of 20 on an outline only 10 wide leaves no room, and the width is 0 rather than
  // negative.
  EXPECT_DOUBLE_EQ(audiocd::barWidth(800 * MB, 10.0, 20.0), 0.0);
}

}  // namespace
