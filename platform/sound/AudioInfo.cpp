/*
 * Reads a sound file's artist, title, genre and year from its tags. It uses a WAV reader or an
 * MPEG reader, chosen by the given kind or, for any kind, by the file's first bytes. Tag text
 * passes through plainText, which turns control and line-separator characters into spaces.
 * lengthMs opens a decoder only when first asked and caches the answer, a failure included.
 */
#include "platform/sound/AudioInfo.h"

#include <QFile>
#include <QFileInfo>
#include <id3v1genres.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <mpegfile.h>
#include <tag.h>
#include <wavfile.h>

namespace sound {
namespace {

QString fromTag(const TagLib::String& s) { return plainText(QString::fromUtf8(s.toCString(true))); }

// A RIFF/WAVE header; anything else is read as MPEG audio with its ID3 tags.
bool looksLikeWav(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(12);
  // Twelve bytes: RIFF or RF64 at offset 0 and WAVE at offset 8. A shorter file is not taken as
  // WAV.
  return head.size() == 12 && (head.startsWith("RIFF") || head.startsWith("RF64")) && head.mid(8, 4) == "WAVE";
}

// A WAV file's id3 chunk and its RIFF INFO: each value from the id3 chunk
// when it has one, else from the INFO chunk.
struct WavTags {
  TagLib::String artist, title, genre;
  unsigned year = 0;
};

WavTags wavTags(TagLib::RIFF::WAV::File& f) {
  const TagLib::Tag* id3 = f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr;
  const TagLib::Tag* info = f.hasInfoTag() ? f.InfoTag() : nullptr;
  auto pick = [&](TagLib::String (TagLib::Tag::*get)() const) {
    // An empty id3 value falls through to INFO, so one file's fields can come from both chunks.
    if (id3 && !(id3->*get)().isEmpty()) return (id3->*get)();
    return info ? (info->*get)() : TagLib::String();
  };
  WavTags t{pick(&TagLib::Tag::artist), pick(&TagLib::Tag::title), pick(&TagLib::Tag::genre)};
  // A year of 0 means none, so a missing id3 year also falls back to INFO.
  t.year = (id3 && id3->year()) ? id3->year() : (info ? info->year() : 0);
  return t;
}

}  // namespace

QString plainText(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const auto cat = c.category();
    if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
      c = QLatin1Char(' ');
  }
  return out;
}

bool AudioInfo::load(const QString& path, FileKind kind) {
  *this = AudioInfo{};
  path_ = path;
  kind_ = kind;
  if (!isReadableRegularFile(path)) return false;
  const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  const bool wav = kind == FileKind::Wav || (kind == FileKind::Any && looksLikeWav(path));
  TagLib::String artist, title, genre;
  if (wav) {
    // false: only the tags are read, not the audio properties.
    TagLib::RIFF::WAV::File f(native.constData(), false);
    if (!f.isValid()) return false;
    const WavTags t = wavTags(f);
    artist = t.artist;
    title = t.title;
    genre = t.genre;
    year_ = t.year;
  } else {
    // ID3v2 before APE before ID3v1, value by value.
    TagLib::MPEG::File f(native.constData(), false);
    if (!f.isValid()) return false;
    const TagLib::Tag* tag = f.tag();
    artist = tag->artist();
    title = tag->title();
    genre = tag->genre();
    year_ = tag->year();
  }
  artist_ = fromTag(artist);
  title_ = fromTag(title);
  genre_ = fromTag(genre);
  // 255 marks an empty genre; any other value is the genre's index in the ID3v1 list.
  genreNumber_ = genre.isEmpty() ? 255 : TagLib::ID3v1::genreIndex(genre);
  return true;
}

std::optional<qint64> AudioInfo::lengthMs() const {
  if (!length_) {
    const auto d = path_.isEmpty() ? nullptr : Decoder::open(path_, kind_);
    // A failed open is cached too, as a set value holding nullopt, so it is not tried again.
    length_ = d ? std::optional<qint64>(d->lengthMs()) : std::nullopt;
  }
  return *length_;
}

}  // namespace sound
