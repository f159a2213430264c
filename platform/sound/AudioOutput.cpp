#include "platform/sound/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <vector>

namespace sound {
namespace {

// Qt's audio output pulls its bytes from a device; this one reads them from
// the player's source and counts what it handed over.
class SourceDevice : public QIODevice {
 public:
  void reset(PcmSource* source, int channels) {
    source_ = source;
    frameBytes_ = channels * static_cast<int>(sizeof(qint16));
    delivered_ = 0;
    ended_ = false;
    if (!isOpen()) open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  bool atEnd() const override { return ended_; }
  qint64 delivered() const { return delivered_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (!source_ || ended_ || frameBytes_ <= 0) return 0;
    const qint64 frames = maxSize / frameBytes_;
    if (frames <= 0) return 0;
    const qint64 n = source_->readFrames(reinterpret_cast<qint16*>(data), frames);
    if (n <= 0) {
      ended_ = true;
      return 0;
    }
    delivered_ += n;
    return n * frameBytes_;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  PcmSource* source_ = nullptr;
  int frameBytes_ = 0;
  qint64 delivered_ = 0;
  bool ended_ = false;
};

QAudioDevice deviceNumber(int device) {
  if (device < 0) return QMediaDevices::defaultAudioOutput();
  const QList<QAudioDevice> all = QMediaDevices::audioOutputs();
  return device < all.size() ? all.at(device) : QAudioDevice();
}

// Qt's PulseAudio sink can still be called back by the sound server after it
// stopped (a drain of the stream's end completes later, on the server's
// thread); deleting it at once let such a late call land on freed memory. A
// stopped sink is therefore kept a while before it goes.
void retire(std::unique_ptr<QAudioSink> sink) {
  QAudioSink* s = sink.release();
  QTimer::singleShot(5000, s, [s] { s->deleteLater(); });
}

class QtAudioOutput : public AudioOutput {
 public:
  QtAudioOutput(int device, int bufferBytes) : device_(device), bufferBytes_(bufferBytes) {
    drainTimer_.setInterval(20);
    connect(&drainTimer_, &QTimer::timeout, this, [this] { checkDrained(); });
  }
  ~QtAudioOutput() override { stop(); }

  bool start(PcmSource* source, PcmFormat format) override {
    stop();
    const QAudioDevice dev = deviceNumber(device_);
    if (dev.isNull() || format.sampleRate <= 0 || format.channels <= 0) return false;
    QAudioFormat f;
    f.setSampleRate(format.sampleRate);
    f.setChannelCount(format.channels);
    f.setSampleFormat(QAudioFormat::Int16);
    if (!dev.isFormatSupported(f)) return false;
    rate_ = format.sampleRate;
    sink_ = std::make_unique<QAudioSink>(dev, f);
    if (bufferBytes_ > 0) sink_->setBufferSize(bufferBytes_);
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State s) { stateChanged(s); });
    pull_.reset(source, format.channels);
    active_ = true;
    sink_->start(&pull_);
    if (sink_->state() == QAudio::StoppedState || sink_->error() == QAudio::OpenError) {
      stop();
      return false;
    }
    return true;
  }

  void stop() override {
    active_ = false;
    drainTimer_.stop();
    if (sink_) {
      sink_->disconnect(this);
      sink_->stop();
      retire(std::move(sink_));
    }
  }
  void suspend() override {
    if (sink_) sink_->suspend();
  }
  void resume() override {
    if (sink_) sink_->resume();
  }
  qint64 playedFrames() const override {
    if (!sink_ || rate_ <= 0) return 0;
    const qint64 heard = sink_->processedUSecs() * rate_ / 1000000;
    return qMin(heard, pull_.delivered());
  }

 private:
  void stateChanged(QAudio::State s) {
    if (!active_ || !sink_) return;
    if (s == QAudio::IdleState && pull_.atEnd()) {
      // What was handed over is still in the server's buffer: wait until it is heard.
      lastHeard_ = -1;
      if (!drainTimer_.isActive()) drainTimer_.start();
      checkDrained();
    } else if (s == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
      stop();
      emit failed();
    }
  }

  void checkDrained() {
    if (!active_) return;
    const qint64 heard = playedFrames();
    if (heard != lastHeard_) {
      lastHeard_ = heard;
      sinceProgress_.start();
    }
    // A server that stops counting never holds the end back for long.
    if (heard >= pull_.delivered() || sinceProgress_.elapsed() > 1500) {
      drainTimer_.stop();
      active_ = false;
      emit drained();
    }
  }

  int device_;
  int bufferBytes_;
  int rate_ = 0;
  bool active_ = false;
  std::unique_ptr<QAudioSink> sink_;
  SourceDevice pull_;
  QTimer drainTimer_;
  QElapsedTimer sinceProgress_;
  qint64 lastHeard_ = -1;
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

}  // namespace sound
