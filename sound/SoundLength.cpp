/*
 * Opens a decoder to read a file's length; split turns 125500 ms into 2 minutes, 5 seconds and 500
 * ms.
 */
#include "sound/SoundLength.h"

#include "sound/Decoder.h"

namespace sound {

std::optional<qint64> lengthMs(const QString& path) {
  const auto d = Decoder::open(path);
  if (!d) return std::nullopt;
  return d->lengthMs();
}

TimeSplit split(qint64 ms) {
  if (ms < 0) ms = 0;
  return {ms / 60000, (ms / 1000) % 60, ms % 1000};
}

}  // namespace sound
