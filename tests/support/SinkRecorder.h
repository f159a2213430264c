#pragma once
// What a sound server's sink really played, for tests and benchmarks of the
// players: a PulseAudio null sink of their own (so that nothing else playing
// on the machine mixes in), and a recording of its monitor (quarnel-sinkrec,
// tests/support/SinkRecorderTool.cpp), in which every frame has the moment
// the sink played it.
//
// The sound to play is a numbered WAV: every frame carries its own number
// (left 1 + n % 16384, right 1 + n / 16384), so each recorded frame tells which
// frame of the file was heard, and silence (0) is nothing played. The null
// sink runs at the file's format (44.1 kHz, stereo, 16 bit), so nothing is
// converted on the way.
#include <QString>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sinkrec {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;

// Writes a numbered WAV of `frames` frames; false when it cannot be written.
bool writeNumberedWav(const QString& path, long frames);
// The number of the file frame that a recorded frame carries; -1 for silence
// or for anything that is not one of the file's frames.
long frameNumber(int16_t left, int16_t right);
constexpr long framesOfMs(qint64 ms) { return static_cast<long>(ms * kRate / 1000); }
constexpr double msOfFrames(long frames) { return frames * 1000.0 / kRate; }

// Whether the sink may take back what it rendered ahead, when a stream
// starts, pauses or goes. Never: the monitor holds exactly what was played,
// in order. AsTheServerDoes: as the sound server loads a sink (scripts/test.sh's,
// a sound card's); a new stream's first block takes the place of what was
// rendered ahead only as far as its block length then allows, and the monitor
// may also hold a little of what a pause or a stop took back.
enum class Rewinds { Never, AsTheServerDoes };

class NullSink {
 public:
  // Loads a null sink named after this process; ok() is false when there is
  // no sound server to load it into.
  explicit NullSink(Rewinds rewinds = Rewinds::Never);
  ~NullSink();
  NullSink(const NullSink&) = delete;
  NullSink& operator=(const NullSink&) = delete;
  bool ok() const { return module_ >= 0; }
  QString name() const { return name_; }
  // Its number among Qt's sound outputs (what the settings' device number
  // counts), once Qt lists it: -1 when it did not within the wait.
  int deviceNumber(int waitMs = 5000) const;

 private:
  QString name_;
  int module_ = -1;
};

class Recorder {
 public:
  // Starts recording the sink's monitor; ok() once the first sound came in.
  explicit Recorder(const QString& sink);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  bool ok() const { return ok_; }

  // Frames recorded so far.
  long size() const;
  // The file frame heard at recorded frame i (-1: silence).
  long heard(long i) const;
  // The same for the recorded frames [from, to) (as far as recorded).
  std::vector<long> heard(long from, long to) const;
  // The recorded frame played at time t (the first one at or after it).
  long indexAt(Clock::time_point t) const;
  // When recorded frame i was played.
  Clock::time_point timeOf(long i) const;
  // The first recorded frame from `from` on whose file frame lies in
  // [low, high]; nullopt when none came in up to now.
  std::optional<long> find(long from, long low, long high) const;
  // Waits (handling the application's events, as a user's window goes on
  // running) until find() has an answer or `ms` have passed.
  std::optional<long> waitFor(long from, long low, long high, int ms) const;

 private:
  void readLoop();

  Clock::time_point timeOfLocked(long i) const;

  int pid_ = -1;
  int fd_ = -1;
  bool ok_ = false;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<int16_t> samples_;  // interleaved left, right
  // The blocks the sink rendered, as they came in: the recorded frames up to
  // the block's end, and when its last piece came in.
  struct Block {
    long end;
    Clock::time_point at;
  };
  std::vector<Block> blocks_;
  Clock::time_point lastPiece_{};
};

}  // namespace sinkrec
