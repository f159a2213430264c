#pragma once
// What the batch window's template holds at one moment: each section's tick
// and the value its controls show, and the delete frame. The window reads its
// controls into one of these; the run applies it to a track.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace batch {

struct Template {
  bool months = false;
  std::array<bool, 12> monthFlags{};  // M1..M12
  bool weekdays = false;
  std::array<bool, 7> dayFlags{};  // MA, DI, WO, DO, VR, ZA, ZO
  bool dayParts = false;
  std::array<bool, 4> partFlags{};  // VM, NM, AV, NA
  bool hours = false;
  QString hoursText;
  bool usage = false;
  std::array<bool, 4> usageFlags{};  // Nonstop, Live, Opener, AfterPromo
  bool drive = false;
  QString driveRoot;        // the chosen drive's root folder
  QStringList driveRoots;   // every drive the list offers
  bool fade = false;
  QString fadeText;
  QVariant fadeId;  // the id of the entry the text names; Null when it names none
  bool year = false;
  QString yearText;
  bool language = false;
  QString languageText;
  bool tempo = false;
  QString tempoText;
  bool genre = false;
  QString genreText;
  bool voice = false;
  QString voiceText;
  QVariant voiceId;
  bool score = false;
  QString scoreEntry;  // the chosen entry's text; empty when none is chosen
  bool mood = false;
  int moodIndex = -1;  // the chosen entry; -1 for none
  bool intro = false;
  QString introText;
  bool cue = false;
  QString cueText;
  bool outro = false;
  QString outroText;
  bool mix = false;
  QString mixText;
  bool category = false;
  int categoryIndex = -1;
  bool deleteTracks = false;
  bool deleteFiles = false;
};

}  // namespace batch
