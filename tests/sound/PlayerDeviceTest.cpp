// The preview player on the real sound server: a null sink of the test's own,
// recorded through its monitor, tells which frames of the file were played
// and in what order (tests/support/SinkRecorder.h).
#include "sound/Player.h"

#include "SinkRecorder.h"
#include "core/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using sinkrec::framesOfMs;
using sound::Player;

// Frames of the file played one after another, from `first` to `last`.
struct Stretch {
  long first;
  long last;
};
std::ostream& operator<<(std::ostream& os, const Stretch& r) { return os << "[" << r.first << ".." << r.last << "]"; }

class PlayerOnTheSoundDevice : public ::testing::Test {
 protected:
  explicit PlayerOnTheSoundDevice(sinkrec::Rewinds rewinds = sinkrec::Rewinds::Never) : sink(rewinds) {}
  void SetUp() override {
    if (!sink.ok()) GTEST_SKIP() << "no sound server to load a null sink into";
    const int device = sink.deviceNumber();
    ASSERT_GE(device, 0) << "Qt does not list the test's null sink";
    recorder = std::make_unique<sinkrec::Recorder>(sink.name());
    ASSERT_TRUE(recorder->ok()) << "the sink's monitor records nothing";
    kept = settings();
    settings().playerDevice = static_cast<qint16>(device);
  }
  void TearDown() override {
    if (recorder) settings() = kept;
  }
  QString numbered(const char* name, qint64 ms) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(sinkrec::writeNumberedWav(path, framesOfMs(ms)));
    return path;
  }
  // What was heard from recorded frame `from` on, silences left out.
  std::vector<Stretch> runsFrom(long from) const {
    std::vector<Stretch> runs;
    for (long f : recorder->heard(from, recorder->size())) {
      if (f < 0) continue;
      if (!runs.empty() && f == runs.back().last + 1)
        runs.back().last = f;
      else
        runs.push_back({f, f});
    }
    return runs;
  }
  // Waits until the end of playback has been reported and has reached the recording.
  void waitForTheEnd(QSignalSpy& stopped) {
    ASSERT_TRUE(stopped.count() > 0 || stopped.wait(15000)) << "the end of the file was never reported";
    QTest::qWait(300);
  }

  sinkrec::NullSink sink;
  std::unique_ptr<sinkrec::Recorder> recorder;
  Settings kept;
  QTemporaryDir dir;
  Player player;
  QSignalSpy stopped{&player, &Player::stopped};
};

struct WholeCase {
  const char* name;
  qint64 fileMs;
  qint64 fromMs;
};
void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

class PlayerPlaysEveryFrame : public PlayerOnTheSoundDevice, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(PlayerPlaysEveryFrame, FromThePositionToTheEndOnce) {
  const WholeCase c = GetParam();
  ASSERT_TRUE(player.open(numbered("a.wav", c.fileMs)));
  player.seek(c.fromMs);
  const long from = recorder->size();
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  waitForTheEnd(stopped);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(player.position(), c.fileMs);
  const std::vector<Stretch> runs = runsFrom(from);
  ASSERT_EQ(runs.size(), 1u) << "a gap or a skip: " << ::testing::PrintToString(runs);
  EXPECT_EQ(runs[0].first, (c.fromMs * sinkrec::kRate + 999) / 1000);
  EXPECT_EQ(runs[0].last, framesOfMs(c.fileMs) - 1);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerPlaysEveryFrame,
                         ::testing::Values(WholeCase{"from_the_start", 1200, 0},
                                           WholeCase{"from_a_position", 1500, 500},
                                           WholeCase{"shorter_than_the_buffer", 60, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerOnTheSoundDevice, PauseAndASeekWhilePlayingLoseNoFrame) {
  ASSERT_TRUE(player.open(numbered("a.wav", 4000)));
  const long from = recorder->size();
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  ASSERT_TRUE(recorder->waitFor(from, framesOfMs(300), framesOfMs(4000), 10000));
  player.pause();
  const qint64 paused = player.position();
  QTest::qWait(300);
  EXPECT_EQ(player.position(), paused) << "the position stands while paused";
  // Not a speed check: the position follows what the sink played, not what
  // was read ahead of it (a second further on).
  const std::vector<Stretch> beforeResume = runsFrom(from);
  ASSERT_EQ(beforeResume.size(), 1u) << ::testing::PrintToString(beforeResume);
  EXPECT_NEAR(double(paused), sinkrec::msOfFrames(beforeResume[0].last), 250.0);

  player.resume();
  ASSERT_TRUE(recorder->waitFor(from, framesOfMs(1200), framesOfMs(4000), 10000));
  player.seek(2500);
  EXPECT_TRUE(player.playing());
  waitForTheEnd(stopped);
  const std::vector<Stretch> runs = runsFrom(from);
  ASSERT_EQ(runs.size(), 2u) << "the pause lost or repeated frames: " << ::testing::PrintToString(runs);
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_GE(runs[0].last, framesOfMs(1200));
  EXPECT_EQ(runs[1].first, framesOfMs(2500)) << "on from the frame sought";
  EXPECT_EQ(runs[1].last, framesOfMs(4000) - 1);
  EXPECT_EQ(stopped.count(), 1) << "pause, resume and seek are no stops";
}

// A sink as the sound server loads one, just loaded: nobody asked it for short
// blocks yet, so it has rendered seconds of silence ahead, and a new stream
// is taken only when that ran out. A short sound's end is reported once the
// sink took and played it, not when its length has gone by on the clock.
class PlayerOnASinkThatRendersAhead : public PlayerOnTheSoundDevice {
 protected:
  PlayerOnASinkThatRendersAhead() : PlayerOnTheSoundDevice(sinkrec::Rewinds::AsTheServerDoes) {}
};

TEST_F(PlayerOnASinkThatRendersAhead, AShortSoundIsHeardWhole) {
  ASSERT_TRUE(player.open(numbered("a.wav", 60)));
  const long from = recorder->size();
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  waitForTheEnd(stopped);
  EXPECT_EQ(player.position(), 60);
  const std::vector<Stretch> runs = runsFrom(from);
  ASSERT_EQ(runs.size(), 1u) << "cut off or broken: " << ::testing::PrintToString(runs);
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_EQ(runs[0].last, framesOfMs(60) - 1);
}

TEST_F(PlayerOnTheSoundDevice, ADeviceNumberThatNamesNoDeviceIsReported) {
  ASSERT_TRUE(player.open(numbered("a.wav", 1000)));
  settings().playerDevice = 999;
  QSignalSpy started(&player, &Player::started);
  EXPECT_EQ(player.start(), Player::StartResult::NoDevice);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(started.count(), 0);
  settings().playerDevice = -1;  // the default output is there
  EXPECT_EQ(player.start(), Player::StartResult::Playing);
}

}  // namespace
