#pragma once
// A sound file as CD audio: 44.1 kHz 16-bit stereo little-endian PCM, padded
// with silence to whole 2352-byte sectors. Built on the program's decoder:
// mono is doubled, other rates go through libsamplerate to exactly
// round(frames * 44100 / rate) frames, so that the size known before a write
// is the size written.
#include <QString>
#include <memory>
#include <optional>

namespace sound {

class Decoder;

constexpr int kCdRate = 44100;
constexpr int kCdFrameBytes = 4;       // two 16-bit channels
constexpr int kCdSectorBytes = 2352;   // one audio sector: 588 frames

// Frames at 44.1 kHz for `frames` frames at `rate` Hz, rounded to the nearest (halves up).
qint64 cdFramesFor(qint64 frames, int rate);
// Whole sectors that hold `cdFrames` frames.
qint64 cdSectorsFor(qint64 cdFrames);

class CdAudioStream {
 public:
  // nullptr when the file is not a readable regular file the decoder can open.
  static std::unique_ptr<CdAudioStream> open(const QString& path);
  ~CdAudioStream();
  CdAudioStream(const CdAudioStream&) = delete;
  CdAudioStream& operator=(const CdAudioStream&) = delete;

  qint64 frames() const { return frames_; }  // frames of sound, before the padding
  qint64 sectors() const { return cdSectorsFor(frames_); }
  qint64 bytes() const { return sectors() * kCdSectorBytes; }

  // Gives the next at most maxBytes bytes of the track (sound, then silence up
  // to the sector end); 0 at the end, -1 when the file fails to decode.
  qint64 read(char* out, qint64 maxBytes);

 private:
  class Converter;
  CdAudioStream() = default;
  // Fills `frames` frames of 44.1 kHz stereo sound; false on a decoding error.
  bool fillSound(qint16* out, qint64 frames);

  std::unique_ptr<Decoder> decoder_;
  std::unique_ptr<Converter> converter_;
  qint64 frames_ = 0;
  qint64 position_ = 0;  // bytes given so far
};

// The sectors of a file as CD audio, exact; cached per path, size and
// modification time, so asking again for an unchanged file costs a stat.
// Nothing when the file cannot be read as sound. Safe from any thread.
std::optional<qint64> cdSectorsOf(const QString& path);

}  // namespace sound
