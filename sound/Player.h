#pragma once
// A preview player: one sound file at a time (WAV, MP1/2/3), opened with its
// exact length, played from any position through the sound device that the
// settings record names. Positions and lengths are whole milliseconds.
//
// Stopping keeps the position. A position at or past the length ends playback
// as the end of the file does: the player then stands at the length. A file
// that cannot be decoded further while it plays ends playback the same way.
// started() and stopped() come on the thread that uses the player, stopped()
// for every end of playback: stop, the end of the file, another file opened,
// close, or a device that gave up.
#include "sound/AudioOutput.h"
#include "sound/Decoder.h"

#include <QObject>
#include <QString>
#include <memory>

namespace sound {

class Player : public QObject {
  Q_OBJECT
 public:
  enum class StartResult { Playing, NoFile, NoDevice };
  struct Peaks {
    float left = 0;   // 0..1, the loudest sample of the block being heard
    float right = 0;  // the same as left for a mono file
  };

  explicit Player(QObject* parent = nullptr);
  ~Player() override;

  // Opens a regular file at once (one scan for MPEG). When it cannot be
  // decoded, false, and the player goes on with what it had; otherwise what
  // played before stops and the new file stands stopped at 0.
  bool open(const QString& path, FileKind kind = FileKind::Any);
  // Stops and releases the file: the player is empty.
  void close();
  bool isOpen() const { return decoder_ != nullptr; }
  QString fileName() const { return fileName_; }
  qint64 length() const;    // 0 when empty
  qint64 position() const;  // 0 when empty
  // Moves the position; at or past the length playback ends there.
  void seek(qint64 ms);

  // Plays from the position, on the device of the settings record
  // (PlayerDevice, -1 the default) with its buffer (Buffers x Buffer_Size bytes).
  StartResult start();
  void stop();
  // Holds playback; resume goes on from the position, changed or not.
  void pause();
  void resume();
  bool playing() const { return state_ == State::Playing; }
  Peaks peaks() const;

 signals:
  void started();
  void stopped();

 private:
  enum class State { Stopped, Playing, Paused };
  class Source;
  qint64 currentFrame() const;
  bool startOutput();
  void dropOutput();
  void endAt(qint64 frame);
  void finished();
  qint64 toFrame(qint64 ms) const;
  qint64 toMs(qint64 frame) const;

  std::unique_ptr<Decoder> decoder_;
  std::unique_ptr<Source> source_;
  std::unique_ptr<AudioOutput> output_;
  std::shared_ptr<void> hold_;  // the device kept ready while a file is open
  QString fileName_;
  State state_ = State::Stopped;
  qint64 baseFrame_ = 0;      // where the output's count of played frames starts
  bool restartOnResume_ = false;
};

}  // namespace sound
