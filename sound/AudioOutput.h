#pragma once
// Where a player's decoded sound goes. In the program it is Qt's audio output
// on the system's sound server, fed from a sound thread of its own: the source
// is read there, ahead of what is heard, and nothing of playback waits on the
// player's thread. Tests put an output with a clock of their own in its
// place, so that playing and positions can be checked without waiting.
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

// Gives the sound to play, a block at a time. An output may read it on a
// thread of its own, but never after its stop() returned.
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
  // Frames heard since the last start (what the device counts as played, not
  // what was handed to it); it stands while suspended.
  virtual qint64 playedFrames() const = 0;

 signals:
  // The source came to its end and everything it gave has been heard.
  void drained();
  // The device stopped playing on its own (unplugged, server gone).
  void failed();
};

// Makes the output of a player's next start: the device number (-1 the
// system's default output) and the buffer in bytes (0: the output's own).
// The system's output gives the sound server at least half a second, so that
// a busy machine does not break playback off; a start does not wait for it.
using OutputFactory = std::function<std::unique_ptr<AudioOutput>(int device, int bufferBytes)>;

// Tests put their own outputs in place of the system's; an empty factory
// gives the system's again.
void setOutputFactory(OutputFactory factory);
std::unique_ptr<AudioOutput> makeOutput(int device, int bufferBytes);
// Keeps the system's output on a device (-1 the default) ready while the
// returned hold lives: the sound server's device list and the sound thread,
// and a silent stream held still on the device, so that the server plays in
// short blocks. A start is then heard at once, and what the sink counts as
// played is what is heard. Null when a test's factory makes the outputs.
std::shared_ptr<void> holdOutput(int device);

}  // namespace sound
