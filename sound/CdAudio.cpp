/*
 * Turns a decoded sound file into a CD audio track and measures how many sectors that track takes.
 * CdAudioStream::open opens a Decoder, works out the 44.1 kHz frame count before any sound is
 * read, and builds a Converter over that decoder. read then hands out whole frames through
 * fillSound, which pulls from the Converter and fills any shortfall with silence, and after the
 * sound it gives zero bytes up to the sector end. cdSectorsOf works out the same count without
 * building a stream and caches it under a mutex.
 */
#include "sound/CdAudio.h"

#include "sound/Decoder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSysInfo>
#include <QtEndian>
#include <samplerate.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace sound {

qint64 cdFramesFor(qint64 frames, int rate) {
  if (frames <= 0 || rate <= 0) return 0;
  // Example: 1 frame at 32000 Hz gives (88200 + 32000) / 64000 = 1, which matches round(1.378).
  // Non-positive input gives 0.
  if (rate == kCdRate) return frames;
  // round(frames * 44100 / rate) in integers: (2 * frames * 44100 + rate) / (2 * rate).
  return (2 * frames * kCdRate + rate) / (2 * static_cast<qint64>(rate));
}

// Negative counts clamp to 0, and the division rounds up. Example: 589 frames make 2356 bytes,
// which need 2 sectors.
qint64 cdSectorsFor(qint64 cdFrames) {
  const qint64 bytes = std::max<qint64>(0, cdFrames) * kCdFrameBytes;
  return (bytes + kCdSectorBytes - 1) / kCdSectorBytes;
}

// Turns the decoder's frames (any rate, any channel count) into 44.1 kHz
// stereo frames. At 44.1 kHz it only spreads or picks channels; at other
// rates libsamplerate converts one or two channels, and mono is doubled last.
class CdAudioStream::Converter {
 public:
  // With more than two input channels only the first two are kept. At 44.1 kHz no resampler is
  // made, src_ stays null, and produce uses direct().
  explicit Converter(Decoder& d)
      : d_(d), inChannels_(d.channels()), channels_(std::min(2, d.channels())) {
    raw_.resize(static_cast<size_t>(kChunk) * inChannels_);
    if (d.sampleRate() == kCdRate) return;
    int err = 0;
    src_ = src_new(SRC_SINC_MEDIUM_QUALITY, channels_, &err);
    ratio_ = static_cast<double>(kCdRate) / d.sampleRate();
    in_.resize(static_cast<size_t>(kChunk) * channels_);
    out_.resize(static_cast<size_t>(kChunk) * channels_);
    shorts_.resize(static_cast<size_t>(kChunk) * channels_);
  }
  ~Converter() {
    if (src_) src_delete(src_);
  }
  // False only when libsamplerate failed to create its state.
  bool ok() const { return d_.sampleRate() == kCdRate || src_ != nullptr; }

  // Fills at most n frames into out (stereo); fewer only at the end of the
  // sound; -1 on a decoding error.
  qint64 produce(qint16* out, qint64 n) { return src_ ? resampled(out, n) : direct(out, n); }

 private:
  static constexpr qint64 kChunk = 8192;

  // Stereo input decodes straight into the caller's buffer. Other channel counts pass through raw_
  // one chunk at a time: mono is copied to both sides, and extra channels are dropped.
  qint64 direct(qint16* out, qint64 n) {
    if (inChannels_ == 2) {
      qint64 done = 0;
      while (done < n) {
        const qint64 got = d_.read(out + done * 2, n - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
      }
      return done;
    }
    qint64 done = 0;
    while (done < n) {
      const qint64 got = d_.read(raw_.data(), std::min(kChunk, n - done));
      if (got < 0) return -1;
      if (got == 0) break;
      for (qint64 i = 0; i < got; ++i) {
        const qint16* f = raw_.data() + i * inChannels_;
        out[(done + i) * 2] = f[0];
        out[(done + i) * 2 + 1] = inChannels_ == 1 ? f[0] : f[1];
      }
      done += got;
    }
    return done;
  }

  // Reads the next chunk of decoded frames into in_ as float, one or two channels.
  bool refill() {
    // Only the first channels_ channels of each frame reach in_.
    const qint64 got = d_.read(raw_.data(), kChunk);
    if (got < 0) return false;
    if (got == 0) {
      endOfInput_ = true;
      return true;
    }
    for (qint64 i = 0; i < got; ++i)
      for (int c = 0; c < channels_; ++c) shorts_[static_cast<size_t>(i * channels_ + c)] = raw_[i * inChannels_ + c];
    src_short_to_float_array(shorts_.data(), in_.data(), static_cast<int>(got * channels_));
    inFrames_ = got;
    inPos_ = 0;
    return true;
  }

  // refill runs once in_ is used up. end_of_input makes libsamplerate flush its tail. drained_ is
  // set when a call yields nothing after the input has ended and been consumed, so later calls
  // return 0 without processing.
  qint64 resampled(qint16* out, qint64 n) {
    qint64 done = 0;
    while (done < n && !drained_) {
      if (inPos_ >= inFrames_ && !endOfInput_ && !refill()) return -1;
      SRC_DATA data{};
      data.data_in = in_.data() + inPos_ * channels_;
      data.input_frames = static_cast<long>(inFrames_ - inPos_);
      data.data_out = out_.data();
      data.output_frames = static_cast<long>(std::min<qint64>(kChunk, n - done));
      data.end_of_input = endOfInput_ ? 1 : 0;
      data.src_ratio = ratio_;
      if (src_process(src_, &data) != 0) return -1;
      inPos_ += data.input_frames_used;
      const long gen = data.output_frames_gen;
      if (gen == 0 && endOfInput_ && inPos_ >= inFrames_) drained_ = true;
      src_float_to_short_array(out_.data(), shorts_.data(), static_cast<int>(gen * channels_));
      for (long i = 0; i < gen; ++i) {
        out[(done + i) * 2] = shorts_[static_cast<size_t>(i * channels_)];
        // For mono, channels_ - 1 is 0, so the same sample goes to both sides.
        out[(done + i) * 2 + 1] = shorts_[static_cast<size_t>(i * channels_ + channels_ - 1)];
      }
      done += gen;
    }
    return done;
  }

  Decoder& d_;
  const int inChannels_;
  const int channels_;  // what the converter works in: 1 or 2
  std::vector<qint16> raw_;
  SRC_STATE* src_ = nullptr;
  double ratio_ = 1.0;
  std::vector<float> in_;
  std::vector<float> out_;
  std::vector<short> shorts_;
  qint64 inFrames_ = 0;
  // Frames of in_ that libsamplerate has already consumed.
  qint64 inPos_ = 0;
  bool endOfInput_ = false;
  bool drained_ = false;
};

CdAudioStream::~CdAudioStream() = default;

std::unique_ptr<CdAudioStream> CdAudioStream::open(const QString& path) {
  auto d = Decoder::open(path);
  if (!d) return nullptr;
  std::unique_ptr<CdAudioStream> s(new CdAudioStream);
  s->frames_ = cdFramesFor(d->lengthFrames(), d->sampleRate());
  // The Converter holds a reference to the decoder object. The stream then takes ownership of that
  // decoder, and converter_ is destroyed before decoder_ because it is declared after it.
  s->converter_ = std::make_unique<Converter>(*d);
  if (!s->converter_->ok()) return nullptr;
  s->decoder_ = std::move(d);
  return s;
}

bool CdAudioStream::fillSound(qint16* out, qint64 frames) {
  const qint64 got = converter_->produce(out, frames);
  if (got < 0) return false;
  // A file that ends before its measured length is made up with silence, so
  // that the track has exactly the size announced for it.
  if (got < frames) std::memset(out + got * 2, 0, static_cast<size_t>((frames - got) * kCdFrameBytes));
  // On big-endian hosts the samples are swapped in place, so the bytes given are always
  // little-endian.
  if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
    for (qint64 i = 0; i < frames * 2; ++i) out[i] = qToLittleEndian(out[i]);
  return true;
}

qint64 CdAudioStream::read(char* out, qint64 maxBytes) {
  const qint64 total = bytes();
  const qint64 soundBytes = frames_ * kCdFrameBytes;
  qint64 given = 0;
  // position_ carries over between calls: sound bytes come first, then zeros up to bytes().
  // Example: 589 frames give 2356 sound bytes followed by 2348 bytes of padding, 4704 in all.
  while (given < maxBytes && position_ < total) {
    if (position_ < soundBytes) {
      // Whole frames only: callers read whole sectors or large blocks.
      const qint64 frames = std::min(maxBytes - given, soundBytes - position_) / kCdFrameBytes;
      // A remaining request smaller than one frame ends the loop and returns what was given so
      // far.
      if (frames == 0) break;
      char* at = out + given;
      // fillSound writes qint16 values, so a misaligned destination is filled through a temporary
      // buffer instead.
      if (reinterpret_cast<quintptr>(at) % alignof(qint16) == 0) {
        if (!fillSound(reinterpret_cast<qint16*>(at), frames)) return -1;
      } else {
        std::vector<qint16> tmp(static_cast<size_t>(frames) * 2);
        if (!fillSound(tmp.data(), frames)) return -1;
        std::memcpy(at, tmp.data(), static_cast<size_t>(frames) * kCdFrameBytes);
      }
      given += frames * kCdFrameBytes;
      position_ += frames * kCdFrameBytes;
    } else {
      const qint64 pad = std::min(maxBytes - given, total - position_);
      std::memset(out + given, 0, static_cast<size_t>(pad));
      given += pad;
      position_ += pad;
    }
  }
  return given;
}

namespace {

// An empty sectors value is cached too, so a file that cannot be decoded is not decoded again
// while it stays unchanged.
struct Measured {
  qint64 size = -1;
  qint64 modified = 0;
  std::optional<qint64> sectors;
};

QMutex& cacheLock() {
  static QMutex m;
  return m;
}

QHash<QString, Measured>& cache() {
  static QHash<QString, Measured> c;
  return c;
}

}  // namespace

std::optional<qint64> cdSectorsOf(const QString& path) {
  if (!isReadableRegularFile(path)) return std::nullopt;
  const QString key = QFileInfo(path).absoluteFilePath();
  struct stat st {};
  if (::stat(QFile::encodeName(key).constData(), &st) != 0) return std::nullopt;
  const qint64 size = st.st_size;
  // The modification time in nanoseconds, so that an edit within the same second still misses the
  // cache.
  const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  {
    QMutexLocker lock(&cacheLock());
    auto it = cache().constFind(key);
    // A cache hit needs both the size and the modification time to match.
    if (it != cache().constEnd() && it->size == size && it->modified == modified) return it->sectors;
  }
  // Decoding runs outside the lock so that a long scan does not block other callers. Two threads
  // may measure the same file at once, and the later insert wins.
  Measured m{size, modified, std::nullopt};
  if (auto d = Decoder::open(path)) m.sectors = cdSectorsFor(cdFramesFor(d->lengthFrames(), d->sampleRate()));
  QMutexLocker lock(&cacheLock());
  cache().insert(key, m);
  return m.sectors;
}

}  // namespace sound
