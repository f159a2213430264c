#include "SinkRecorder.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sinkrec {
namespace {

constexpr int kChannels = 2;
constexpr long kLowSpan = 16384;
// Pieces that came in closer together than this are one block of the sink.
constexpr auto kSameBlock = std::chrono::milliseconds(2);
// How far on the blocks after a frame tell its time: longer than the longest
// block a null sink renders (two seconds, when no stream asks for less).
constexpr long kWindow = 3 * kRate;

Clock::duration framesTime(long frames) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / kRate));
}

QString pactl(const QStringList& args, bool* ok) {
  QProcess p;
  p.start(QStringLiteral("pactl"), args);
  *ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

bool writeNumberedWav(const QString& path, long frames) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = kChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> buf(static_cast<size_t>(4096) * kChannels);
  for (long done = 0; done < frames;) {
    const long n = std::min<long>(4096, frames - done);
    for (long i = 0; i < n; ++i) {
      buf[static_cast<size_t>(2 * i)] = static_cast<short>(1 + (done + i) % kLowSpan);
      buf[static_cast<size_t>(2 * i + 1)] = static_cast<short>(1 + (done + i) / kLowSpan);
    }
    if (sf_writef_short(f, buf.data(), n) != n) {
      sf_close(f);
      return false;
    }
    done += n;
  }
  return sf_close(f) == 0;
}

long frameNumber(int16_t left, int16_t right) {
  if (left < 1 || left > kLowSpan || right < 1) return -1;
  return (static_cast<long>(right) - 1) * kLowSpan + (left - 1);
}

NullSink::NullSink(Rewinds rewinds) {
  static std::atomic<int> made{0};
  name_ = QStringLiteral("quarnel_rec_%1_%2").arg(::getpid()).arg(made++);
  QStringList args{QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=") + name_, QStringLiteral("format=s16le"),
                   QStringLiteral("rate=%1").arg(kRate), QStringLiteral("channels=%1").arg(kChannels),
                   QStringLiteral("sink_properties=device.description=") + name_};
  if (rewinds == Rewinds::Never) args << QStringLiteral("norewinds=1");
  bool ok = false;
  const QString module = pactl(args, &ok);
  bool number = false;
  const int m = module.toInt(&number);
  if (ok && number) module_ = m;
}

NullSink::~NullSink() {
  if (module_ < 0) return;
  bool ok = false;
  pactl({QStringLiteral("unload-module"), QString::number(module_)}, &ok);
}

int NullSink::deviceNumber(int waitMs) const {
  if (!ok()) return -1;
  const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
  do {
    const QList<QAudioDevice> all = QMediaDevices::audioOutputs();
    for (int i = 0; i < all.size(); ++i)
      if (QString::fromUtf8(all.at(i).id()) == name_) return i;
    QCoreApplication::processEvents();
    QThread::msleep(10);
  } while (Clock::now() < until);
  return -1;
}

Recorder::Recorder(const QString& sink) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // The recorder asks the server for no latency of its own (parec would make
  // the sink play in short blocks whatever the player asks for), and takes
  // each block as soon as the sink played it.
  const QByteArray source = sink.toUtf8() + ".monitor";
  const char* argv[] = {QUARNEL_SINKREC, source.constData(), nullptr};
  // A session of its own: whatever keeps this process's threads busy does not
  // hold up the recording.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, QUARNEL_SINKREC, &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return;
  }
  pid_ = pid;
  fd_ = pipeFds[0];
  reader_ = std::thread([this] { readLoop(); });
  // Up when a quarter second of the monitor came in.
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < until && size() < kRate / 4) QThread::msleep(5);
  ok_ = size() >= kRate / 4;
}

Recorder::~Recorder() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (reader_.joinable()) reader_.join();
  if (fd_ >= 0) ::close(fd_);
}

void Recorder::readLoop() {
  std::vector<char> buf(64 * 1024);
  std::vector<char> partial;  // the start of a frame cut by the pipe
  for (;;) {
    const ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const auto now = Clock::now();
    partial.insert(partial.end(), buf.data(), buf.data() + n);
    const size_t whole = partial.size() / (kChannels * sizeof(int16_t)) * (kChannels * sizeof(int16_t));
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t at = samples_.size();
    samples_.resize(at + whole / sizeof(int16_t));
    std::memcpy(samples_.data() + at, partial.data(), whole);
    partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(whole));
    // The pieces of one block come in together; the next block comes a
    // block's time later.
    const long end = static_cast<long>(samples_.size() / kChannels);
    if (!blocks_.empty() && now - lastPiece_ < kSameBlock)
      blocks_.back() = {end, now};
    else
      blocks_.push_back({end, now});
    lastPiece_ = now;
  }
}

long Recorder::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<long>(samples_.size() / kChannels);
}

long Recorder::heard(long i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (i < 0 || static_cast<size_t>(i) * kChannels >= samples_.size()) return -1;
  return frameNumber(samples_[static_cast<size_t>(i) * kChannels], samples_[static_cast<size_t>(i) * kChannels + 1]);
}

std::vector<long> Recorder::heard(long from, long to) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<long> out;
  to = std::min(to, static_cast<long>(samples_.size() / kChannels));
  for (long i = std::max<long>(from, 0); i < to; ++i)
    out.push_back(frameNumber(samples_[static_cast<size_t>(i) * kChannels], samples_[static_cast<size_t>(i) * kChannels + 1]));
  return out;
}

// A null sink renders its streams a block ahead, a block as long as its
// latency: when a block's time comes, it renders the next one (more when it
// came late) and hands it to its monitor at once, and the recorder reads it
// right away. So the last frame of a block is played a block's length after
// the block came in. A block that came in late (the recorder kept waiting)
// says nothing the blocks after it do not: the earliest time any later block
// allows, the sink playing on in time, is the time.
Clock::time_point Recorder::timeOfLocked(long i) const {
  auto it = std::lower_bound(blocks_.begin(), blocks_.end(), i + 1,
                             [](const Block& b, long frame) { return b.end < frame; });
  if (it == blocks_.end()) return Clock::now();  // not played yet
  // The block length of the sink at that time: the middle one of the blocks around.
  const auto b = it - blocks_.begin();
  std::vector<long> lengths;
  for (auto k = std::max<std::ptrdiff_t>(b - 8, 1); k < std::min<std::ptrdiff_t>(b + 9, std::ssize(blocks_)); ++k)
    lengths.push_back(blocks_[static_cast<size_t>(k)].end - blocks_[static_cast<size_t>(k - 1)].end);
  long block = 0;
  if (!lengths.empty()) {
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
    block = lengths[lengths.size() / 2];
  }
  auto best = it->at - framesTime(it->end - i);
  for (++it; it != blocks_.end() && it->end <= i + kWindow; ++it) best = std::min(best, it->at - framesTime(it->end - i));
  return best + framesTime(block);
}

Clock::time_point Recorder::timeOf(long i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeOfLocked(i);
}

long Recorder::indexAt(Clock::time_point t) const {
  std::lock_guard<std::mutex> lock(mutex_);
  long low = 0, high = static_cast<long>(samples_.size() / kChannels);
  while (low < high) {
    const long mid = low + (high - low) / 2;
    if (timeOfLocked(mid) < t) low = mid + 1;
    else high = mid;
  }
  return low;
}

std::optional<long> Recorder::find(long from, long low, long high) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const long frames = static_cast<long>(samples_.size() / kChannels);
  for (long i = std::max<long>(from, 0); i < frames; ++i) {
    const long f = frameNumber(samples_[static_cast<size_t>(i) * kChannels], samples_[static_cast<size_t>(i) * kChannels + 1]);
    if (f >= low && f <= high) return i;
  }
  return std::nullopt;
}

std::optional<long> Recorder::waitFor(long from, long low, long high, int ms) const {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const long end = size();
    if (auto i = find(from, low, high)) return i;
    from = std::max(from, end);  // what was looked at already is not looked at again
    if (Clock::now() >= until) return std::nullopt;
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
}

}  // namespace sinkrec
