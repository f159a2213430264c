#pragma once
// Decodes a sound file to 16-bit signed interleaved PCM at the file's own rate
// and channel count: WAV through libsndfile, MP1/MP2/MP3 through libmpg123
// (with a full scan at open, so the length is exact). The preview players, the
// length measurement and the audio-CD writer all read sound through here.
#include <QString>
#include <memory>
#include <optional>

namespace sound {

enum class FileKind {
  Any,   // WAV when libsndfile reads it as WAV, else MPEG
  Wav,
  Mpeg,  // read as MPEG audio whatever the file's name says
};

class Decoder {
 public:
  // Opens a regular file (never a folder, FIFO, device or broken link);
  // nullptr when it is missing, unreadable or not decodable as the kind asked.
  static std::unique_ptr<Decoder> open(const QString& path, FileKind kind = FileKind::Any);
  virtual ~Decoder() = default;

  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }
  qint64 lengthFrames() const { return frames_; }
  // Whole milliseconds of the decoded length.
  qint64 lengthMs() const { return rate_ > 0 ? frames_ * 1000 / rate_ : 0; }

  // Reads at most maxFrames frames into out (maxFrames * channels() samples);
  // returns the frames read, 0 at the end, -1 on a decoding error.
  virtual qint64 read(qint16* out, qint64 maxFrames) = 0;
  // Moves to a frame (clamped to the length); false when the file refuses.
  virtual bool seek(qint64 frame) = 0;

 protected:
  int rate_ = 0;
  int channels_ = 0;
  qint64 frames_ = 0;
};

// True for a path that names a regular file that can be read.
bool isReadableRegularFile(const QString& path);

}  // namespace sound
