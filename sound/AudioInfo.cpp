#include "sound/AudioInfo.h"

#include "core/NativeName.h"
#include "core/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <id3v1genres.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <mpegfile.h>
#include <tag.h>
#include <wavfile.h>

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace sound {
namespace {

QString fromTag(const TagLib::String& s) { return plainText(QString::fromUtf8(s.toCString(true))); }

// RIFF INFO texts: UTF-8 when the bytes are valid UTF-8, else Windows-1252,
// as the Windows tools that write most INFO chunks store them. A text ends at
// its first NUL (the chunk pads its values with them).
class InfoText : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) bytes.truncate(nul);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
      text.clear();
      for (const char b : bytes) text.append(encoding::fromWindows1252(static_cast<unsigned char>(b)));
    }
    return TagLib::String(text.toUtf8().toStdString(), TagLib::String::UTF8);
  }
};

// TagLib reads every INFO chunk through one handler of the whole program.
void readInfoAsWindowsTools() {
  static const InfoText handler;
  static const bool installed = [] {
    TagLib::RIFF::Info::Tag::setStringHandler(&handler);
    return true;
  }();
  (void)installed;
}

// A year as a tag writes it ("1989", "1989-05-01", "70000"): its leading
// figures, all of them, so that a year of five figures is not cut to four.
// 0 when the text does not start with a figure.
quint32 leadingYear(const TagLib::String& text) {
  const QString s = QString::fromUtf8(text.toCString(true)).trimmed();
  quint64 year = 0;
  for (const QChar c : s) {
    if (!c.isDigit() || c.unicode() > '9') break;
    year = std::min<quint64>(year * 10 + (c.unicode() - '0'), std::numeric_limits<quint32>::max());
  }
  return static_cast<quint32>(year);
}

// The recording time of an ID3v2 tag (a version 2.2 or 2.3 year is read as it).
quint32 id3v2Year(const TagLib::ID3v2::Tag* tag) {
  if (!tag) return 0;
  const TagLib::ID3v2::FrameList& frames = tag->frameList("TDRC");
  return frames.isEmpty() ? 0 : leadingYear(frames.front()->toString());
}

// A RIFF/WAVE header; anything else is read as MPEG audio with its ID3 tags.
bool looksLikeWav(const QString& path) {
  QFile f;
  const int fd = ::open(fileutil::nativeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  const QByteArray head = f.read(12);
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
    if (id3 && !(id3->*get)().isEmpty()) return (id3->*get)();
    return info ? (info->*get)() : TagLib::String();
  };
  WavTags t{pick(&TagLib::Tag::artist), pick(&TagLib::Tag::title), pick(&TagLib::Tag::genre)};
  t.year = f.hasID3v2Tag() ? id3v2Year(f.ID3v2Tag()) : 0;
  if (t.year == 0 && info) t.year = leadingYear(f.InfoTag()->fieldText("ICRD"));
  return t;
}

// The characters that open or close a run of another writing direction
// (embeddings, overrides, isolates and their ends): shown in a label they
// turn the text around them over. The marks U+200E, U+200F and U+061C only
// give a neutral character a direction, and stay.
bool turnsDirection(QChar c) {
  switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
      return true;
    default:
      return false;
  }
}

}  // namespace

QString plainText(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const auto cat = c.category();
    if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph ||
        turnsDirection(c))
      c = QLatin1Char(' ');
  }
  return out;
}

bool AudioInfo::load(const QString& path, FileKind kind) {
  *this = AudioInfo{};
  path_ = path;
  kind_ = kind;
  if (!isReadableRegularFile(path)) return false;
  const QByteArray native = fileutil::nativeName(QFileInfo(path).absoluteFilePath());
  const bool wav = kind == FileKind::Wav || (kind == FileKind::Any && looksLikeWav(path));
  TagLib::String artist, title, genre;
  if (wav) {
    readInfoAsWindowsTools();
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
    year_ = f.hasID3v2Tag() ? id3v2Year(f.ID3v2Tag()) : 0;
    if (year_ == 0) year_ = tag->year();
  }
  artist_ = fromTag(artist);
  title_ = fromTag(title);
  genre_ = fromTag(genre);
  genreNumber_ = genre.isEmpty() ? 255 : TagLib::ID3v1::genreIndex(genre);
  return true;
}

std::optional<qint64> AudioInfo::lengthMs() const {
  if (!length_) {
    const auto d = path_.isEmpty() ? nullptr : Decoder::open(path_, kind_);
    length_ = d ? std::optional<qint64>(d->lengthMs()) : std::nullopt;
  }
  return *length_;
}

}  // namespace sound
