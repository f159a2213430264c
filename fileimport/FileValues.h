#pragma once
// The values one sound file gives its track: performer and title from the
// file name or the file's tag, genre and year from the tag or the wizard's
// defaults, language and tempo from the defaults. Worked out afresh for every
// file: nothing carries over from the file before. A name that is not UTF-8
// is split in its readable spelling, and the performer and title are plain
// text: a control character (line break, tab, DEL) becomes a blank.
#include "fileimport/RunSettings.h"

#include <QString>

namespace sound {
class AudioInfo;
}

namespace audioimport {

// What a file's tag gave; empty texts and a year of 0 when it gave nothing
// (or could not be read).
struct TagValues {
  QString artist, title, genre;
  qint64 year = 0;
};
TagValues tagOf(const sound::AudioInfo& info);

// True when the tag names a genre the import takes: any genre but "Other".
bool tagNamesGenre(const QString& genre);

struct NameSplit {
  QString performer, title;
};
// "<performer> <separator> <title>.<ext>": split at the first occurrence of
// the separator between blanks (letter case counts), the title without the
// last four characters (the dot and a three-letter extension); "Onbekend"
// twice when the separator does not occur.
NameSplit splitName(const QString& fileName, const QString& separator);

struct FileValues {
  QString performer, title, genre, language, tempo;
  qint16 year = 0;
};
FileValues fileValues(const RunSettings& s, const QString& fileName, const TagValues& tag);

}  // namespace audioimport
