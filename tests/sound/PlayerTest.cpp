// The preview player on a clock of the test's own (on the real sound device: PlayerDeviceTest.cpp).
#include "sound/Player.h"

#include "ManualAudioOutput.h"
#include "WavFile.h"
#include "core/Settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using sound::Player;

// Members are built in order, so the clock exists before the player and the spies connect to a
// finished player; each test gets a fresh folder, clock and player.
class PlayerTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns a
  // QString; the path is returned either way.
  QString wav(const char* name, long ms) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeWavMs(path, ms));
    return path;
  }
  QTemporaryDir dir;
  ManualClock clock;
  Player player;
  QSignalSpy started{&player, &Player::started};
  QSignalSpy stopped{&player, &Player::stopped};
};

TEST_F(PlayerTest, PlaysFromItsPositionAndStopKeepsIt) {
  ASSERT_TRUE(player.open(wav("a.wav", 205120)));
  EXPECT_EQ(player.length(), 205120);
  EXPECT_EQ(player.position(), 0);
  EXPECT_FALSE(player.playing());

  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(started.count(), 1);
  clock.advance(10001);
  // The position follows the test's clock to the millisecond: 10001 ms advanced read as 10001.
  EXPECT_EQ(player.position(), 10001);

  player.stop();
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_FALSE(player.playing());
  clock.advance(5000);
  EXPECT_EQ(player.position(), 10001) << "stop keeps the position";
  player.stop();
  EXPECT_EQ(stopped.count(), 1) << "a stopped player reports no second stop";

  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  clock.advance(999);
  // start goes on from the kept 10001, so 999 more make 11000.
  EXPECT_EQ(player.position(), 11000);
}

TEST_F(PlayerTest, TheEndOfTheFileStopsItAtTheLength) {
  ASSERT_TRUE(player.open(wav("a.wav", 3000)));
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  // Ten milliseconds before the end it still plays; the next advance passes the end, which stops
  // it once and pins the position at 3000, not 3090.
  clock.advance(2990);
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(stopped.count(), 0);
  clock.advance(100);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_EQ(player.position(), 3000);
}

TEST_F(PlayerTest, APositionAtOrPastTheLengthEndsPlayback) {
  ASSERT_TRUE(player.open(wav("a.wav", 20000)));
  player.seek(25000);  // stopped: it only stands at the end
  EXPECT_EQ(player.position(), 20000);
  EXPECT_EQ(stopped.count(), 0);

  player.seek(0);
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  clock.advance(16000);
  player.pause();
  // A seek past the end while paused ends playback: one stop is reported and the position is held
  // at the length, unlike the earlier seek made while stopped.
  player.seek(26000);
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(player.position(), 20000);
  player.resume();
  EXPECT_FALSE(player.playing()) << "nothing to resume after the end";

  player.seek(1000);
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  // A seek to exactly the length while playing ends it too, bringing the stops to two.
  player.seek(20000);
  EXPECT_EQ(stopped.count(), 2);
  EXPECT_EQ(player.position(), 20000);
}

TEST_F(PlayerTest, PauseHoldsAndResumeGoesOnFromThePositionSet) {
  ASSERT_TRUE(player.open(wav("a.wav", 60000)));
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  clock.advance(5000);
  player.pause();
  EXPECT_FALSE(player.playing());
  clock.advance(3000);
  // Three seconds on the clock while paused leave the position where it was.
  EXPECT_EQ(player.position(), 5000);
  player.resume();
  clock.advance(1000);
  EXPECT_EQ(player.position(), 6000);

  player.pause();
  player.seek(40000);
  player.resume();
  clock.advance(250);
  // A seek made while paused takes effect on resume: 40000 plus 250 ms played.
  EXPECT_EQ(player.position(), 40250);
  player.seek(100);  // while playing: on from there
  clock.advance(100);
  // After the seek the position counts from its target: 100 plus 100 gives 200.
  EXPECT_EQ(player.position(), 200);
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(stopped.count(), 0) << "pauses and seeks are no stops";
}

TEST_F(PlayerTest, AFileThatCannotBeOpenedLeavesTheOneBefore) {
  const QString good = wav("good.wav", 30000);
  ASSERT_TRUE(player.open(good));
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  clock.advance(1000);
  // A failed open leaves everything as it was: the old file plays on with its name and length, and
  // no stop is sent.
  EXPECT_FALSE(player.open(dir.filePath("missing.wav")));
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(player.fileName(), good);
  EXPECT_EQ(player.length(), 30000);
  EXPECT_EQ(stopped.count(), 0);

  // Another file stops the one that plays; the stop is reported while the old file still stands.
  qint64 lengthAtStop = -1;
  // The slot reads length when stopped fires, showing the stop is emitted before the new file
  // replaces the old one.
  QObject::connect(&player, &Player::stopped, [&] { lengthAtStop = player.length(); });
  ASSERT_TRUE(player.open(wav("other.wav", 12000)));
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_EQ(lengthAtStop, 30000);
  EXPECT_EQ(player.length(), 12000);
  EXPECT_EQ(player.position(), 0);
  EXPECT_FALSE(player.playing());
}

TEST_F(PlayerTest, StartsOnTheDeviceAndBufferOfTheSettings) {
  Settings& s = settings();
  const Settings kept = s;
  s.playerDevice = 2;
  s.playerBufferCount = 4;
  s.playerBufferSize = 4096;
  ASSERT_TRUE(player.open(wav("a.wav", 1000)));
  EXPECT_EQ(player.start(), Player::StartResult::Playing);
  EXPECT_EQ(clock.lastDevice(), 2);
  // The output gets count times size bytes of buffer: 4 * 4096 = 16384.
  EXPECT_EQ(clock.lastBufferBytes(), 4 * 4096);
  // Puts the shared settings back so later tests see them as before.
  s = kept;
}

TEST_F(PlayerTest, NoFileOrNoDeviceStartsNothing) {
  EXPECT_EQ(player.start(), Player::StartResult::NoFile);
  EXPECT_EQ(player.position(), 0);
  EXPECT_EQ(player.length(), 0);
  ASSERT_TRUE(player.open(wav("a.wav", 1000)));
  // With a file open only the device can fail, so start reports NoDevice and started is never
  // emitted.
  clock.setNoDevice(true);
  EXPECT_EQ(player.start(), Player::StartResult::NoDevice);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(started.count(), 0);
  // After close, start falls back to reporting NoFile.
  player.close();
  EXPECT_FALSE(player.isOpen());
  EXPECT_EQ(player.start(), Player::StartResult::NoFile);
}

TEST_F(PlayerTest, PeaksFollowTheSoundWhilePlaying) {
  // writeWav writes a tone of amplitude 1000.
  ASSERT_TRUE(player.open(wav("a.wav", 5000)));
  EXPECT_EQ(player.peaks().left, 0.0f);
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  clock.advance(500);
  // 1000 of a 32767 full scale is about 0.0305; the meter shows the peak as a fraction of full
  // scale.
  EXPECT_NEAR(player.peaks().left, 1000.0 / 32767, 0.002);
  EXPECT_EQ(player.peaks().right, player.peaks().left) << "a mono file shows on both meters";
  player.stop();
  EXPECT_EQ(player.peaks().left, 0.0f);
}

TEST_F(PlayerTest, AFileCutShortWhilePlayingEndsAsAtItsEnd) {
  const QString path = wav("cut.wav", 4000);
  ASSERT_TRUE(player.open(path));
  ASSERT_EQ(player.start(), Player::StartResult::Playing);
  clock.advance(100);
  // Leaves a 44-byte header and one second of 44100 Hz 16-bit mono data while the player is 100 ms
  // in.
  ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 44 + 44100 * 2), 0);  // one second left
  clock.advance(2000);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(stopped.count(), 1);
  // Though only one second remained, the stop sets the position to the full 4000, as a normal end
  // does.
  EXPECT_EQ(player.position(), 4000);
}

struct BadFile {
  const char* name;
  std::function<QString(const QTemporaryDir&)> make;
};
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class PlayerBadFile : public ::testing::TestWithParam<BadFile> {};

// Each bad file gets its own folder, clock and player; open must fail, leave nothing open, and
// start must report NoFile.
TEST_P(PlayerBadFile, IsRefusedAtOnce) {
  QTemporaryDir dir;
  ManualClock clock;
  Player player;
  const QString path = GetParam().make(dir);
  EXPECT_FALSE(player.open(path));
  EXPECT_FALSE(player.isOpen());
  EXPECT_EQ(player.start(), Player::StartResult::NoFile);
}

// Returns the path whatever the write did; the case is judged by open alone.
QString writeBytes(const QTemporaryDir& d, const char* name, const QByteArray& bytes) {
  QFile f(d.filePath(name));
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return f.fileName();
}

// wav_header_cut_off is the first 16 bytes of a WAV header, ending right after the fmt chunk's
// name.
INSTANTIATE_TEST_SUITE_P(
    Files, PlayerBadFile,
    ::testing::Values(
        BadFile{"empty", [](const QTemporaryDir& d) { return writeBytes(d, "empty.mp3", {}); }},
        BadFile{"wav_header_cut_off",
                [](const QTemporaryDir& d) { return writeBytes(d, "cut.wav", QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16)); }},
        BadFile{"text", [](const QTemporaryDir& d) { return writeBytes(d, "notes.mp3", QByteArray(5000, 'x')); }},
        BadFile{"folder", [](const QTemporaryDir& d) { QDir(d.path()).mkdir("x.wav"); return d.filePath("x.wav"); }},
        BadFile{"fifo", [](const QTemporaryDir& d) {
                  // Opening an empty named pipe for reading waits for a writer, so the file must
                  // be refused without being read.
                  const QString p = d.filePath("pipe.mp3");
                  ::mkfifo(QFile::encodeName(p).constData(), 0600);
                  return p;
                }},
        BadFile{"device", [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); }},
        BadFile{"broken_link", [](const QTemporaryDir& d) {
                  // A symbolic link whose target does not exist.
                  QFile::link(d.filePath("gone.wav"), d.filePath("link.wav"));
                  return d.filePath("link.wav");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
