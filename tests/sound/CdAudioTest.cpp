// Sound files as CD audio: the exact frame and sector counts, the PCM itself,
// and what cannot be read.
#include "sound/CdAudio.h"

#include "WavFile.h"
#include "sound/Decoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The whole track, read the way a recorder reads it: a sector at a time.
std::vector<qint16> readAll(sound::CdAudioStream& s, qint64* bytes) {
  // Collects bytes until read returns zero or less, then pairs them little-endian into samples, so
  // bytes 0x34 0x12 give 0x1234; the byte total goes to *bytes so callers can check for whole
  // sectors.
  std::vector<char> all;
  // One CD sector of 2352 bytes holds 588 stereo frames of two 16-bit samples.
  char sector[2352];
  for (;;) {
    const qint64 n = s.read(sector, sizeof sector);
    if (n <= 0) break;
    all.insert(all.end(), sector, sector + n);
  }
  *bytes = static_cast<qint64>(all.size());
  std::vector<qint16> samples(all.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<qint16>(static_cast<unsigned char>(all[2 * i]) | (static_cast<unsigned char>(all[2 * i + 1]) << 8));
  return samples;
}

// frames is the file's own count at rate; the file holds the test's tone on every channel, in the
// sample format given.
struct RateCase {
  const char* name;
  long frames;
  int rate;
  int channels;
  qint64 cdFrames;  // round(frames * 44100 / rate), worked out by hand
  WavSamples samples = WavSamples::Pcm16;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class CdConversion : public ::testing::TestWithParam<RateCase> {};

TEST_P(CdConversion, GivesExactFramesInWholeSectorsWithBothChannelsAndSilentPadding) {
  const RateCase c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("tone.wav");
  ASSERT_TRUE(writeWav(path, c.frames, c.rate, c.channels, c.samples));
  auto s = sound::CdAudioStream::open(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frames(), c.cdFrames);
  // Sectors round up: 44101 frames are 176404 bytes, and (176404 + 2351) / 2352 = 76, since 75
  // sectors hold only 176400.
  const qint64 sectors = (c.cdFrames * 4 + 2351) / 2352;
  EXPECT_EQ(s->sectors(), sectors);
  EXPECT_EQ(sound::cdSectorsOf(path), sectors);
  qint64 bytes = 0;
  const std::vector<qint16> pcm = readAll(*s, &bytes);
  EXPECT_EQ(bytes, sectors * 2352);
  double energy = 0;
  bool channelsEqual = true;
  // Only the real frames are checked for the tone; for mono input both output channels must carry
  // the same sample.
  for (qint64 f = 0; f < c.cdFrames; ++f) {
    energy += std::abs(pcm[static_cast<size_t>(2 * f)]);
    if (pcm[static_cast<size_t>(2 * f)] != pcm[static_cast<size_t>(2 * f + 1)]) channelsEqual = false;
  }
  EXPECT_TRUE(channelsEqual);  // the test's tone is the same on every channel
  // The tone at its own level, whatever the samples were stored as: the mean
  // of a sine's magnitude is 2/pi of its peak.
  EXPECT_NEAR(energy / static_cast<double>(c.cdFrames), kToneAmplitude * 2 / M_PI, kToneAmplitude * 0.03);
  // Everything past the last frame up to the end of the last sector is silence; 44101 frames in 76
  // sectors leave 587 padding frames.
  for (size_t i = static_cast<size_t>(c.cdFrames) * 2; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << i;
}

// The float, double and 24-bit cases repeat rates of the 16-bit ones, so conversion to 16-bit
// stereo and the rate change are checked for every sample format with the same frame counts.
INSTANTIATE_TEST_SUITE_P(
    Rates, CdConversion,
    ::testing::Values(RateCase{"cd_rate_stereo", 44100, 44100, 2, 44100},
                      RateCase{"mono_48k_uneven", 48001, 48000, 1, 44101},  // 44100.92
                      RateCase{"stereo_22050", 11025, 22050, 2, 22050},
                      RateCase{"mono_32k", 3201, 32000, 1, 4411},           // 4411.38
                      RateCase{"stereo_8k_half_up", 80, 8000, 2, 441},     // exactly 441
                      RateCase{"float_cd_rate_stereo", 44100, 44100, 2, 44100, WavSamples::Float},
                      RateCase{"float_mono_48k", 48001, 48000, 1, 44101, WavSamples::Float},
                      RateCase{"double_stereo_22050", 11025, 22050, 2, 22050, WavSamples::Double},
                      RateCase{"pcm24_cd_rate_stereo", 44100, 44100, 2, 44100, WavSamples::Pcm24},
                      RateCase{"pcm24_mono_32k", 3201, 32000, 1, 4411, WavSamples::Pcm24}),
    [](const auto& info) { return std::string(info.param.name); });

// A 44.1 kHz WAV file of exactly these interleaved samples.
bool writeSamples(const QString& path, int channels, const std::vector<short>& samples) {
  // Writes through libsndfile directly so every sample value is known; the file counts as written
  // only if all frames went out and the close succeeded.
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  const auto frames = static_cast<sf_count_t>(samples.size()) / channels;
  const bool ok = sf_writef_short(f, samples.data(), frames) == frames;
  return sf_close(f) == 0 && ok;
}

TEST(CdConversion, CdRateStereoIsCopiedSampleForSample) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ramp.wav");
  std::vector<short> in(2 * 1000);
  // A ramp from -30000 in steps of 31 up to 31969, within 16 bits; distinct values expose any
  // shift, swap or change of a sample.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<short>(i * 31 - 30000);
  ASSERT_TRUE(writeSamples(path, 2, in));

  auto s = sound::CdAudioStream::open(path);
  ASSERT_TRUE(s);
  qint64 bytes = 0;
  const std::vector<qint16> out = readAll(*s, &bytes);
  EXPECT_EQ(bytes, 2 * 2352);  // 4000 bytes of sound in two sectors
  // Only the 2000 real samples are compared; the rest of the second sector is padding.
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i]) << i;
}

TEST(CdConversion, MonoIsDoubledIntoBothChannels) {
  QTemporaryDir dir;
  const QString path = dir.filePath("mono.wav");
  std::vector<short> in(588);
  // Steps of 50 from -14000 end at 15350, so every value fits 16 bits and differs from its
  // neighbours.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<short>(i * 50 - 14000);
  ASSERT_TRUE(writeSamples(path, 1, in));
  auto s = sound::CdAudioStream::open(path);
  ASSERT_TRUE(s);
  qint64 bytes = 0;
  const std::vector<qint16> out = readAll(*s, &bytes);
  EXPECT_EQ(bytes, 2352);  // 588 frames are exactly one sector
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_EQ(out[2 * i], in[i]) << i;
    ASSERT_EQ(out[2 * i + 1], in[i]) << i;
  }
}

// A real 32 kHz MP3, so decoding and resampling both run; the expected length comes from the
// decoder's own frame count.
TEST(CdConversion, AnMp3At32kIsResampledToItsExactLength) {
  const QString path = QStringLiteral(QUARNEL_FIXTURES "/catalogues/new-cd/pop/sky.mp3");
  auto d = sound::Decoder::open(path);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->sampleRate(), 32000);
  // round(frames * 44100 / 32000), in whole numbers
  const qint64 expected = (d->lengthFrames() * 44100 * 2 + 32000) / 64000;
  auto s = sound::CdAudioStream::open(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frames(), expected);
  qint64 bytes = 0;
  const std::vector<qint16> pcm = readAll(*s, &bytes);
  EXPECT_EQ(bytes, (expected * 4 + 2351) / 2352 * 2352);
  // At least one sample is not zero, so the stream is not just silence of the right length.
  EXPECT_NE(std::count(pcm.begin(), pcm.end(), 0), static_cast<long>(pcm.size()));
}

// Every path here must fail both open and cdSectorsOf: empty, missing, a folder, an endless
// device, a Windows-style path and a text file named .wav.
TEST(CdConversion, WhatIsNotReadableSoundHasNoSize) {
  QTemporaryDir dir;
  QFile text(dir.filePath("notes.wav"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a sound file at all");
  text.close();
  for (const QString& path : {QString(), dir.filePath("missing.wav"), dir.path(), QStringLiteral("/dev/zero"),
                              QStringLiteral("C:\\music\\a.wav"), dir.filePath("notes.wav")}) {
    EXPECT_FALSE(sound::CdAudioStream::open(path)) << path.toStdString();
    EXPECT_FALSE(sound::cdSectorsOf(path).has_value()) << path.toStdString();
  }
}

// The same path is measured again after each change: one sector, ten sectors once the file is
// rewritten, and no value once it is removed.
TEST(CdConversion, TheMeasuredSizeFollowsAFileThatChanges) {
  QTemporaryDir dir;
  const QString path = dir.filePath("grows.wav");
  ASSERT_TRUE(writeWav(path, 588, 44100, 2));
  EXPECT_EQ(sound::cdSectorsOf(path), 1);
  ASSERT_TRUE(writeWav(path, 588 * 10, 44100, 2));
  EXPECT_EQ(sound::cdSectorsOf(path), 10);
  QFile::remove(path);
  EXPECT_FALSE(sound::cdSectorsOf(path).has_value());
}

struct CountCase {
  const char* name;
  qint64 frames;
  int rate;
  qint64 cdFrames;
  qint64 sectors;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CdCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(CdCounts, RoundTheFramesAndFillWholeSectors) {
  const CountCase c = GetParam();
  EXPECT_EQ(sound::cdFramesFor(c.frames, c.rate), c.cdFrames);
  EXPECT_EQ(sound::cdSectorsFor(c.cdFrames), c.sectors);
}

// three_hours_at_48k needs 64-bit arithmetic: 518400000 * 44100 is far past 32 bits, and the
// result 476280000 is exactly 810000 sectors of 588 frames.
INSTANTIATE_TEST_SUITE_P(Table, CdCounts,
                         ::testing::Values(CountCase{"nothing", 0, 44100, 0, 0},
                                           CountCase{"one_frame", 1, 44100, 1, 1},
                                           CountCase{"one_sector", 588, 44100, 588, 1},
                                           CountCase{"one_sector_and_a_frame", 589, 44100, 589, 2},
                                           CountCase{"48k_uneven", 48001, 48000, 44101, 76},
                                           CountCase{"48k_rounds_up", 100, 48000, 92, 1},   // 91.875
                                           CountCase{"a_half_goes_up", 1, 88200, 1, 1},     // 0.5
                                           CountCase{"three_hours_at_48k", 518400000, 48000, 476280000, 810000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
