#pragma once
// The tap counter of the BPM display: the user taps on the beat, and the
// sixth tap of a series gives the tempo from the five intervals between the
// first and the sixth tap. Time is measured on a monotonic clock in whole
// 10 ms steps. The first tap of a series starts the clock at 0; a result,
// a reset and the cut-off (more than 60 s since the first tap) stop it and
// clear the elapsed time and the count, so every series has its own six taps.
#include <QtGlobal>
#include <functional>
#include <optional>

class BpmCounter {
 public:
  using Clock = std::function<qint64()>;  // monotonic milliseconds

  BpmCounter();
  // Tests count time themselves.
  void setClock(Clock clock) { clock_ = std::move(clock); }

  // One tap; the tempo when it completes a series.
  std::optional<float> tap();
  void reset();

  bool running() const { return running_; }
  int taps() const { return taps_; }
  // Elapsed time of the series, in whole 10 ms; 0 when the clock is stopped.
  qint64 elapsedMs() const;
  float lastBpm() const { return lastBpm_; }

  static constexpr qint64 kCutOffMs = 60000;

 private:
  Clock clock_;
  bool running_ = false;
  qint64 startedAt_ = 0;
  int taps_ = 0;
  float lastBpm_ = 0;
};
