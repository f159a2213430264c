#include "sound/Decoder.h"

#include "core/NativeName.h"

#include <QFileInfo>
#include <mpg123.h>
#include <sndfile.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sound {
namespace {

// WAV and its relatives. Other formats that libsndfile also opens (it can
// decode MPEG too) are left to libmpg123.
class WavDecoder : public Decoder {
 public:
  static std::unique_ptr<Decoder> open(const QByteArray& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.constData(), SFM_READ, &info);
    if (!f) return nullptr;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64) ||
        info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
      sf_close(f);
      return nullptr;
    }
    std::unique_ptr<WavDecoder> d(new WavDecoder(f));
    d->rate_ = info.samplerate;
    d->channels_ = info.channels;
    d->frames_ = info.frames;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    d->floating_ = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
    return d;
  }
  ~WavDecoder() override { sf_close(f_); }

  qint64 read(qint16* out, qint64 maxFrames) override {
    if (maxFrames <= 0) return 0;
    const sf_count_t n = floating_ ? readFloating(out, maxFrames) : sf_readf_short(f_, out, maxFrames);
    if (n == 0 && sf_error(f_) != SF_ERR_NO_ERROR) return -1;
    return n;
  }
  bool seek(qint64 frame) override {
    return sf_seek(f_, std::clamp<qint64>(frame, 0, frames_), SEEK_SET) >= 0;
  }

 private:
  explicit WavDecoder(SNDFILE* f) : f_(f) {}

  // Floating-point samples run from -1.0 to 1.0 at full scale. libsndfile
  // hands them to sf_readf_short unscaled (all but silence rounds to 0), and
  // its own scaling for that read stretches the file's peak to full scale;
  // here they keep their level: times 32768, rounded, held to 16 bits (a
  // sample beyond full scale is clipped, a NaN is silence).
  sf_count_t readFloating(qint16* out, qint64 maxFrames) {
    const qint64 chunk = std::max<qint64>(1, kFloatChunk / channels_);
    sf_count_t done = 0;
    while (done < maxFrames) {
      const qint64 want = std::min(chunk, maxFrames - done);
      floats_.resize(static_cast<size_t>(want * channels_));
      const sf_count_t got = sf_readf_float(f_, floats_.data(), want);
      if (got <= 0) break;
      qint16* to = out + done * channels_;
      for (qint64 i = 0; i < got * channels_; ++i) {
        const float v = floats_[static_cast<size_t>(i)] * 32768.0f;
        to[i] = std::isnan(v) ? 0 : static_cast<qint16>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
      }
      done += got;
      if (got < want) break;
    }
    return done;
  }

  static constexpr qint64 kFloatChunk = 8192;  // samples converted at a time
  SNDFILE* f_;
  bool floating_ = false;
  std::vector<float> floats_;
};

// libmpg123 reads each frame's header and body in two small reads: a scan of
// a long file would cost tens of thousands of system calls. This reader serves
// them from a block read ahead.
class ReadAhead {
 public:
  ~ReadAhead() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open(const QByteArray& path) {
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    size_ = st.st_size;
    // No larger than the file: a short file needs no quarter-megabyte block.
    block_.resize(static_cast<size_t>(std::clamp<off_t>(size_, 1, kBlock)));
    return true;
  }

  static mpg123_ssize_t read(void* handle, void* out, size_t n) { return static_cast<ReadAhead*>(handle)->read(out, n); }
  static off_t seek(void* handle, off_t offset, int whence) {
    return static_cast<ReadAhead*>(handle)->seek(offset, whence);
  }

 private:
  static constexpr size_t kBlock = 256 * 1024;

  mpg123_ssize_t read(void* out, size_t n) {
    char* to = static_cast<char*>(out);
    size_t done = 0;
    while (done < n) {
      if (pos_ >= blockStart_ && pos_ < blockStart_ + static_cast<off_t>(blockLen_)) {
        const size_t from = static_cast<size_t>(pos_ - blockStart_);
        const size_t take = std::min(n - done, blockLen_ - from);
        std::copy_n(block_.data() + from, take, to + done);
        done += take;
        pos_ += static_cast<off_t>(take);
        continue;
      }
      const ssize_t got = readAt(block_.data(), block_.size(), pos_);
      if (got < 0) return done > 0 ? static_cast<mpg123_ssize_t>(done) : -1;
      if (got == 0) break;
      blockStart_ = pos_;
      blockLen_ = static_cast<size_t>(got);
    }
    return static_cast<mpg123_ssize_t>(done);
  }

  off_t seek(off_t offset, int whence) {
    off_t to = offset;
    if (whence == SEEK_CUR) to += pos_;
    else if (whence == SEEK_END) to += size_;
    else if (whence != SEEK_SET) to = -1;
    if (to < 0) {
      errno = EINVAL;
      return -1;
    }
    pos_ = to;
    return pos_;
  }

  ssize_t readAt(char* into, size_t n, off_t at) const {
    for (;;) {
      const ssize_t r = ::pread(fd_, into, n, at);
      if (r >= 0 || errno != EINTR) return r;
    }
  }

  int fd_ = -1;
  off_t size_ = 0;
  off_t pos_ = 0;
  off_t blockStart_ = 0;
  size_t blockLen_ = 0;
  std::vector<char> block_;
};

class MpegDecoder : public Decoder {
 public:
  static std::unique_ptr<Decoder> open(const QByteArray& path) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return nullptr;
    std::unique_ptr<MpegDecoder> d(new MpegDecoder(mh));
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate the file may have, always as 16-bit signed samples.
    mpg123_format_none(mh);
    for (const long* r = rates(); *r; ++r)
      mpg123_format(mh, *r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    auto reader = std::make_unique<ReadAhead>();
    if (!reader->open(path)) return nullptr;
    if (mpg123_replace_reader_handle(mh, &ReadAhead::read, &ReadAhead::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, reader.get()) != MPG123_OK)
      return nullptr;
    d->reader_ = std::move(reader);
    d->opened_ = true;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
      return nullptr;
    // The format stays fixed from here on, even where a later frame differs.
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16);
    if (mpg123_scan(mh) != MPG123_OK) return nullptr;
    const off_t samples = mpg123_length(mh);
    if (samples <= 0) return nullptr;
    d->rate_ = static_cast<int>(rate);
    d->channels_ = channels;
    d->frames_ = samples;
    return d;
  }
  ~MpegDecoder() override {
    if (opened_) mpg123_close(mh_);
    mpg123_delete(mh_);
  }

  qint64 read(qint16* out, qint64 maxFrames) override {
    if (maxFrames <= 0) return 0;
    const size_t want = static_cast<size_t>(maxFrames) * channels_ * sizeof(qint16);
    size_t done = 0;
    int rc = MPG123_OK;
    while (done < want) {
      size_t got = 0;
      rc = mpg123_read(mh_, reinterpret_cast<unsigned char*>(out) + done, want - done, &got);
      done += got;
      if (rc == MPG123_NEW_FORMAT) continue;
      if (rc != MPG123_OK) break;
      if (got == 0) break;
    }
    if (done == 0 && rc != MPG123_OK && rc != MPG123_DONE) return -1;
    return static_cast<qint64>(done / (channels_ * sizeof(qint16)));
  }
  bool seek(qint64 frame) override {
    return mpg123_seek(mh_, static_cast<off_t>(std::clamp<qint64>(frame, 0, frames_)), SEEK_SET) >= 0;
  }

 private:
  explicit MpegDecoder(mpg123_handle* mh) : mh_(mh) {}
  static const long* rates() {
    static const long r[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 0};
    return r;
  }
  std::unique_ptr<ReadAhead> reader_;  // goes after the destructor has closed the handle reading through it
  mpg123_handle* mh_;
  bool opened_ = false;
};

}  // namespace

bool isReadableRegularFile(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray native = fileutil::nativeName(path);
  struct stat st {};
  return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), R_OK) == 0;
}

std::unique_ptr<Decoder> Decoder::open(const QString& path, FileKind kind) {
  // Only regular files: a FIFO or a device would block or never end.
  if (!isReadableRegularFile(path)) return nullptr;
  const QByteArray native = fileutil::nativeName(QFileInfo(path).absoluteFilePath());
  if (kind != FileKind::Mpeg) {
    if (auto d = WavDecoder::open(native)) return d;
    if (kind == FileKind::Wav) return nullptr;
  }
  return MpegDecoder::open(native);
}

}  // namespace sound
