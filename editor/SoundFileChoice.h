#pragma once
// Choosing the track's sound file: the "..." button beside the path box, with
// the file's tags, and a double click on the path box, without them. The file
// is opened in the preview player exactly as chosen; one that cannot be opened
// is refused with a message and changes nothing. With tags, one question puts
// performer, title, year and genre into the editor, and a performer or genre
// that its list lacks is added to that list at once; where that name cannot
// be stored, the refusal ends the fill at that step.
#include "data/ReferenceNames.h"
#include "editor/EditorLayout.h"
#include "core/Database.h"

#include <QString>
#include <functional>

class PreviewPanel;

namespace sound {
class AudioInfo;
}

namespace filechoice {

// The question asked before the tags fill the editor, its six lines joined by
// "\n"; a year of 0 (the tag has none) leaves its line without a number.
QString question(const QString& artist, const QString& title, qint64 year, const QString& genre);

struct Hooks {
  // The chosen file stands in the player: its path and length go into the window.
  std::function<void(const QString& path, qint64 lengthMs)> fileChosen;
  // A reference list may have grown: read it again.
  std::function<void(const QString& table)> listChanged;
};

class SoundFileChoice {
 public:
  SoundFileChoice(const EditorControls& ui, PreviewPanel& preview, const Database& reference, Hooks hooks);
  // The choice; with tags for the "..." button.
  void choose(bool readTags);

 private:
  void fillFromTags(const sound::AudioInfo& info);
  // Stores a name its list lacks at once, through ownconnections::forWriting.
  void addUnlessListed(refnames::List list, const QString& name);

  EditorControls ui_;
  PreviewPanel& preview_;
  const Database& reference_;
  Hooks hooks_;
};

}  // namespace filechoice
