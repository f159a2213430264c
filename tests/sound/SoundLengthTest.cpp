/*
 * Checks sound::lengthMs against WAV files written on the fly, MPEG files from the fixtures folder
 * and files that are not sound, and checks sound::split against fixed millisecond counts. The WAV
 * and MPEG cases are parameterised suites, and their PrintTo overloads and ReadableName give each
 * case a readable name. Each WAV case writes its file into its own temporary directory and then
 * measures it.
 */
#include "sound/SoundLength.h"

#include "WavFile.h"
#include "CaseNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// QUARNEL_FIXTURES must expand to a string literal, because it is joined to the suffix at compile
// time.
const QString kFixtures = QStringLiteral(QUARNEL_FIXTURES "/catalogues");

struct WavCase {
  long frames;
  int rate;
  int channels;
  qint64 expectedMs;
  WavSamples samples = WavSamples::Pcm16;
};

// Google Test calls this to describe a WavCase in failure messages, for example "66150 frames
// 44100 Hz 2 channels float".
void PrintTo(const WavCase& c, std::ostream* os) {
  *os << c.frames << " frames " << c.rate << " Hz " << c.channels << (c.channels == 1 ? " channel" : " channels");
  if (c.samples == WavSamples::Float) *os << " float";
  if (c.samples == WavSamples::Pcm24) *os << " 24 bit";
}

class WavLength : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavLength, IsTheSampleCountInMilliseconds) {
  // The directory and its file are removed when dir goes out of scope, so each case starts empty.
  QTemporaryDir dir;
  const QString path = dir.filePath("tone.wav");
  const WavCase c = GetParam();
  ASSERT_TRUE(writeWav(path, c.frames, c.rate, c.channels, c.samples));
  EXPECT_EQ(sound::lengthMs(path), c.expectedMs);
}

// Each expected length is frames / rate, cut down to whole milliseconds: 12345 / 8000 = 1.543125 s
// gives 1543, and 9062775 / 44100 = 205.505102 s gives 205505.
INSTANTIATE_TEST_SUITE_P(Sizes, WavLength,
                         ::testing::Values(WavCase{66150, 44100, 2, 1500},      // 1.5 s stereo
                                           WavCase{12345, 8000, 1, 1543},       // cut to whole milliseconds
                                           WavCase{9062775, 44100, 1, 205505},  // 3 min 25.505 s
                                           WavCase{0, 22050, 1, 0},             // an empty WAV lasts 0 ms
                                           WavCase{66150, 44100, 2, 1500, WavSamples::Float},
                                           WavCase{12345, 8000, 1, 1543, WavSamples::Pcm24}),
                         ReadableName());

struct MpegCase {
  const char* file;
  qint64 expectedMs;
};

void PrintTo(const MpegCase& c, std::ostream* os) { *os << c.file; }

class MpegLength : public ::testing::TestWithParam<MpegCase> {};

// Expected values: frame count x 1152 samples / rate, less the encoder delay
// and padding that the MP3s' LAME header records.
TEST_P(MpegLength, IsTheScannedDecodedLength) {
  EXPECT_EQ(sound::lengthMs(kFixtures + "/" + GetParam().file), GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MpegLength,
                         ::testing::Values(MpegCase{"old-cd/kelvasto/1950/lasttrain.mp2", 1515},
                                           MpegCase{"old-cd/kelvasto/1970/wallstreet.mp2", 2507},
                                           MpegCase{"old-cd/kelvasto/1980/nighttrain.mp2", 2011},
                                           MpegCase{"new-cd/pop/nighttrain.mp3", 2000},
                                           MpegCase{"new-cd/pop/sky.mp3", 1500}),
                         ReadableName());

TEST(SoundLength, AFileThatCannotBeReadHasNoLength) {
  QTemporaryDir dir;
  QFile text(dir.filePath("notes.mp3"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Dit is geen geluid, alleen wat tekst in een bestand met een mp3-naam.\n");
  text.close();
  QFile empty(dir.filePath("empty.wav"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  QDir(dir.path()).mkdir("folder.wav");

  // None of these paths holds readable sound: text under an mp3 name, a zero-byte file (unlike the
  // header-only WAV above, which lasts 0 ms), a directory, a path that does not exist and an empty
  // path.
  EXPECT_FALSE(sound::lengthMs(dir.filePath("notes.mp3")));
  EXPECT_FALSE(sound::lengthMs(dir.filePath("empty.wav")));
  EXPECT_FALSE(sound::lengthMs(dir.filePath("folder.wav")));
  EXPECT_FALSE(sound::lengthMs(dir.filePath("missing.wav")));
  EXPECT_FALSE(sound::lengthMs(QString()));
}

TEST(SoundLength, AWavFileIsKnownByItsContentNotItsName) {
  QTemporaryDir dir;
  // 44100 mono frames at 44100 Hz last 1000 ms, so the .mp3 name must not lead lengthMs astray.
  ASSERT_TRUE(writeWav(dir.filePath("really-a-wav.mp3"), 44100, 44100, 1));
  EXPECT_EQ(sound::lengthMs(dir.filePath("really-a-wav.mp3")), 1000);
}

TEST(SoundLength, SplitGivesMinutesSecondsAndMilliseconds) {
  const sound::TimeSplit t = sound::split(205500);
  EXPECT_EQ(t.minutes, 3);
  EXPECT_EQ(t.seconds, 25);
  EXPECT_EQ(t.milliseconds, 500);
  // 3725004 ms is 62 × 60000 + 5 × 1000 + 4, so minutes are not capped at 59.
  const sound::TimeSplit hour = sound::split(3725004);  // an hour counts in the minutes
  EXPECT_EQ(hour.minutes, 62);
  EXPECT_EQ(hour.seconds, 5);
  EXPECT_EQ(hour.milliseconds, 4);
}

}  // namespace
