/*
 * Writes WAV files of a 440 Hz tone through libsndfile in the chosen sample format. writeWav maps
 * the format with subFormat, then fills and writes interleaved blocks of up to 4096 frames until
 * the count is reached; writeWavMs turns a length in milliseconds into frames for a mono 44100 Hz
 * file.
 */
#include "WavFile.h"

#include <QFile>
#include <cmath>
#include <sndfile.h>
#include <vector>

namespace {

int subFormat(WavSamples s) {
  switch (s) {
    case WavSamples::Pcm24: return SF_FORMAT_PCM_24;
    case WavSamples::Float: return SF_FORMAT_FLOAT;
    case WavSamples::Double: return SF_FORMAT_DOUBLE;
    case WavSamples::Pcm16: break;
  }
  // Pcm16, and any value not listed above, gives 16-bit PCM.
  return SF_FORMAT_PCM_16;
}

}  // namespace

bool writeWav(const QString& path, long frames, int sampleRate, int channels, WavSamples samples) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | subFormat(samples);
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  // 16-bit samples are written as they are; the others as fractions of full
  // scale, which libsndfile stores unchanged (float) or scaled to 24 bits.
  std::vector<short> shorts(static_cast<size_t>(4096) * channels);
  std::vector<double> doubles(static_cast<size_t>(4096) * channels);
  long written = 0;
  while (written < frames) {
    const long n = std::min<long>(4096, frames - written);
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) {
        // The phase comes from the frame's index in the whole file, so the tone runs on unbroken
        // across blocks; every channel gets the same sample.
        const double tone = kToneAmplitude * std::sin(2 * M_PI * 440.0 * (written + i) / sampleRate);
        shorts[static_cast<size_t>(i * channels + c)] = static_cast<short>(tone);
        // The peak of 1000 becomes 1000 / 32768, about 0.0305 of full scale.
        doubles[static_cast<size_t>(i * channels + c)] = tone / 32768.0;
      }
    const sf_count_t done = samples == WavSamples::Pcm16 ? sf_writef_short(f, shorts.data(), n)
                                                          : sf_writef_double(f, doubles.data(), n);
    // A short write closes the file and reports failure.
    if (done != n) {
      sf_close(f);
      return false;
    }
    written += n;
  }
  return sf_close(f) == 0;
}

bool writeWavMs(const QString& path, long milliseconds) {
  // Integer arithmetic truncates: 1500 ms gives 66150 frames, and 1 ms gives 44.
  return writeWav(path, milliseconds * 44100 / 1000, 44100, 1);
}
