// The BPM tap counter on a clock of the test's own, and the typed BPM value.
#include "EditorTestSupport.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Fixture with a new track open in the editor and the BPM counter reading the fixture's now field
// instead of a real clock, so the tap intervals are exact.
class EditorBpm : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    openNew();
    // The lambda captures this and reads now at each call, so every later change to now is seen by
    // the counter.
    editor()->bpmCounter().setClock([this] { return now; });
  }
  QString shown() { return control<QLineEdit>("ledBPM")->text(); }
  // `count` taps, `apart` milliseconds apart; the display after each.
  QStringList taps(int count, qint64 apart) {
    QStringList out;
    // The clock moves on by apart ms before every tap but the first; element i of the result is
    // the display after tap i + 1, so element 5 is the sixth tap.
    for (int i = 0; i < count; ++i) {
      if (i > 0) now += apart;
      click("cmdCountBPM");
      out << shown();
    }
    return out;
  }
  // Tests only ever add to this, so the start value itself does not matter.
  qint64 now = 1'000'000;
  // Supplies the answers to the BPM input prompt in the typed-value tests.
  ScriptedMessages msgs;
};

struct TapCase {
  const char* name;
  qint64 apart;
  const char* shown;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class EditorBpmTaps : public EditorBpm, public ::testing::WithParamInterface<TapCase> {};

// Six taps give five intervals: at 500 ms each, 60000 / 500 = 120 BPM, shown as "120,00"; at 630
// ms, 60000 / 630 = 95.238..., shown as "095,24", with three integer digits and a decimal comma.
TEST_P(EditorBpmTaps, TheSixthTapShowsTheTempo) {
  now += 7000;  // the window has been open a while: that time does not count
  const QStringList seen = taps(6, GetParam().apart);
  EXPECT_EQ(seen.mid(0, 5), QStringList(5, "0")) << "five taps show nothing new";
  EXPECT_EQ(seen[5], GetParam().shown);
  // After the sixth tap the counter stops and its tap count is back to 0, so the next tap starts a
  // new series.
  EXPECT_FALSE(editor()->bpmCounter().running());
  EXPECT_EQ(editor()->bpmCounter().taps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Intervals, EditorBpmTaps,
                         ::testing::Values(TapCase{"ms500", 500, "120,00"}, TapCase{"ms630", 630, "095,24"},
                                           TapCase{"ms2_the_shortest_time_counted", 2, "30000,00"},
                                           TapCase{"ms12000", 11999, "005,00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorBpm, TwoSeriesInARowEachCountTheirOwnTaps) {
  EXPECT_EQ(taps(6, 500).last(), "120,00");
  now += 4000;
  const QStringList second = taps(6, 630);
  // During the second series the display keeps the first result, since only a completed sixth tap
  // changes it.
  EXPECT_EQ(second.mid(0, 5), QStringList(5, "120,00"));
  EXPECT_EQ(second.last(), "095,24");
}

TEST_F(EditorBpm, ASeriesLongerThanAMinuteStartsAgain) {
  taps(3, 500);
  now += 61000;  // cut off: the next tap begins a new series
  const QStringList seen = taps(6, 500);
  EXPECT_EQ(seen.mid(0, 5), QStringList(5, "0"));
  EXPECT_EQ(seen.last(), "120,00");
  // Exactly at the minute the series still counts.
  taps(1, 0);
  // One tap at time T and five more at T + 60000 give five intervals totalling 60000 ms, so 12000
  // ms on average, or 5 BPM, shown as "005,00".
  now += 60000;
  EXPECT_EQ(taps(5, 0).last(), "005,00");
}

TEST_F(EditorBpm, ResetShowsZeroAndEndsTheSeries) {
  taps(6, 500);
  taps(3, 500);
  // Reset in the middle of a series clears the display and stops the counter.
  click("cmdResetBPM");
  EXPECT_EQ(shown(), "0");
  EXPECT_FALSE(editor()->bpmCounter().running());
  now += 10000;
  const QStringList seen = taps(6, 500);
  EXPECT_EQ(seen.mid(0, 5), QStringList(5, "0"));
  EXPECT_EQ(seen.last(), "120,00");
}

TEST_F(EditorBpm, ATypedValueIsKeptAsTyped) {
  auto* led = control<QLineEdit>("ledBPM");
  msgs.answerText("abc");
  // The double click opens an input prompt whose start text is the value shown; even a non-number
  // such as "abc" is then shown as typed.
  QTest::mouseDClick(led, Qt::LeftButton);
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].text, "geef de gewenste BPM-waarde");
  EXPECT_EQ(msgs.asked()[0].title, "BPM bepaling");
  EXPECT_EQ(msgs.asked()[0].start, "0");
  EXPECT_EQ(shown(), "abc");
  // Cancel puts "0" back rather than keeping "abc", although the prompt started from "abc".
  msgs.answer(msg::Answer::Cancel);
  QTest::mouseDClick(led, Qt::LeftButton);
  EXPECT_EQ(msgs.asked()[1].start, "abc");
  EXPECT_EQ(shown(), "0");
  // An empty answer also leaves "0".
  msgs.answerText("");
  QTest::mouseDClick(led, Qt::LeftButton);
  EXPECT_EQ(shown(), "0");
  msgs.answerText("123456789,25");
  led->setFocus();
  // Return in the box asks the same prompt as the double click.
  QTest::keyClick(led, Qt::Key_Return);
  EXPECT_EQ(shown(), "123456789,25") << "the whole text, longer than the display";
}

TEST_F(EditorBpm, TypedAndTappedValuesAreSaved) {
  const QString path = fillMinimal();
  msgs.answerText("abc");
  QTest::mouseDClick(control<QLineEdit>("ledBPM"), Qt::LeftButton);
  // A BPM that does not parse blocks the save with a message, so no track is stored.
  save();
  EXPECT_TRUE(msgs.sawText("Geef een geldige BPM-waarde in"));
  EXPECT_TRUE(tracks().isEmpty());

  msgs.answerText("128,5");
  QTest::mouseDClick(control<QLineEdit>("ledBPM"), Qt::LeftButton);
  save();
  ASSERT_EQ(tracks().size(), 1);
  // The decimal comma in "128,5" is read as 128.5 when saved.
  EXPECT_DOUBLE_EQ(tracks()[0].number("BPM"), 128.5);

  taps(6, 630);
  save();
  // The stored value is 95.24 as displayed, not 60000 / 630 = 95.238..., which would fall outside
  // the 1e-4 tolerance.
  EXPECT_NEAR(tracks()[0].number("BPM"), 95.24, 1e-4);
  EXPECT_EQ(tracks()[0].text("path"), path);
}

}  // namespace
