#include "sound/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <vector>

namespace sound {
namespace {

using Clock = std::chrono::steady_clock;

// Frames read from the source at a time. The window thread's stop waits for
// at most one such read.
constexpr qint64 kReadFrames = 1024;
// How far ahead of the sink the feeder keeps the sound decoded.
constexpr qint64 kAheadMs = 1000;
// The feeder's round: top up the sink, decode ahead, note what was heard.
constexpr int kRoundMs = 5;
// Time spent decoding ahead in one round before the sink is topped up again.
constexpr auto kDecodeBudget = std::chrono::milliseconds(3);
// The least the sound server is given to hold, whatever the settings say: a
// player whose thread is kept waiting this long by a busy machine still plays
// on without a break. A start or a jump does not wait for it (the sink is
// filled at once from what was decoded), and a stop or a jump drops it.
constexpr qint64 kLeastBufferMs = 500;
// What the silent stream that a hold keeps on a device asks of the sound
// server: the server then plays in blocks of about a quarter of this.
constexpr qint64 kShortBlocksBufferMs = 60;
// A sink that stopped taking sound holds the end of the sound back no longer
// than this (longer than an idle sound server renders ahead).
constexpr auto kEndStall = std::chrono::milliseconds(3000);
// What the sound server took is known late (it asks for more in steps, and
// its asking is read on Qt's own sound thread, which a busy machine holds up):
// the position shown goes no further than this past it.
constexpr qint64 kTakenLeewayMs = 100;
// A count behind the position shown takes it back by at most a fifth of the
// time since the last count, and never leaves it further ahead than this.
constexpr qint64 kCatchUpDivisor = 5;
constexpr qint64 kAheadOfCountMs = 40;
// Before the server is known to have started a stream (it asks for more once
// it took a little), the position goes on no further than a block of a sink
// held to short blocks.
constexpr auto kBeforeStart = std::chrono::milliseconds(15);
// How long the window thread waits for the sound server to open a stream.
constexpr auto kOpenWait = std::chrono::seconds(3);
// Qt's PulseAudio sink can still be called back by the sound server after it
// stopped (a drain of the stream's end completes later, on the server's
// thread); deleting it at once let such a late call land on freed memory. A
// stopped sink is therefore kept this long before it goes.
constexpr int kRetireMs = 5000;

// The thread on which every player's sound is decoded and handed to Qt's
// sinks: started with the first playback, ended with the application.
class SoundThread : public QThread {
 public:
  static SoundThread* instance() {
    static SoundThread* t = [] {
      auto* s = new SoundThread;
      s->setObjectName(QStringLiteral("sound"));
      s->start(QThread::TimeCriticalPriority);
      qAddPostRoutine([] {
        SoundThread* me = instance();
        me->quit();
        me->wait();
      });
      return s;
    }();
    return t;
  }
  // A sink a hold keeps open; it goes with the thread at the latest.
  void hold(QAudioSink* sink) { held_.push_back(sink); }
  // Keeps a stopped sink a while, then deletes it (on this thread).
  void retire(QAudioSink* sink) {
    held_.erase(std::remove(held_.begin(), held_.end(), sink), held_.end());
    retired_.push_back(sink);
    QTimer::singleShot(kRetireMs, sink, [this, sink] {
      retired_.erase(std::remove(retired_.begin(), retired_.end(), sink), retired_.end());
      delete sink;
    });
  }

 protected:
  void run() override {
    exec();
    // Every sink goes before the program ends, while the sound server's
    // connection is still there: the holds released just before the end
    // (their deletion was posted to this thread), and any hold still kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QAudioSink* s : held_) {
      s->stop();
      delete s;  // a keeper still holding it sees its pointer cleared
    }
    held_.clear();
    for (QAudioSink* s : retired_) delete s;
    retired_.clear();
  }

 private:
  std::vector<QAudioSink*> held_;     // used on this thread only
  std::vector<QAudioSink*> retired_;  // used on this thread only
};

// What one playback shares between the player's thread and the sound thread.
struct Stream {
  int generation = 0;
  int rate = 0;
  int channels = 0;
  // The source, read on the sound thread while this is held; cleared by stop,
  // after which the sound thread never reads it again.
  std::mutex sourceMutex;
  PcmSource* source = nullptr;
  // Frames heard, as the sink last counted them, and when; between counts
  // the position goes on by the clock (the sink plays on from its buffer
  // while the sound thread waits for the processor), never past what the
  // sink was given.
  std::mutex clockMutex;
  qint64 heard = 0;
  qint64 sourceFrames = 0;        // frames of the source handed to the sink
  Clock::time_point handedAt{};   // when the sink was first given sound
  Clock::time_point countedAt{};  // none yet: the sink has not counted
  bool held = false;              // paused: the position stands

  // What the sink counted last, gone on by the clock since then (before its
  // first count: since it was first given sound), never past what it was given.
  qint64 heardAt(Clock::time_point now) const {
    if (held) return heard;
    const Clock::time_point from = countedAt != Clock::time_point{} ? countedAt : handedAt;
    if (from == Clock::time_point{}) return 0;
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(now - from).count();
    return std::min(heard + us * rate / 1000000, sourceFrames);
  }
};

// Lives on the sound thread: reads the source ahead into a buffer of its own,
// hands it to the sink as the sink has room, and counts what was heard.
class Feeder : public QObject {
  Q_OBJECT
 public:
  Feeder() {
    round_.setTimerType(Qt::PreciseTimer);
    round_.setInterval(kRoundMs);
    connect(&round_, &QTimer::timeout, this, [this] { pump(); });
  }
  ~Feeder() override { close(); }

  // Opens a stream on the device and starts feeding it; the promise tells the
  // player's thread whether the sound server took it.
  void open(std::shared_ptr<Stream> stream, const QAudioDevice& device, const QAudioFormat& format, int bufferBytes,
            std::promise<bool>* opened) {
    close();
    stream_ = std::move(stream);
    frameBytes_ = stream_->channels * static_cast<int>(sizeof(qint16));
    // What fills the sink is decoded first: the sink starts playing once it
    // is full, and nothing stands between its opening and that.
    fill(bufferBytes / frameBytes_, Clock::now());
    sink_ = new QAudioSink(device, format);
    if (bufferBytes > 0) sink_->setBufferSize(bufferBytes);
    io_ = sink_->start();
    if (!io_ || sink_->state() == QAudio::StoppedState) {
      close();
      opened->set_value(false);
      return;
    }
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
      if (s == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) fail();
    });
    // The server starts playing once it holds nearly its whole buffer, and
    // asks for that in steps: it gets it all at once.
    grantedAtStart_ = room();
    const qint64 whole = std::max<qint64>(grantedAtStart_, sink_->bufferSize() / frameBytes_);
    fill(whole, Clock::now());
    feed(whole);
    opened->set_value(true);
    round_.start();
  }

  void close() {
    round_.stop();
    if (sink_) {
      sink_->disconnect(this);
      sink_->stop();
      static_cast<SoundThread*>(thread())->retire(sink_);
    }
    sink_ = nullptr;
    io_ = nullptr;
    stream_.reset();
    ahead_.clear();
    aheadAt_ = 0;
    sourceEnded_ = false;
    endReported_ = false;
    writtenFrames_ = 0;
    grantedAtStart_ = 0;
    taken_ = 0;
    lastTaken_ = -1;
    everPlayed_ = false;
    started_ = false;
    suspended_ = false;
    firstHanded_ = {};
    playingSince_ = {};
    playedBefore_ = {};
  }

  void suspend() {
    if (!sink_) return;
    sink_->suspend();
    suspended_ = true;
    if (playingSince_ != Clock::time_point{}) {
      playedBefore_ += Clock::now() - playingSince_;
      playingSince_ = {};
    }
  }
  void resume() {
    if (!sink_) return;
    sink_->resume();
    suspended_ = false;
    if (started_) playingSince_ = Clock::now();
    pump();
  }

 signals:
  void drained(int generation);
  void failed(int generation);

 private:
  qint64 aheadFrames() const { return static_cast<qint64>(ahead_.size() - aheadAt_) / stream_->channels; }

  qint64 room() const { return sink_->bytesFree() / frameBytes_; }

  void pump() {
    if (!sink_) return;
    noteTaken();
    feed();
    fill(room(), Clock::now() + kDecodeBudget);
    feed();
    count();
  }

  // Reads the source ahead until a second is buffered or the source ends;
  // beyond `atLeast` frames only while the time allows.
  void fill(qint64 atLeast, Clock::time_point until) {
    const qint64 target = std::max(stream_->rate * kAheadMs / 1000, atLeast);
    block_.resize(static_cast<size_t>(kReadFrames * stream_->channels));
    while (!sourceEnded_ && aheadFrames() < target && (aheadFrames() < atLeast || Clock::now() < until)) {
      qint64 n = 0;
      {
        std::lock_guard<std::mutex> lock(stream_->sourceMutex);
        n = stream_->source ? stream_->source->readFrames(block_.data(), kReadFrames) : 0;
      }
      if (n <= 0) {
        sourceEnded_ = true;
        break;
      }
      if (aheadAt_ > 0 && aheadAt_ * 2 > ahead_.size()) {
        ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(aheadAt_));
        aheadAt_ = 0;
      }
      ahead_.insert(ahead_.end(), block_.begin(), block_.begin() + n * stream_->channels);
    }
  }

  // Hands the sink as much as it has room for, or `atLeast` frames. After
  // the end of the source the sink gets silence, so that a sound shorter than
  // the sink's buffer starts too, and the end is heard before the stream goes.
  void feed(qint64 atLeast = 0) {
    qint64 room = std::max(this->room(), atLeast);
    while (room > 0) {
      const qint64 have = aheadFrames();
      if (have > 0) {
        const qint64 n = std::min(room, have);
        const qint64 wrote = io_->write(reinterpret_cast<const char*>(ahead_.data() + aheadAt_), n * frameBytes_) / frameBytes_;
        if (wrote <= 0) break;
        aheadAt_ += static_cast<size_t>(wrote * stream_->channels);
        room -= wrote;
        writtenFrames_ += wrote;
        const auto now = Clock::now();
        {
          std::lock_guard<std::mutex> lock(stream_->clockMutex);
          stream_->sourceFrames += wrote;
          if (stream_->handedAt == Clock::time_point{}) stream_->handedAt = now;
        }
        if (!everPlayed_) {
          everPlayed_ = true;
          firstHanded_ = now;
        }
      } else if (sourceEnded_) {
        const std::vector<char> silence(static_cast<size_t>(room * frameBytes_), 0);
        const qint64 wrote = io_->write(silence.data(), static_cast<qint64>(silence.size())) / frameBytes_;
        if (wrote <= 0) break;
        room -= wrote;
        writtenFrames_ += wrote;
      } else {
        break;
      }
    }
  }

  // Notes how much the sound server took from the sink's buffer. It asks for
  // more as it takes: all it asked for since the start is what was handed to
  // it and what it asks for now, less what it granted at the start. While it
  // asks for nothing, what was handed to it beyond its asking is not known to
  // be taken (a start hands it a whole buffer at once).
  //
  // And when the sink started playing: no later than it could have taken
  // that much since, nor before it was handed the sound (up to its first cork).
  void noteTaken() {
    const qint64 asked = room();
    if (asked <= 0) return;
    taken_ = std::max(taken_, asked + writtenFrames_ - grantedAtStart_);
    if (taken_ <= 0 || suspended_ || playedBefore_ != Clock::duration{}) return;
    const auto atTheLatest = std::max(firstHanded_, Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                                                       std::chrono::duration<double>(double(taken_) / stream_->rate)));
    if (!started_ || atTheLatest < playingSince_) playingSince_ = atTheLatest;
    started_ = true;
  }

  // Notes what the sink has played; reports the end once everything was heard.
  // Qt's count goes on by the clock from the sink's last report, also from
  // one made before the sound reached it: never more is heard than the time
  // the sink has had the sound, corks left out, nor than the server took
  // (a server that renders ahead of a new stream takes it only seconds later).
  void count() {
    const auto now = Clock::now();
    // Before the server is known to have started, the sink is taken to have
    // had the sound a block's time at most.
    const auto had = started_ ? playedBefore_ + (playingSince_ != Clock::time_point{} ? now - playingSince_ : Clock::duration{})
                     : everPlayed_ ? std::min<Clock::duration>(now - firstHanded_, kBeforeStart)
                                   : Clock::duration{};
    const qint64 hadFrames = std::chrono::duration_cast<std::chrono::microseconds>(had).count() * stream_->rate / 1000000;
    const qint64 taken = taken_;
    const qint64 heard = std::min({sink_->processedUSecs() * stream_->rate / 1000000, hadFrames,
                                   taken + stream_->rate * kTakenLeewayMs / 1000});
    qint64 sourceFrames = 0;
    {
      std::lock_guard<std::mutex> lock(stream_->clockMutex);
      sourceFrames = stream_->sourceFrames;
      if (!stream_->held && (heard > 0 || stream_->countedAt != Clock::time_point{})) {
        qint64 shown = std::min(heard, sourceFrames);
        if (started_ && stream_->countedAt != Clock::time_point{}) {
          // A count behind where the clock took the position takes it back
          // only slowly, and never far: on a busy machine the count stands
          // still now and then until the server's next report, while the sink
          // plays on all the same.
          const qint64 reached = stream_->heardAt(now);
          const qint64 since = std::chrono::duration_cast<std::chrono::microseconds>(now - stream_->countedAt).count() *
                               stream_->rate / 1000000;
          if (shown < reached)
            shown = std::clamp(reached - since / kCatchUpDivisor, shown, shown + stream_->rate * kAheadOfCountMs / 1000);
        }
        stream_->heard = shown;
        stream_->countedAt = now;
      }
    }
    if (taken != lastTaken_) {
      lastTaken_ = taken;
      lastProgress_ = now;
    }
    if (!sourceEnded_ || aheadFrames() > 0 || endReported_) return;
    // The server took the whole sound and the sink had the time to play it.
    if ((taken >= sourceFrames && heard >= sourceFrames) || now - lastProgress_ > kEndStall) {
      endReported_ = true;
      emit drained(stream_->generation);
    }
  }

  void fail() {
    const int generation = stream_ ? stream_->generation : 0;
    close();
    emit failed(generation);
  }

  QTimer round_{this};
  std::shared_ptr<Stream> stream_;
  QAudioSink* sink_ = nullptr;
  QIODevice* io_ = nullptr;
  int frameBytes_ = 0;
  std::vector<qint16> block_;  // one read
  std::vector<qint16> ahead_;  // decoded, not yet handed to the sink, from aheadAt_ on
  size_t aheadAt_ = 0;
  bool sourceEnded_ = false;
  bool endReported_ = false;
  qint64 writtenFrames_ = 0;  // handed to the sink, silence after the end too
  qint64 grantedAtStart_ = 0;  // what the server asked for at the start
  qint64 taken_ = 0;           // what it took since, as far as known
  qint64 lastTaken_ = -1;
  Clock::time_point lastProgress_{};
  bool everPlayed_ = false;             // the sink has had sound
  bool started_ = false;                // the server is known to have started taking it
  bool suspended_ = false;              // corked
  Clock::time_point firstHanded_{};     // when it was first handed sound
  Clock::time_point playingSince_{};    // since it started, or since the last resume (none while corked)
  Clock::duration playedBefore_{};      // the time it had it before the last cork
};

QAudioDevice deviceNumber(int device) {
  if (device < 0) return QMediaDevices::defaultAudioOutput();
  const QList<QAudioDevice> all = QMediaDevices::audioOutputs();
  return device < all.size() ? all.at(device) : QAudioDevice();
}

// A silent stream held still on a device while a player may play to it; lives
// on the sound thread. The sound server plays in blocks as short as the
// shortest any stream asks for, corked ones too. Nobody asking, it renders up
// to two seconds ahead, and a new stream is heard only once that ran out (a
// sink takes back for a new stream only as much as its block length then
// allows); the player's own stream asks for long blocks, to ride out a busy
// machine, and it would be heard a block late each time.
class Keeper : public QObject {
 public:
  ~Keeper() override {
    if (!sink_) return;
    sink_->stop();
    static_cast<SoundThread*>(thread())->retire(sink_);
  }
  void open(const QAudioDevice& device) {
    QAudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(2);
    f.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(f)) return;
    sink_ = new QAudioSink(device, f);
    sink_->setBufferSize(static_cast<int>(f.bytesForDuration(kShortBlocksBufferMs * 1000)));
    if (!sink_->start() || sink_->state() == QAudio::StoppedState) {
      delete sink_;
      sink_ = nullptr;
      return;
    }
    sink_->suspend();
    static_cast<SoundThread*>(thread())->hold(sink_);
  }

 private:
  QPointer<QAudioSink> sink_;
};

// The players' holds on the devices, by device number.
class Holds {
 public:
  static std::shared_ptr<void> of(int device) {
    static Holds holds;
    std::lock_guard<std::mutex> lock(holds.mutex_);
    std::weak_ptr<void>& slot = holds.byDevice_[device];
    if (std::shared_ptr<void> held = slot.lock()) return held;
    auto* keeper = new Keeper;
    keeper->moveToThread(SoundThread::instance());
    QMetaObject::invokeMethod(keeper, [keeper, dev = deviceNumber(device)] { keeper->open(dev); });
    std::shared_ptr<void> held(keeper, [](Keeper* k) { k->deleteLater(); });  // on the sound thread
    slot = held;
    return held;
  }

 private:
  std::mutex mutex_;
  std::map<int, std::weak_ptr<void>> byDevice_;
};

class QtAudioOutput : public AudioOutput {
 public:
  QtAudioOutput(int device, int bufferBytes) : device_(device), bufferBytes_(bufferBytes) {
    feeder_ = new Feeder;
    feeder_->moveToThread(SoundThread::instance());
    connect(feeder_, &Feeder::drained, this, [this](int g) {
      if (stream_ && active_ && g == stream_->generation) {
        active_ = false;
        emit drained();
      }
    });
    connect(feeder_, &Feeder::failed, this, [this](int g) {
      if (stream_ && active_ && g == stream_->generation) {
        active_ = false;
        emit failed();
      }
    });
  }
  ~QtAudioOutput() override {
    stop();
    feeder_->disconnect(this);
    feeder_->deleteLater();  // on the sound thread, after what was asked of it
  }

  bool start(PcmSource* source, PcmFormat format) override {
    stop();
    const QAudioDevice dev = deviceNumber(device_);
    if (dev.isNull() || format.sampleRate <= 0 || format.channels <= 0) return false;
    QAudioFormat f;
    f.setSampleRate(format.sampleRate);
    f.setChannelCount(format.channels);
    f.setSampleFormat(QAudioFormat::Int16);
    if (!dev.isFormatSupported(f)) return false;
    const int least = static_cast<int>(qint64(format.sampleRate) * format.channels * 2 * kLeastBufferMs / 1000);
    auto stream = std::make_shared<Stream>();
    stream->generation = ++generation_;
    stream->rate = format.sampleRate;
    stream->channels = format.channels;
    stream->source = source;
    // The sound thread opens the stream; only whether the server took it is waited for.
    auto opened = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = opened->get_future();
    QMetaObject::invokeMethod(feeder_, [feeder = feeder_, stream, dev, f, bytes = std::max(bufferBytes_, least), opened] {
      feeder->open(stream, dev, f, bytes, opened.get());
    });
    stream_ = std::move(stream);
    active_ = true;
    if (answer.wait_for(kOpenWait) != std::future_status::ready || !answer.get()) {
      stop();
      return false;
    }
    return true;
  }

  void stop() override {
    active_ = false;
    if (!stream_) return;
    {
      std::lock_guard<std::mutex> lock(stream_->sourceMutex);
      stream_->source = nullptr;
    }
    QMetaObject::invokeMethod(feeder_, [feeder = feeder_] { feeder->close(); });
    stream_.reset();
  }

  void suspend() override {
    if (!stream_) return;
    {
      std::lock_guard<std::mutex> lock(stream_->clockMutex);
      stream_->heard = stream_->heardAt(Clock::now());
      stream_->countedAt = Clock::now();
      stream_->held = true;
    }
    QMetaObject::invokeMethod(feeder_, [feeder = feeder_] { feeder->suspend(); });
  }

  void resume() override {
    if (!stream_) return;
    {
      std::lock_guard<std::mutex> lock(stream_->clockMutex);
      stream_->held = false;
      stream_->countedAt = Clock::now();
    }
    QMetaObject::invokeMethod(feeder_, [feeder = feeder_] { feeder->resume(); });
  }

  qint64 playedFrames() const override {
    if (!stream_) return 0;
    std::lock_guard<std::mutex> lock(stream_->clockMutex);
    return stream_->heardAt(Clock::now());
  }

 private:
  int device_;
  int bufferBytes_;
  Feeder* feeder_;
  std::shared_ptr<Stream> stream_;
  int generation_ = 0;
  bool active_ = false;
};

OutputFactory& factory() {
  static OutputFactory f;
  return f;
}

}  // namespace

void setOutputFactory(OutputFactory f) { factory() = std::move(f); }

std::unique_ptr<AudioOutput> makeOutput(int device, int bufferBytes) {
  if (factory()) return factory()(device, bufferBytes);
  return std::make_unique<QtAudioOutput>(device, bufferBytes);
}

std::shared_ptr<void> holdOutput(int device) {
  if (factory()) return nullptr;
  return Holds::of(device);
}

}  // namespace sound

#include "AudioOutput.moc"
