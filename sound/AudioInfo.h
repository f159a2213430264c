#pragma once
// What a sound file says about itself: performer, title, year and genre from
// its tags (ID3v2 before ID3v1 in MPEG files; the id3 chunk before RIFF INFO
// in WAV files), and its decoded length. A RIFF INFO text is UTF-8 when its
// bytes are, else Windows-1252 (as Windows tools write it). Tags are outside
// text: control characters (line breaks, NUL) come out as blanks, nothing
// else is changed.
#include "sound/Decoder.h"

#include <QString>
#include <optional>

namespace sound {

class AudioInfo {
 public:
  // Reads the tags of a file; whatever an earlier load gave is cleared first.
  // False when the path is not a readable regular file or its tags cannot be
  // read (every value is then empty). A file without tags loads with empty values.
  bool load(const QString& path, FileKind kind = FileKind::Any);

  QString fileName() const { return path_; }
  QString artist() const { return artist_; }
  QString title() const { return title_; }
  // The year as the tag holds it, every leading figure of it ("1989-05-01"
  // gives 1989, "70000" 70000); 0 when it has none. Callers check its range.
  quint32 year() const { return year_; }
  // The genre's name as the tag gives it (a numbered ID3 genre by its name).
  QString genre() const { return genre_; }
  // The number of the genre in the ID3v1 list, 255 when it is none of them.
  int genreNumber() const { return genreNumber_; }
  // Decoded length in whole milliseconds, read when first asked; nothing when
  // the file cannot be decoded.
  std::optional<qint64> lengthMs() const;

 private:
  QString path_;
  FileKind kind_ = FileKind::Any;
  QString artist_, title_, genre_;
  quint32 year_ = 0;
  int genreNumber_ = 255;
  mutable std::optional<std::optional<qint64>> length_;
};

// Outside text made plain: every control character (and line or paragraph
// separator) becomes a blank.
QString plainText(const QString& text);

}  // namespace sound
