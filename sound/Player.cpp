#include "sound/Player.h"

#include "core/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace sound {

// Hands the decoded file to the output, which reads it ahead of what is heard
// (on the sound thread), and keeps the loudness of every block handed over so
// that the meters show the block being heard.
class Player::Source : public PcmSource {
 public:
  explicit Source(Decoder& d) : d_(d) {}

  qint64 readFrames(qint16* out, qint64 maxFrames) override {
    if (ended_) return 0;
    const qint64 n = d_.read(out, maxFrames);
    if (n <= 0) {  // the end, or a file that cannot be decoded further
      ended_ = true;
      return 0;
    }
    note(out, n);
    return n;
  }

  // Only while no output reads the source.
  void moveTo(qint64 frame) {
    std::lock_guard<std::mutex> lock(blocksMutex_);
    blocks_.clear();
    next_ = frame;
    ended_ = !d_.seek(frame);
  }

  // The loudness of the block that holds the frame heard last before `frame`.
  Peaks peaksAt(qint64 frame) {
    std::lock_guard<std::mutex> lock(blocksMutex_);
    while (blocks_.size() > 1 && blocks_.front().end < frame) blocks_.pop_front();
    return blocks_.empty() ? Peaks{} : blocks_.front().peaks;
  }

 private:
  struct Block {
    qint64 end;  // the frame after the block
    Peaks peaks;
  };
  // Far more than any output holds ahead of what is heard.
  static constexpr size_t kMaxBlocks = 8192;

  void note(const qint16* pcm, qint64 frames) {
    const int ch = d_.channels();
    int peak[2] = {0, 0};
    for (qint64 f = 0; f < frames; ++f) {
      for (int c = 0; c < ch; ++c) {
        const int v = std::abs(static_cast<int>(pcm[f * ch + c]));
        int& p = peak[std::min(c, 1)];
        p = std::max(p, v);
      }
    }
    Block b;
    b.peaks.left = static_cast<float>(std::min(peak[0], 32767)) / 32767.0f;
    b.peaks.right = ch > 1 ? static_cast<float>(std::min(peak[1], 32767)) / 32767.0f : b.peaks.left;
    std::lock_guard<std::mutex> lock(blocksMutex_);
    next_ += frames;
    b.end = next_;
    blocks_.push_back(b);
    if (blocks_.size() > kMaxBlocks) blocks_.pop_front();
  }

  Decoder& d_;
  bool ended_ = false;
  std::mutex blocksMutex_;  // the output's thread adds, the player's thread reads
  std::deque<Block> blocks_;
  qint64 next_ = 0;  // the frame the next read starts at
};

Player::Player(QObject* parent) : QObject(parent) {}

Player::~Player() {
  // Nothing is reported from here: whoever listened may be going too.
  if (output_) output_->disconnect(this);
  output_.reset();
}

void Player::dropOutput() {
  // Deleted later: this may run inside one of the output's own signals.
  if (!output_) return;
  output_->disconnect(this);
  output_->stop();
  output_.release()->deleteLater();
}

qint64 Player::toFrame(qint64 ms) const {
  // Rounded up, so that the frame reads back as the same millisecond.
  const qint64 rate = decoder_->sampleRate();
  return (ms * rate + 999) / 1000;
}

qint64 Player::toMs(qint64 frame) const { return frame * 1000 / decoder_->sampleRate(); }

bool Player::open(const QString& path, FileKind kind) {
  auto d = Decoder::open(path, kind);
  if (!d) return false;
  hold_ = holdOutput(settings().playerDevice);
  stop();
  dropOutput();
  source_.reset();
  decoder_ = std::move(d);
  source_ = std::make_unique<Source>(*decoder_);
  fileName_ = path;
  baseFrame_ = 0;
  return true;
}

void Player::close() {
  stop();
  dropOutput();
  source_.reset();
  decoder_.reset();
  hold_.reset();
  fileName_.clear();
  baseFrame_ = 0;
}

qint64 Player::length() const { return decoder_ ? decoder_->lengthMs() : 0; }

qint64 Player::currentFrame() const {
  if (!decoder_) return 0;
  if (state_ == State::Stopped || !output_ || restartOnResume_) return baseFrame_;
  return std::min(baseFrame_ + output_->playedFrames(), decoder_->lengthFrames());
}

qint64 Player::position() const { return decoder_ ? toMs(currentFrame()) : 0; }

Player::Peaks Player::peaks() const { return (playing() && source_) ? source_->peaksAt(currentFrame()) : Peaks{}; }

bool Player::startOutput() {
  source_->moveTo(baseFrame_);
  restartOnResume_ = false;
  return output_->start(source_.get(), PcmFormat{decoder_->sampleRate(), decoder_->channels()});
}

Player::StartResult Player::start() {
  if (!decoder_) return StartResult::NoFile;
  if (state_ == State::Playing) return StartResult::Playing;
  if (state_ == State::Paused) {
    baseFrame_ = currentFrame();
    output_->stop();
    state_ = State::Stopped;
  }
  if (baseFrame_ >= decoder_->lengthFrames()) baseFrame_ = decoder_->lengthFrames();
  const Settings& s = settings();
  const qint64 buffer = qint64(std::max<qint16>(s.playerBufferCount, 0)) * std::max<qint32>(s.playerBufferSize, 0);
  dropOutput();
  output_ = makeOutput(s.playerDevice, static_cast<int>(std::min<qint64>(buffer, 1 << 26)));
  connect(output_.get(), &AudioOutput::drained, this, [this] { finished(); });
  connect(output_.get(), &AudioOutput::failed, this, [this] { endAt(currentFrame()); });
  if (!startOutput()) {
    dropOutput();
    return StartResult::NoDevice;
  }
  state_ = State::Playing;
  emit started();
  return StartResult::Playing;
}

void Player::endAt(qint64 frame) {
  const bool wasRunning = state_ != State::Stopped;
  baseFrame_ = frame;
  restartOnResume_ = false;
  state_ = State::Stopped;
  if (output_) output_->stop();
  if (wasRunning) emit stopped();
}

void Player::finished() {
  if (state_ == State::Stopped || !decoder_) return;
  endAt(decoder_->lengthFrames());
}

void Player::stop() {
  if (state_ == State::Stopped) return;
  endAt(currentFrame());
}

void Player::pause() {
  if (state_ != State::Playing) return;
  output_->suspend();
  state_ = State::Paused;
}

void Player::resume() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (!restartOnResume_) {
    output_->resume();
    return;
  }
  if (!startOutput()) endAt(baseFrame_);
}

void Player::seek(qint64 ms) {
  if (!decoder_) return;
  if (ms >= length()) {
    endAt(decoder_->lengthFrames());
    return;
  }
  const qint64 frame = toFrame(std::max<qint64>(ms, 0));
  switch (state_) {
    case State::Stopped: baseFrame_ = frame; break;
    case State::Paused:
      output_->stop();
      baseFrame_ = frame;
      restartOnResume_ = true;
      break;
    case State::Playing:
      output_->stop();
      baseFrame_ = frame;
      if (!startOutput()) endAt(frame);
      break;
  }
}

}  // namespace sound
