#pragma once
// What an audio-file import run takes from the wizard when it starts: the kind
// of sound file, the folders and the values every imported track gets.
#include <QString>
#include <optional>

namespace audioimport {

enum class Method { Wav = 1, Mpeg = 2 };  // ImportMethod

struct RunSettings {
  Method method = Method::Wav;
  QString sourceFolder;     // ends in exactly one '/'
  QString separator;        // txtSep as typed; the split looks for " <separator> "
  bool namesFromTag = true;  // chkID3Tag
  bool genreFromTag = true;  // chkID3Genre
  bool yearFromTag = true;   // chkID3Jaar
  QString language;          // cobTaal
  QString tempo;             // cobTempo
  QString genre;             // cobGenre
  qint16 year = 0;           // txtJaar, checked to lie in 1950-2020
  std::optional<qint16> hours;  // txtUren; none when it does not fit (the table's default then)
  qint32 mix = 0;            // txtMix, checked to fit
  QString category;          // Type: "HITS", "NORM" or "SAFE"
  bool copy = false;         // optCopy: copies into `destination`
  QString destination;       // the folder every track's path names (the source folder when not copying)
};

}  // namespace audioimport
