// Sound files: the decoded length and the tags of any bytes, read as the
// imports and the editor read them (as any kind, as MPEG, as WAV), and a few
// blocks decoded around a seek as the preview player does.
#include "FuzzSupport.h"
#include "sound/AudioInfo.h"
#include "sound/Decoder.h"
#include "sound/SoundLength.h"

#include <optional>
#include <vector>

namespace {

bool plain(const QString& s) {
  for (QChar c : s)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

void decodeSome(sound::Decoder& d) {
  fuzz::require(d.sampleRate() > 0 && d.channels() > 0 && d.lengthFrames() >= 0, "a decoder has a format");
  constexpr qint64 kFrames = 1152;
  std::vector<qint16> pcm(static_cast<size_t>(kFrames * d.channels()));
  for (int i = 0; i < 3; ++i) {
    const qint64 n = d.read(pcm.data(), kFrames);
    fuzz::require(n >= -1 && n <= kFrames, "a read stays in its buffer");
    if (n <= 0) break;
  }
  if (d.seek(d.lengthFrames() / 2)) d.read(pcm.data(), kFrames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::writeScratch(QStringLiteral("sound"), data, size);

  const std::optional<qint64> length = sound::lengthMs(path);
  fuzz::require(!length || *length >= 0, "a length is never negative");

  for (sound::FileKind kind : {sound::FileKind::Any, sound::FileKind::Mpeg, sound::FileKind::Wav}) {
    if (auto d = sound::Decoder::open(path, kind)) decodeSome(*d);
    sound::AudioInfo info;
    if (info.load(path, kind)) {
      fuzz::require(plain(info.artist()) && plain(info.title()) && plain(info.genre()), "tags come plain");
      fuzz::require(info.genreNumber() >= 0 && info.genreNumber() <= 255, "a genre number in the ID3 range");
      const std::optional<qint64> ms = info.lengthMs();
      fuzz::require(!ms || *ms >= 0, "a tagged length is never negative");
    }
  }
  return 0;
}
