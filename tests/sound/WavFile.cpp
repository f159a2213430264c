/*
 * Writes test WAV files with libsndfile as 16-bit PCM. The sound is a 440 Hz sine of amplitude
 * 1000, the same in every channel, written in chunks of up to 4096 frames.
 */
#include "WavFile.h"

#include <QFile>
#include <cmath>
#include <sndfile.h>
#include <vector>

bool writeWav(const QString& path, long frames, int sampleRate, int channels) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> buf(static_cast<size_t>(4096) * channels);
  long written = 0;
  while (written < frames) {
    const long n = std::min<long>(4096, frames - written);
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buf[static_cast<size_t>(i * channels + c)] =
            static_cast<short>(1000 * std::sin(2 * M_PI * 440.0 * (written + i) / sampleRate));
    // A short write closes the file and reports failure.
    if (sf_writef_short(f, buf.data(), n) != n) {
      sf_close(f);
      return false;
    }
    written += n;
  }
  return sf_close(f) == 0;
}

bool writeWavMs(const QString& path, long milliseconds) {
  // The frame count is truncated: 1500 ms gives 1500 × 44100 / 1000 = 66150 mono frames.
  return writeWav(path, milliseconds * 44100 / 1000, 44100, 1);
}
