#pragma once
// The preview players of the catalogue window (playOK, playDupe): what the
// window needs of a player, in front of the program's sound player. Positions
// are milliseconds from the start of the file.
#include <QString>
#include <functional>
#include <memory>

class QObject;

class PreviewPlayer {
 public:
  virtual ~PreviewPlayer() = default;

  // The settings record's player values, as read.
  virtual void configure(qint16 callbackMode, qint16 bufferCount, qint32 bufferSize, qint16 device) = 0;
  // Loads a file without playing it; false when it cannot be decoded.
  virtual bool open(const QString& path) = 0;
  virtual bool isOpen() const = 0;
  // Stops and lets go of the file: play then plays nothing.
  virtual void close() = 0;
  // Plays from the position; with no sound device it says so and plays nothing.
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual bool isPlaying() const = 0;
  virtual qint64 position() const = 0;
  virtual void setPosition(qint64 ms) = 0;
  virtual qint64 length() const = 0;
};

// The players the window makes (the program's sound player, on the device and
// buffers of the settings record); tests put their own in place.
using PreviewPlayerFactory = std::function<std::unique_ptr<PreviewPlayer>(QObject* owner)>;
std::unique_ptr<PreviewPlayer> createPreviewPlayer(QObject* owner);
void setPreviewPlayerFactory(PreviewPlayerFactory f);  // an empty one restores the program's own
