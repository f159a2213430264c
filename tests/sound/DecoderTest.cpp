#include "sound/Decoder.h"

#include "WavFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const QString kFixtures = QStringLiteral(QUARNEL_FIXTURES "/catalogues");

// Reads the whole file in uneven chunks, as a player's buffer does.
qint64 framesDecoded(sound::Decoder& d) {
  std::vector<qint16> buf(1000 * d.channels());
  qint64 total = 0;
  for (;;) {
    const qint64 n = d.read(buf.data(), 1000);
    if (n <= 0) return n < 0 ? -1 : total;
    total += n;
  }
}

// The largest sample magnitude of the whole file.
int peakOf(sound::Decoder& d) {
  std::vector<qint16> buf(1000 * d.channels());
  int peak = 0;
  for (qint64 n; (n = d.read(buf.data(), 1000)) > 0;)
    for (qint64 i = 0; i < n * d.channels(); ++i) peak = std::max(peak, std::abs(int(buf[static_cast<size_t>(i)])));
  return peak;
}

struct DecodeCase {
  const char* name;
  const char* file;  // under the catalogue fixtures; empty: a WAV the test writes
  long frames;
  int rate;
  int channels;
  WavSamples samples = WavSamples::Pcm16;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeAll : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeAll, GivesExactlyTheScannedLength) {
  const DecodeCase c = GetParam();
  QTemporaryDir dir;
  QString path = kFixtures + "/" + c.file;
  if (QString(c.file).isEmpty()) {
    path = dir.filePath("tone.wav");
    ASSERT_TRUE(writeWav(path, c.frames, c.rate, c.channels, c.samples));
  }
  auto d = sound::Decoder::open(path);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->sampleRate(), c.rate);
  EXPECT_EQ(d->channels(), c.channels);
  EXPECT_EQ(framesDecoded(*d), d->lengthFrames());
  if (c.frames > 0) EXPECT_EQ(d->lengthFrames(), c.frames);
  // After a seek the rest of the file decodes, and nothing more.
  ASSERT_TRUE(d->seek(d->lengthFrames() / 2));
  EXPECT_EQ(framesDecoded(*d), d->lengthFrames() - d->lengthFrames() / 2);
  // A written tone comes back at its own level, however its samples were
  // stored (the 440 Hz sine meets its peak within a sample or so).
  if (c.frames > 0) {
    ASSERT_TRUE(d->seek(0));
    EXPECT_NEAR(peakOf(*d), kToneAmplitude, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeAll,
    ::testing::Values(DecodeCase{"wav_48k_mono", "", 48000, 48000, 1},
                      DecodeCase{"wav_44k_stereo", "", 66150, 44100, 2},
                      DecodeCase{"wav_float_44k_stereo", "", 66150, 44100, 2, WavSamples::Float},
                      DecodeCase{"wav_double_48k_mono", "", 48000, 48000, 1, WavSamples::Double},
                      DecodeCase{"wav_24bit_44k_stereo", "", 66150, 44100, 2, WavSamples::Pcm24},
                      DecodeCase{"mp2_fixture", "old-cd/kelvasto/1970/wallstreet.mp2", 0, 44100, 2},
                      DecodeCase{"mp3_fixture", "new-cd/pop/sky.mp3", 0, 32000, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decoder, AWavAskedForAsMpegIsNotDecoded) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeWav(dir.filePath("a.wav"), 4410, 44100, 2));
  EXPECT_FALSE(sound::Decoder::open(dir.filePath("a.wav"), sound::FileKind::Mpeg));
  EXPECT_FALSE(sound::Decoder::open(kFixtures + "/new-cd/pop/sky.mp3", sound::FileKind::Wav));
  EXPECT_TRUE(sound::Decoder::open(kFixtures + "/new-cd/pop/sky.mp3", sound::FileKind::Mpeg));
}

}  // namespace
