#include "editor/EditorValues.h"

#include <algorithm>

qint32 cueShown(qint64 stored) { return static_cast<qint32>(std::clamp<qint64>(stored, 0, kCueMax)); }

EditorValues blankTrack() {
  EditorValues v;
  v.catMuziekBuma = QStringLiteral("M");
  return v;
}
