#include "catalogimport/PreviewPlayer.h"

#include "widgets/Messages.h"
#include "sound/Player.h"

namespace {

class SoundPreview : public PreviewPlayer {
 public:
  // The sound player takes the device and buffers from the settings record
  // each time it starts, so there is nothing to keep here.
  void configure(qint16, qint16, qint32, qint16) override {}
  bool open(const QString& path) override {
    if (player_.open(path)) return true;
    player_.close();  // never the previous row's file under this row's name
    return false;
  }
  bool isOpen() const override { return player_.isOpen(); }
  void close() override { player_.close(); }
  void play() override {
    if (player_.start() == sound::Player::StartResult::NoDevice)
      msg::box(QStringLiteral("Kan geen geluidskaart vinden !"), msg::Icon::Exclamation, msg::Buttons::Ok,
               QStringLiteral("Foutmelding"));
  }
  void stop() override { player_.stop(); }
  void pause() override { player_.pause(); }
  void resume() override { player_.resume(); }
  bool isPlaying() const override { return player_.playing(); }
  qint64 position() const override { return player_.position(); }
  void setPosition(qint64 ms) override { player_.seek(ms); }
  qint64 length() const override { return player_.length(); }

 private:
  sound::Player player_;
};

PreviewPlayerFactory& factory() {
  static PreviewPlayerFactory f;
  return f;
}

}  // namespace

std::unique_ptr<PreviewPlayer> createPreviewPlayer(QObject* owner) {
  if (factory()) return factory()(owner);
  return std::make_unique<SoundPreview>();
}

void setPreviewPlayerFactory(PreviewPlayerFactory f) { factory() = std::move(f); }
