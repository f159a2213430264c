#include "catalogimport/PreviewPlayer.h"

#include "platform/sound/Decoder.h"

namespace {

// Until the program's sound player is wired in: opens and measures a file
// through the decoder, keeps the transport state, and plays nothing.
class SilentPlayer : public PreviewPlayer {
 public:
  void configure(qint16, qint16, qint32, qint16) override {}
  bool open(const QString& path) override {
    stop();
    const auto d = sound::Decoder::open(path);
    length_ = d ? d->lengthMs() : 0;
    open_ = d != nullptr;
    position_ = 0;
    return open_;
  }
  bool isOpen() const override { return open_; }
  void play() override { playing_ = open_; }
  void stop() override { playing_ = false; }
  void pause() override { playing_ = false; }
  void resume() override { playing_ = open_; }
  bool isPlaying() const override { return playing_; }
  qint64 position() const override { return position_; }
  void setPosition(qint64 ms) override { position_ = qBound<qint64>(0, ms, length_); }
  qint64 length() const override { return length_; }

 private:
  bool open_ = false;
  bool playing_ = false;
  qint64 position_ = 0;
  qint64 length_ = 0;
};

PreviewPlayerFactory& factory() {
  static PreviewPlayerFactory f;
  return f;
}

}  // namespace

std::unique_ptr<PreviewPlayer> createPreviewPlayer(QObject* owner) {
  if (factory()) return factory()(owner);
  return std::make_unique<SilentPlayer>();
}

void setPreviewPlayerFactory(PreviewPlayerFactory f) { factory() = std::move(f); }
