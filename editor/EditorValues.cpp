/*
 * Converts a stored cue point to the 32-bit value its box can show, and builds a blank track.
 */
#include "editor/EditorValues.h"

#include <algorithm>
#include <limits>

qint32 cueShown(qint64 stored) {
  return static_cast<qint32>(
      std::clamp<qint64>(stored, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

EditorValues blankTrack() {
  EditorValues v;
  v.catMuziekBuma = QStringLiteral("M");
  return v;
}
