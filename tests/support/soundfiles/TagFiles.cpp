/*
 * Writes test tags into MP3 and WAV files through TagLib, plus an INFO chunk appender that edits
 * the RIFF bytes directly. Each TagLib function opens the file without reading audio properties,
 * returns false for a file TagLib cannot parse, sets the tag in question and saves only the named
 * tag types; the MP3 saves strip the others. QStrings cross as UTF-8, and paths in the file
 * system's encoding.
 */
#include "TagFiles.h"

#include <QFile>
#include <QtEndian>
#include <apetag.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>
#include <wavfile.h>

namespace {

TagLib::String str(const QString& s) { return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8); }

void put(TagLib::Tag* t, const TestTags& v) {
  t->setArtist(str(v.artist));
  t->setTitle(str(v.title));
  t->setGenre(str(v.genre));
  t->setYear(v.year);
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

QString copyMp3Fixture(const QString& folder, const QString& name) {
  const QString to = folder + "/" + name;
  QFile::remove(to);
  if (!QFile::copy(QStringLiteral(QUARNEL_FIXTURES "/catalogues/new-cd/pop/sky.mp3"), to)) return {};
  // The copy keeps the fixture's permissions, so the owner is given write access here for the tag
  // writes that follow.
  QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  TagLib::MPEG::File f(native(to).constData(), false);
  // Any tag the fixture carries is removed, so tests start from an untagged file.
  f.strip(TagLib::MPEG::File::AllTags);
  return f.isValid() ? to : QString();
}

bool tagMp3(const QString& path, const TestTags& v2, const TestTags* v1) {
  TagLib::MPEG::File f(native(path).constData(), false);
  if (!f.isValid()) return false;
  put(f.ID3v2Tag(true), v2);
  int which = TagLib::MPEG::File::ID3v2;
  if (v1) {
    put(f.ID3v1Tag(true), *v1);
    which |= TagLib::MPEG::File::ID3v1;
  }
  // StripOthers removes every tag not in which: an APE tag, and an ID3v1 tag when v1 is null.
  return f.save(which, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

bool tagMp3Id3v1Genre(const QString& path, const QString& artist, int genreNumber) {
  TagLib::MPEG::File f(native(path).constData(), false);
  if (!f.isValid()) return false;
  TagLib::ID3v1::Tag* t = f.ID3v1Tag(true);
  t->setArtist(str(artist));
  t->setGenreNumber(genreNumber);
  // Only ID3v1 is kept; any ID3v2 tag is removed.
  return f.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

bool tagMp3Ape(const QString& path, const TestTags& tags) {
  TagLib::MPEG::File f(native(path).constData(), false);
  if (!f.isValid()) return false;
  put(f.APETag(true), tags);
  return f.save(TagLib::MPEG::File::APE, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

bool tagWavInfo(const QString& path, const TestTags& tags) {
  TagLib::RIFF::WAV::File f(native(path).constData(), false);
  if (!f.isValid()) return false;
  put(f.InfoTag(), tags);
  // StripNone leaves the file's other tag chunk as it was.
  return f.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripNone);
}

bool tagWavId3(const QString& path, const TestTags& tags) {
  TagLib::RIFF::WAV::File f(native(path).constData(), false);
  if (!f.isValid()) return false;
  put(f.ID3v2Tag(), tags);
  return f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone);
}

bool appendWavInfo(const QString& path, const QList<InfoField>& fields) {
  auto le32 = [](quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
  };
  QByteArray info("INFO");
  for (const InfoField& f : fields) {
    // Each value is stored with its NUL, and its size counts the NUL; an odd size gets a pad byte
    // that is not counted: IART with Abba gives 4 + 4 + 5 + 1 = 14 bytes.
    QByteArray value = f.bytes + '\0';
    info += f.id + le32(static_cast<quint32>(value.size())) + value;
    if (value.size() % 2) info += '\0';
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  QByteArray all = file.readAll();
  if (all.size() < 12 || !all.startsWith("RIFF")) return false;
  // Pads the existing data to an even length before the LIST chunk is appended.
  if (all.size() % 2) all += '\0';
  all += "LIST" + le32(static_cast<quint32>(info.size())) + info;
  // The RIFF size counts everything after the first 8 bytes; the file only grows, so writing it
  // whole from the start needs no truncation.
  const QByteArray riffSize = le32(static_cast<quint32>(all.size() - 8));
  all.replace(4, 4, riffSize);
  return file.seek(0) && file.write(all) == all.size();
}

bool tagMp3Date(const QString& path, const QString& artist, const QString& date) {
  TagLib::MPEG::File f(native(path).constData(), false);
  if (!f.isValid()) return false;
  TagLib::ID3v2::Tag* t = f.ID3v2Tag(true);
  t->setArtist(str(artist));
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TDRC", TagLib::String::UTF8);
  frame->setText(str(date));
  // The tag takes ownership of the frame, which is added beside any TDRC frame the file already
  // has.
  t->addFrame(frame);
  return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}
