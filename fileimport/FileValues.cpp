#include "fileimport/FileValues.h"

#include "fileimport/SoundFolder.h"
#include "sound/AudioInfo.h"

#include <limits>

namespace audioimport {

namespace {
const QString kUnknown = QStringLiteral("Onbekend");
}

TagValues tagOf(const sound::AudioInfo& info) {
  return {info.artist(), info.title(), info.genre(), static_cast<qint64>(info.year())};
}

bool tagNamesGenre(const QString& genre) {
  return !genre.isEmpty() && genre.toUpper() != QLatin1String("OTHER");
}

NameSplit splitName(const QString& fileName, const QString& separator) {
  const QString sequence = QLatin1Char(' ') + separator + QLatin1Char(' ');
  const qsizetype at = fileName.indexOf(sequence, 0, Qt::CaseSensitive);
  if (at < 0) return {kUnknown, kUnknown};
  const QString rest = fileName.mid(at + sequence.size());
  return {fileName.left(at), rest.left(qMax<qsizetype>(0, rest.size() - 4))};
}

FileValues fileValues(const RunSettings& s, const QString& fileName, const TagValues& tag) {
  FileValues v;
  v.language = s.language;
  v.tempo = s.tempo;
  v.genre = s.genre;
  v.year = s.year;
  // The name as it is shown: a name that is not UTF-8 in its readable spelling.
  const NameSplit byName = splitName(storedName(fileName), s.separator);
  v.performer = byName.performer;
  v.title = byName.title;
  if (s.method == Method::Mpeg) {
    // A tag counts for the names only when it has both.
    if (s.namesFromTag && !tag.artist.isEmpty() && !tag.title.isEmpty()) {
      v.performer = tag.artist;
      v.title = tag.title;
    }
    if (s.genreFromTag && tagNamesGenre(tag.genre)) v.genre = tag.genre;
    // Any year the tag gives, unchecked, as long as the column can hold it.
    if (s.yearFromTag && tag.year > 0 && tag.year <= std::numeric_limits<qint16>::max())
      v.year = static_cast<qint16>(tag.year);
  }  // WAV files take everything but the names from the wizard
  // Outside text made plain: a line break, tab or DEL in a file name (or a
  // tag) is a blank in the stored names.
  v.performer = sound::plainText(v.performer);
  v.title = sound::plainText(v.title);
  return v;
}

}  // namespace audioimport
