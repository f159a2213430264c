#include "editor/EditorValues.h"

EditorValues blankTrack() {
  EditorValues v;
  v.catMuziekBuma = QStringLiteral("M");
  return v;
}
