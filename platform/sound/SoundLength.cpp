#include "platform/sound/SoundLength.h"

#include <QFile>
#include <QFileInfo>
#include <mpg123.h>
#include <sndfile.h>
#include <mutex>

namespace sound {
namespace {

// WAV and its relatives through libsndfile's frame count. Other formats that
// libsndfile also opens (it can decode MPEG too) are left to libmpg123.
std::optional<qint64> wavLength(const QByteArray& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.constData(), SFM_READ, &info);
  if (!f) return std::nullopt;
  const int major = info.format & SF_FORMAT_TYPEMASK;
  sf_close(f);
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64) return std::nullopt;
  if (info.samplerate <= 0 || info.frames < 0) return std::nullopt;
  return static_cast<qint64>(info.frames) * 1000 / info.samplerate;
}

std::optional<qint64> mpegLength(const QByteArray& path) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return std::nullopt;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  std::optional<qint64> result;
  if (mpg123_open(mh, path.constData()) == MPG123_OK) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
        mpg123_scan(mh) == MPG123_OK) {
      const off_t samples = mpg123_length(mh);
      if (samples > 0) result = static_cast<qint64>(samples) * 1000 / rate;
    }
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return result;
}

}  // namespace

std::optional<qint64> lengthMs(const QString& path) {
  // Only regular files: a FIFO or a device would block or never end.
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || !info.isFile() || !info.isReadable()) return std::nullopt;
  const QByteArray native = QFile::encodeName(info.absoluteFilePath());
  if (auto ms = wavLength(native)) return ms;
  return mpegLength(native);
}

TimeSplit split(qint64 ms) {
  if (ms < 0) ms = 0;
  return {ms / 60000, (ms / 1000) % 60, ms % 1000};
}

}  // namespace sound
