#pragma once
// Where a player's decoded sound goes. In the program it is Qt's audio output
// on the system's sound server; tests put an output with a clock of their own
// in its place, so that playing and positions can be checked without waiting.
#include <QObject>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace sound {

// 16-bit signed interleaved PCM of a fixed rate and channel count.
struct PcmFormat {
  int sampleRate = 0;
  int channels = 0;
};

// Gives the sound to play, a block at a time.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  // Fills at most maxFrames frames; returns the frames given, 0 at the end.
  virtual qint64 readFrames(qint16* out, qint64 maxFrames) = 0;
};

class AudioOutput : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~AudioOutput() override = default;

  // Starts playing what the source gives, from its current place; false when
  // no sound device can play (none there, or it refuses the format).
  virtual bool start(PcmSource* source, PcmFormat format) = 0;
  // Ends playing at once; what is buffered is dropped. Reports nothing.
  virtual void stop() = 0;
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Frames heard since the last start.
  virtual qint64 playedFrames() const = 0;

 signals:
  // The source came to its end and everything it gave has been heard.
  void drained();
  // The device stopped playing on its own (unplugged, server gone).
  void failed();
};

// Makes the output of a player's next start: the device number (-1 the
// system's default output) and the buffer in bytes (0: the output's own).
using OutputFactory = std::function<std::unique_ptr<AudioOutput>(int device, int bufferBytes)>;

// Tests put their own outputs in place of the system's; an empty factory
// gives the system's again.
void setOutputFactory(OutputFactory factory);
std::unique_ptr<AudioOutput> makeOutput(int device, int bufferBytes);

}  // namespace sound
