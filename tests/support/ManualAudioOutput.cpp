/*
 * While a ManualClock lives, every output the player creates plays on the clock. advance() pulls
 * the frames each active source is due, and an output emits drained once its source runs dry.
 */
#include "ManualAudioOutput.h"

#include <vector>

ManualClock::ManualClock() {
  // Outputs are kept as QPointers, so one the player deletes reads as null in advance() instead of
  // dangling.
  sound::setOutputFactory([this](int device, int bufferBytes) -> std::unique_ptr<sound::AudioOutput> {
    lastBuffer_ = bufferBytes;
    auto out = std::make_unique<ManualAudioOutput>(*this, device, bufferBytes);
    outputs_.append(out.get());
    return out;
  });
}

ManualClock::~ManualClock() { sound::setOutputFactory(nullptr); }

void ManualClock::advance(qint64 ms) {
  const auto outputs = outputs_;  // an end of file may start or drop outputs
  for (const QPointer<ManualAudioOutput>& o : outputs)
    if (o) o->advance(ms);
}

ManualAudioOutput::ManualAudioOutput(ManualClock& clock, int device, int) : clock_(clock), device_(device) {}

bool ManualAudioOutput::start(sound::PcmSource* source, sound::PcmFormat format) {
  // The start is counted and the device recorded even when start then fails for want of a device.
  ++clock_.starts_;
  clock_.lastDevice_ = device_;
  if (clock_.noDevice_) return false;
  source_ = source;
  format_ = format;
  active_ = true;
  suspended_ = false;
  heardMs_ = 0;
  played_ = 0;
  return true;
}

void ManualAudioOutput::stop() { active_ = false; }

void ManualAudioOutput::advance(qint64 ms) {
  if (!active_ || suspended_) return;
  heardMs_ += ms;
  // Frames heard by now, rounded up so that positions read back as whole milliseconds.
  const qint64 due = (heardMs_ * format_.sampleRate + 999) / 1000;
  std::vector<qint16> buf(4096 * static_cast<size_t>(format_.channels));
  // For example, 10 ms heard at 44100 Hz makes 441 frames due; each read is capped at the
  // 4096-frame buffer.
  while (played_ < due) {
    const qint64 n = source_->readFrames(buf.data(), std::min<qint64>(4096, due - played_));
    // A source that gives no frames ends playback: the output goes inactive before drained is
    // emitted.
    if (n <= 0) {
      active_ = false;
      emit drained();
      return;
    }
    played_ += n;
  }
}
