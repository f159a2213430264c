#include "editor/BpmCounter.h"

#include <QElapsedTimer>
#include <memory>

BpmCounter::BpmCounter() {
  auto t = std::make_shared<QElapsedTimer>();
  t->start();
  clock_ = [t] { return t->elapsed(); };
}

qint64 BpmCounter::elapsedMs() const {
  if (!running_) return 0;
  return (clock_() - startedAt_) / 10 * 10;
}

std::optional<float> BpmCounter::tap() {
  // A series that outran the cut-off is dropped; this tap begins a new one.
  if (running_ && elapsedMs() > kCutOffMs) reset();
  if (!running_) {
    running_ = true;
    startedAt_ = clock_();
    taps_ = 0;
  }
  ++taps_;
  const qint64 elapsed = elapsedMs();
  if (taps_ <= 5 || elapsed <= 0) return std::nullopt;
  // Five beat intervals over the elapsed time, scaled to a minute.
  lastBpm_ = static_cast<float>(300.0 / (static_cast<double>(elapsed) / 1000.0));
  reset();
  return lastBpm_;
}

void BpmCounter::reset() {
  running_ = false;
  taps_ = 0;
}
