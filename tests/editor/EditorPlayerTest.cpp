// The editor's preview player on a clock of the test's own: transport, the
// remaining-time display, the cue points and their typed values.
#include "EditorTestSupport.h"

#include "WavFile.h"
#include "ManualAudioOutput.h"
#include "editor/PreviewPanel.h"

#include <QLCDNumber>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// Default length for every WAV the fixture writes; the expected remaining times are taken from it,
// e.g. 205120 − 60000 = 145120 ms, which the display shows as 2:25.120.
constexpr qint64 kLength = 205120;  // 3:25.120

// Fixture for the preview player: the editor plays from a ManualClock the test owns, so a position
// moves only by what clock.advance adds, and the tests can expect exact millisecond values.
class EditorPlayer : public EditorTest {
 protected:
  // A stored track whose file is a WAV of `ms` milliseconds, shown in the editor.
  TrackEditorWindow* openTrack(long ms = kLength, const char* file = "track.wav") {
    // Writes the WAV first, so the stored "path" column points at a readable file of exactly `ms`
    // milliseconds.
    const QString path = wav(file, ms);
    // insertTrack returns the new row's id and openOn shows the editor on that row, so the
    // returned window is already displaying this track.
    return openOn(insertTrack({{"Artiest", "ABBA"}, {"Titel", "Waterloo"}, {"path", path}}));
  }
  // Reached through editor(), so it needs an open editor window; tests call it only after
  // openTrack or openOn.
  sound::Player& player() { return editor()->preview().player(); }
  // Reads the LCD as an integer, e.g. 2 for the minutes of 2:25.120.
  int panel(const char* name) { return control<QLCDNumber>(name)->intValue(); }
  int led(const char* name) { return control<QSpinBox>(name)->value(); }
  QString text(const char* name) { return control<QLineEdit>(name)->text(); }
  // Plays from the start up to `ms`.
  void playTo(qint64 ms) {
    // A gtest ASSERT inside a void helper only returns from the helper, so a caller whose start
    // failed goes on and fails on its own expectations instead.
    click("cmdStart");
    ASSERT_TRUE(player().playing());
    // Start plays from position 0, so after this the position is exactly `ms`.
    clock.advance(ms);
  }
  // The player timer's next tick (or a moment, when it is off).
  void ticks() {
    auto* timer = editor()->findChild<QTimer*>("tmrPlayer");
    ASSERT_NE(timer, nullptr);
    // With the timer stopped no timeout would ever come; a short wait lets pending events run, and
    // a test can then check that the display did not change.
    if (!timer->isActive()) {
      QTest::qWait(30);
      return;
    }
    // Waits for one real timeout of the editor's timer, up to 2000 ms, so the display has been
    // refreshed from the player's current position before the checks.
    QSignalSpy tick(timer, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(2000));
  }
  // Asks for a typed value as the user does: a double click on the box.
  void doubleClick(const char* name) {
    QWidget* w = editor()->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    // A spin box edits through a child QLineEdit; the double click goes to that child, because it
    // is the widget under the mouse when a user double-clicks.
    if (auto* inner = w->findChild<QLineEdit*>()) w = inner;
    QTest::mouseDClick(w, Qt::LeftButton);
  }

  ManualClock clock;
};

struct JumpCase {
  const char* name;
  const char* button;
  // With -1 the case plays to 20000 and stops, so the jump is tried while stopped, and those cases
  // expect the position to stay at 20000.
  qint64 from;   // position when the button is clicked; -1: stopped at 20000
  qint64 to;     // position after it
  bool playing;  // still playing after it
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class EditorJump : public EditorPlayer, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(EditorJump, MovesThePlayingPosition) {
  ScriptedMessages msgs;
  const JumpCase c = GetParam();
  openTrack();
  if (c.from >= 0) {
    playTo(c.from);
  } else {
    playTo(20000);
    click("cmdStop");
  }
  click(c.button);
  EXPECT_EQ(player().position(), c.to);
  EXPECT_EQ(player().playing(), c.playing);
  EXPECT_TRUE(msgs.asked().empty());
}

// The back jumps stop at 0 (9000 − 10000 gives 0, while 10001 gives 1); a forward jump past the
// end stops at kLength, and there playback has ended.
INSTANTIATE_TEST_SUITE_P(
    Buttons, EditorJump,
    ::testing::Values(JumpCase{"back10_from_9000", "cmdREW", 9000, 0, true},
                      JumpCase{"back10_from_10000", "cmdREW", 10000, 0, true},
                      JumpCase{"back10_from_10001", "cmdREW", 10001, 1, true},
                      JumpCase{"back30_from_30000", "cmdRREW", 30000, 0, true},
                      JumpCase{"back30_from_45000", "cmdRREW", 45000, 15000, true},
                      JumpCase{"forward10_from_1000", "cmdFFW", 1000, 11000, true},
                      JumpCase{"forward30_from_1000", "cmdFFFW", 1000, 31000, true},
                      JumpCase{"forward10_near_the_end_ends_at_the_length", "cmdFFW", kLength - 4000, kLength, false},
                      JumpCase{"back10_while_stopped", "cmdREW", -1, 20000, false},
                      JumpCase{"forward30_while_stopped", "cmdFFFW", -1, 20000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorPlayer, TheDisplayCountsDownAndShowsTheLengthWhenPlaybackEnds) {
  ScriptedMessages msgs;
  openTrack();
  EXPECT_EQ(control<QSlider>("sliPlay")->maximum(), kLength);
  playTo(60000);
  ticks();
  // 145.120 s remain: 2:25.120.
  EXPECT_EQ(panel("ledMin"), 2);
  EXPECT_EQ(panel("ledSec"), 25);
  EXPECT_EQ(panel("ledMilli"), 120);
  EXPECT_EQ(control<QSlider>("sliPlay")->value(), 60000);
  EXPECT_GT(control<QProgressBar>("MMLevelX1")->value(), 0) << "the level meters move while it plays";

  // From 60000 this runs well past 205120, so playback ends and the display goes back to the
  // track's full length rather than counting on.
  clock.advance(kLength);  // past the end
  EXPECT_FALSE(player().playing());
  EXPECT_EQ(panel("ledMin"), 3);
  EXPECT_EQ(panel("ledSec"), 25);
  EXPECT_EQ(panel("ledMilli"), 120);
  EXPECT_EQ(text("txtMin"), "3");
  EXPECT_EQ(text("txtSec"), "25");
  EXPECT_EQ(control<QSlider>("sliPlay")->value(), 0);
  EXPECT_EQ(control<QProgressBar>("MMLevelX1")->value(), 0);
  // Playback has stopped, so ticks() only waits a moment, and the unchanged seconds show that no
  // later tick rewrote the display.
  ticks();
  EXPECT_EQ(panel("ledSec"), 25) << "the timer stopped with playback";
}

// Stop keeps the position at 50000; Start then restarts from 0, which the 700 ms advance shows.
TEST_F(EditorPlayer, StartPlaysFromTheBeginningAndStopHolds) {
  ScriptedMessages msgs;
  openTrack();
  playTo(50000);
  click("cmdStop");
  EXPECT_FALSE(player().playing());
  EXPECT_EQ(player().position(), 50000);
  click("cmdStart");
  clock.advance(700);
  EXPECT_EQ(player().position(), 700);
}

TEST_F(EditorPlayer, BepaalTakesThePositionOutroAndMixFromTheEnd) {
  ScriptedMessages msgs;
  openTrack();
  // At position 0 the mix and intro buttons leave their boxes at 0; the mix and outro boxes count
  // back from the end, so at 60000 they hold 205120 − 60000 = 145120.
  click("cmdStartMix");
  click("cmdStartIntro");
  EXPECT_EQ(led("ledMix"), 0) << "at position 0 the mix point is not set";
  EXPECT_EQ(led("ledIntro"), 0);
  playTo(60000);
  click("cmdStartMix");
  click("cmdStartOuttro");
  click("cmdStartIntro");
  click("cmdStartStopRef");
  EXPECT_EQ(led("ledMix"), kLength - 60000);
  EXPECT_EQ(led("ledOuttro"), kLength - 60000);
  EXPECT_EQ(led("ledIntro"), 60000);
  EXPECT_EQ(led("ledStopRef"), 60000);
  click("cmdStop");
  // While stopped the clock does not move the position, so the cue still takes 60000.
  clock.advance(1000);
  click("cmdStartCue");
  EXPECT_EQ(led("ledCue"), 60000) << "also while stopped";
  click("cmdResetIntro");
  EXPECT_EQ(led("ledIntro"), 0);
  // The intro was just reset, so copying it leaves the cue at 0.
  click("cmdIntro2Cue");
  EXPECT_EQ(led("ledCue"), 0);
  // The mix and outro boxes both hold 145120, so the outro still reads 145120 afterwards.
  click("cmdOuttro2Mix");
  EXPECT_EQ(led("ledOuttro"), kLength - 60000);
}

TEST_F(EditorPlayer, TestPlaysFromThePoint) {
  ScriptedMessages msgs;
  openTrack();
  // The scripted answer is given to the input dialog that the double click opens.
  msgs.answerText("90000");
  doubleClick("ledIntro");
  ASSERT_EQ(led("ledIntro"), 90000);
  playTo(5000);
  ticks();
  click("cmdTestIntro");  // playing: the position jumps, playback goes on
  EXPECT_TRUE(player().playing());
  // Right after the jump the LCDs read zero until the timer's next tick refreshes them.
  EXPECT_EQ(panel("ledMin") + panel("ledSec") + panel("ledMilli"), 0) << "zeros until the next tick";
  clock.advance(10);
  EXPECT_EQ(player().position(), 90010);
  ticks();
  // 205120 − 90010 = 115110 ms remain, shown as 1:55.110.
  EXPECT_EQ(panel("ledMin"), 1);  // 115.110 s remain
  EXPECT_EQ(panel("ledSec"), 55);

  click("cmdStop");
  click("cmdTestIntro");  // stopped: starts at the point
  EXPECT_TRUE(player().playing());
  EXPECT_EQ(player().position(), 90000);
}

TEST_F(EditorPlayer, TestOfAnOutroBeyondTheLengthClearsItAndPlaysTheEnd) {
  ScriptedMessages msgs;
  openTrack();
  msgs.answerText("300000");
  doubleClick("ledOuttro");
  ASSERT_EQ(led("ledOuttro"), 300000);
  // 300000 lies beyond the 205120 ms track: the box is cleared to 0 and playback starts at
  // kLength, where it ends at once.
  click("cmdTestOuttro");
  EXPECT_EQ(led("ledOuttro"), 0);
  clock.advance(10);
  EXPECT_FALSE(player().playing()) << "it started at the very end";
  EXPECT_EQ(player().position(), kLength);

  msgs.answerText("5000");
  doubleClick("ledMix");
  click("cmdTestMix");
  // A mix of 5000 counts back from the end: 205120 − 5000 = 200120.
  EXPECT_EQ(player().position(), kLength - 5000);
  EXPECT_TRUE(player().playing());
}

TEST_F(EditorPlayer, TheSliderSeeksOnlyWhilePlaying) {
  ScriptedMessages msgs;
  openTrack();
  auto* slider = control<QSlider>("sliPlay");
  slider->setFocus();
  // A page step on the slider while stopped must not seek.
  QTest::keyClick(slider, Qt::Key_PageUp);
  EXPECT_EQ(player().position(), 0) << "stopped: the player stays where it is";
  EXPECT_FALSE(player().playing());

  playTo(5000);
  ticks();
  ASSERT_EQ(slider->value(), 5000);
  // The slider stands at 5000 after the tick, and one page step takes the player to 15000.
  QTest::keyClick(slider, Qt::Key_PageUp);  // ten seconds on
  EXPECT_EQ(player().position(), 15000);
  EXPECT_TRUE(player().playing());

  // Held with the mouse: the display keeps still, the release seeks.
  emit slider->sliderPressed();
  // While the slider is held, ticks must not overwrite its value, and the player is not moved
  // until the release, so the 100 ms advance does not show in the final position.
  slider->setValue(100000);
  clock.advance(100);
  ticks();
  EXPECT_EQ(slider->value(), 100000);
  emit slider->sliderReleased();
  EXPECT_EQ(player().position(), 100000);
}

TEST_F(EditorPlayer, NoSoundDeviceIsToldAndTheWindowGoesOn) {
  ScriptedMessages msgs;
  openTrack();
  // From here on the clock reports that no sound device exists, so the next Start fails.
  clock.setNoDevice(true);
  click("cmdStart");
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].text, "Kan geen geluidskaart vinden !");
  EXPECT_EQ(msgs.asked()[0].title, "Foutmelding");
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_FALSE(player().playing());
  EXPECT_TRUE(editor()->isVisible());
}

TEST_F(EditorPlayer, ATrackWithoutAPlayableFileLeavesThePlayerEmpty) {
  ScriptedMessages msgs;
  const QString first = wav("first.wav", kLength);
  const qint64 a = insertTrack({{"Artiest", "A"}, {"path", first}});
  insertTrack({{"Artiest", "B"}});  // no path
  // C's file does not exist, so the length shown must come from the stored LengteMin and
  // LengteSec, 2:45.
  insertTrack({{"Artiest", "C"}, {"path", "/nergens/weg.mp3"}, {"LengteMin", 2}, {"LengteSec", 45}});
  openOn(a);
  playTo(30000);

  click("sdbNext");  // B: no path
  // Showing a track with no path closes the player that was playing A, so no position from A's
  // file is left over.
  EXPECT_FALSE(player().isOpen());
  EXPECT_EQ(text("txtMin"), "0");
  EXPECT_EQ(text("txtSec"), "0");
  click("cmdStartIntro");
  EXPECT_EQ(led("ledIntro"), 0) << "not the position in the previous track's file";
  // With no file loaded, Start gives a Critical message and nothing plays.
  click("cmdStart");
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Critical);
  EXPECT_EQ(msgs.asked()[0].text, "Er is geen geluidsbestand geladen.");

  click("sdbPrevious");
  playTo(30000);
  click("sdbNext");
  click("sdbNext");  // C: a file that cannot be read, shown with its stored length
  EXPECT_FALSE(player().isOpen());
  EXPECT_EQ(text("txtMin"), "2");
  EXPECT_EQ(text("txtSec"), "45");
  // Nothing plays for C, so advancing the clock leaves its stored length on the display.
  clock.advance(5000);
  EXPECT_EQ(text("txtMin"), "2");
}

TEST_F(EditorPlayer, ShowingATrackWhilePlayingKeepsItsLength) {
  ScriptedMessages msgs;
  const qint64 a = insertTrack({{"Artiest", "A"}, {"path", wav("a.wav", kLength)}});
  insertTrack({{"Artiest", "B"}, {"path", wav("b.wav", 65500)}});
  openOn(a);
  playTo(30000);
  // Moving to B while A plays stops playback and loads B's 65500 ms file, so the display and the
  // slider follow B's length.
  click("sdbNext");
  EXPECT_FALSE(player().playing());
  EXPECT_EQ(player().length(), 65500);
  clock.advance(300000);
  ticks();
  // 65500 ms is 1:05.500, and the 300000 ms advance changes nothing because nothing is playing.
  EXPECT_EQ(text("txtMin"), "1");
  EXPECT_EQ(text("txtSec"), "5");
  EXPECT_EQ(panel("ledMilli"), 500);
  EXPECT_EQ(control<QSlider>("sliPlay")->maximum(), 65500);
}

TEST_F(EditorPlayer, ClosingStopsAndReleasesTheFile) {
  ScriptedMessages msgs;
  openTrack();
  playTo(1000);
  // The player is taken before close(), so the spy and the last check both look at the same player
  // object.
  sound::Player* p = &player();
  QSignalSpy stopped(p, &sound::Player::stopped);
  editor()->close();
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_FALSE(p->isOpen());
}

struct TypedCase {
  const char* name;
  std::optional<QString> answer;  // nothing: Cancel
  // The Cue stored for the track is 700, so any answer that is rejected leaves 700.
  int value;                       // the box afterwards (it held 700)
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class EditorCueTyped : public EditorPlayer, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(EditorCueTyped, ReadsTheDutchNumberFormat) {
  ScriptedMessages msgs;
  const qint64 id = insertTrack({{"Artiest", "A"}, {"Cue", 700}});
  openOn(id);
  if (GetParam().answer)
    msgs.answerText(*GetParam().answer);
  else
    msgs.answer(msg::Answer::Cancel);
  doubleClick("ledCue");
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].kind, msg::Kind::Input);
  EXPECT_EQ(msgs.asked()[0].text, "geef de cue-waarde");
  EXPECT_EQ(msgs.asked()[0].title, "Cue bepaling");
  EXPECT_EQ(msgs.asked()[0].start, "700");
  EXPECT_EQ(led("ledCue"), GetParam().value);
}

// The answers are read with Dutch separators: ',' is the decimal comma, rounded half to even
// (1234,5 to 1234, 1235,5 to 1236), and '.' groups thousands (12.500 is 12500); anything outside 0
// to 999999 is rejected.
INSTANTIATE_TEST_SUITE_P(
    Answers, EditorCueTyped,
    ::testing::Values(TypedCase{"whole", QString("1500"), 1500}, TypedCase{"letters", QString("abc"), 700},
                      TypedCase{"cancel", std::nullopt, 700}, TypedCase{"empty", QString(""), 700},
                      TypedCase{"half_down_to_even", QString("1234,5"), 1234},
                      TypedCase{"half_up_to_even", QString("1235,5"), 1236},
                      TypedCase{"thousands_separator", QString("12.500"), 12500},
                      TypedCase{"zero", QString("0"), 0}, TypedCase{"highest", QString("999999"), 999999},
                      TypedCase{"too_high", QString("1000000"), 700}, TypedCase{"negative", QString("-10"), 700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorPlayer, APointTheUserSetsReplacesAStoredOneOutsideTheBoxesRange) {
  Row stored{{"Artiest", "ABBA"}, {"Titel", "WATERLOO"}, {"Jaartal", 1974}, {"Type", "HITS"},
             {"Taal", "Engels"},  {"Genre", "Pop"},        {"Tempo", "Snel"},  {"path", wav("w.wav", 100000)},
             {"Cue", -5},         {"Intro", 1234567},      {"Outtro", 2000000}};
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  // The reset asks nothing, so asked()[1] below is the outro prompt, asked()[0] being the intro
  // prompt.
  click("cmdResetCue");                // the user's 0
  msgs.answerText("999999");
  doubleClick("ledIntro");             // typed
  msgs.answer(msg::Answer::Cancel);
  doubleClick("ledOuttro");            // cancelled: the stored point stays
  EXPECT_EQ(msgs.asked()[1].start, "2000000") << "the stored point is offered as it is";
  save();
  const Row saved = track(id);
  // The saved values show that a value the user sets replaces the stored one, while a cancelled
  // prompt leaves the stored 2000000 as it was.
  EXPECT_EQ(saved.integer("Cue"), 0);
  EXPECT_EQ(saved.integer("Intro"), 999999);
  EXPECT_EQ(saved.integer("Outtro"), 2000000);
}

// A stored point outside 0 to 999999 shows as it is stored, marked, and TEST
// plays from where a save keeps it; brought back within, the mark goes.
struct StoredCueCase {
  const char* name;
  // Database column that holds the point; `box` is its spin box and `test` the button that plays
  // from it.
  const char* column;
  const char* box;
  const char* test;
  qint32 stored;
  qint64 plays;      // the position TEST starts at
  int stepped;       // the value after one step towards the range
  int back;          // then one step away again: held at the range's end
};
void PrintTo(const StoredCueCase& c, std::ostream* os) { *os << c.name; }

class EditorStoredCue : public EditorPlayer, public ::testing::WithParamInterface<StoredCueCase> {};

TEST_P(EditorStoredCue, ShowsAsStoredAndTestPlaysIt) {
  const StoredCueCase c = GetParam();
  // Long enough for a point beyond 999999 ms: 18 1/3 minutes at 8 kHz mono.
  const QString path = inst.path("long.wav");
  // 1100 s × 8000 samples per second gives a file longer than 1050000 and 1000005 ms, the two
  // stored points above the range.
  ASSERT_TRUE(writeWav(path, 1100L * 8000, 8000, 1));
  Row stored = sampleTrack();
  stored.set("path", path);
  // Only the point under test is changed from the sample row, so the saves below compare just that
  // column.
  stored.set(c.column, c.stored);
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  openOn(id);
  auto* box = control<QSpinBox>(c.box);
  EXPECT_EQ(box->value(), c.stored);
  EXPECT_EQ(box->text().trimmed(), QString::number(c.stored));
  EXPECT_FALSE(box->toolTip().isEmpty()) << "marked as out of range";
  click(c.test);
  EXPECT_TRUE(player().playing());
  EXPECT_EQ(player().position(), c.plays);
  click("cmdStop");
  save();
  EXPECT_EQ(track(id).integer(c.column), c.stored);

  box->setFocus();
  // Steps go by ten: -5 steps up to 5, 1000005 steps down to 999995, and 1050000 steps down to
  // 1049990, which is still out of range.
  QTest::keyClick(box, c.stored < 0 ? Qt::Key_Up : Qt::Key_Down);
  EXPECT_EQ(box->value(), c.stepped);
  if (c.stepped >= 0 && c.stepped <= 999999) EXPECT_TRUE(box->toolTip().isEmpty());
  // Stepping back out stops at the range's end: 5 goes down to 0 and 999995 goes up to 999999,
  // while 1049990, already outside, stays where it is.
  QTest::keyClick(box, c.stored < 0 ? Qt::Key_Down : Qt::Key_Up);
  EXPECT_EQ(box->value(), c.back) << "never further out again";
  save();
  EXPECT_EQ(track(id).integer(c.column), c.back);
  // Any message texts are joined into the failure output, so an unexpected dialog shows what it
  // said.
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Points, EditorStoredCue,
    ::testing::Values(StoredCueCase{"IntroBeyondTheBox", "Intro", "ledIntro", "cmdTestIntro", 1050000, 1050000, 1049990,
                                    1049990},
                      StoredCueCase{"CueBelowZero", "Cue", "ledCue", "cmdTestCue", -5, 0, 5, 0},
                      StoredCueCase{"StartRefJustBeyond", "StartRef", "ledStartRef", "cmdTestStartRef", 1000005, 1000005,
                                    999995, 999999}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorPlayer, CueBoxesTakeNoTypingButStepByTen) {
  ScriptedMessages msgs;
  openNew();
  auto* box = control<QSpinBox>("ledAutoStart");
  box->setFocus();
  // The box ignores typed digits; it changes only by steps of ten or by a value asked for in the
  // dialog.
  QTest::keyClicks(box, "123");
  EXPECT_EQ(box->value(), 0);
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->value(), 20);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->value(), 10);
  // From the keyboard the typed value is asked for with F2.
  msgs.answerText("4321");
  QTest::keyClick(box, Qt::Key_F2);
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].title, "AutoStart bepaling");
  EXPECT_EQ(box->value(), 4321);
}

}  // namespace

namespace {

TEST_F(EditorPlayer, TheTransportWorksFromTheKeyboard) {
  ScriptedMessages msgs;
  auto* w = openTrack();
  // From the length boxes the Tab key reaches the transport buttons; Space presses them.
  const auto tabTo = [w](const char* name) {
    // Presses Tab on whatever has focus, at most 12 times, and stops when the named widget has
    // focus; the result tells whether it got there.
    for (int i = 0; i < 12 && w->focusWidget()->objectName() != name; ++i) QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
    return w->focusWidget()->objectName() == name;
  };
  control<QLineEdit>("txtSec")->setFocus();
  ASSERT_TRUE(tabTo("cmdStart"));
  QTest::keyClick(w->focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(player().playing());
  clock.advance(12000);
  ASSERT_TRUE(tabTo("cmdREW"));
  QTest::keyClick(w->focusWidget(), Qt::Key_Space);
  // Ten seconds back from 12000 gives 2000, and playback is still under way.
  EXPECT_EQ(player().position(), 2000);
}

}  // namespace
