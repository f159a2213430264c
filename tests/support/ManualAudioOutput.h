#pragma once
// A sound device on the test's own clock: while it lives, every player started
// plays into it, and advance() lets each playing one hear that much more of its
// file. Positions and ends of files then follow the test, not the wall clock.
#include "sound/AudioOutput.h"

#include <QPointer>
#include <QVector>

class ManualAudioOutput;

class ManualClock {
 public:
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  // Every playing output hears `ms` more milliseconds (a suspended one waits).
  void advance(qint64 ms);
  // Starts fail from now on, as on a machine without a sound card.
  void setNoDevice(bool none) { noDevice_ = none; }
  bool noDevice() const { return noDevice_; }
  // How often an output was started, and the device it was asked for last.
  int starts() const { return starts_; }
  int lastDevice() const { return lastDevice_; }
  int lastBufferBytes() const { return lastBuffer_; }

 private:
  friend class ManualAudioOutput;
  QVector<QPointer<ManualAudioOutput>> outputs_;
  bool noDevice_ = false;
  int starts_ = 0;
  int lastDevice_ = 0;
  int lastBuffer_ = 0;
};

class ManualAudioOutput : public sound::AudioOutput {
  Q_OBJECT
 public:
  ManualAudioOutput(ManualClock& clock, int device, int bufferBytes);
  bool start(sound::PcmSource* source, sound::PcmFormat format) override;
  void stop() override;
  void suspend() override { suspended_ = true; }
  void resume() override { suspended_ = false; }
  qint64 playedFrames() const override { return played_; }
  void advance(qint64 ms);

 private:
  ManualClock& clock_;
  int device_;
  sound::PcmSource* source_ = nullptr;
  sound::PcmFormat format_;
  bool active_ = false;
  bool suspended_ = false;
  qint64 heardMs_ = 0;
  qint64 played_ = 0;
};
