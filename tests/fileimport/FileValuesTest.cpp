// The values a sound file gives its track, from files written and tagged here
// and read as the import reads them.
#include "fileimport/FileValues.h"
#include "core/NativeName.h"
#include "sound/AudioInfo.h"

#include "CaseNames.h"
#include "TagFiles.h"
#include "WavFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using audioimport::FileValues;
using audioimport::Method;
using audioimport::RunSettings;

struct ValuesCase {
  const char* name;
  Method method;
  QString fileName;
  std::function<bool(const QString& path)> tag;  // tags the written file; empty: no tag
  std::function<void(RunSettings&)> settings;   // changes to the defaults below
  QString performer, title, genre;
  qint16 year;
};
void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }

RunSettings defaults(Method m) {
  RunSettings s;
  s.method = m;
  s.separator = QStringLiteral("-");
  s.language = QStringLiteral("Nederlands");
  s.tempo = QStringLiteral("Medium");
  s.genre = QStringLiteral("Pop");
  s.year = 1999;
  return s;
}

std::function<bool(const QString&)> mp3Tag(QString artist, QString title, QString genre = {}, unsigned year = 0) {
  return [=](const QString& path) { return tagMp3(path, TestTags{artist, title, genre, year}); };
}

class PerFileValues : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(PerFileValues, ComeFromTheNameTheTagAndTheDefaults) {
  const ValuesCase& c = GetParam();
  QTemporaryDir dir;
  QString path;
  if (c.method == Method::Wav) {
    path = dir.path() + "/" + c.fileName;
    ASSERT_TRUE(writeWavMs(path, 500));
  } else {
    path = copyMp3Fixture(dir.path(), c.fileName);
    ASSERT_FALSE(path.isEmpty());
  }
  if (c.tag) ASSERT_TRUE(c.tag(path));
  RunSettings s = defaults(c.method);
  if (c.settings) c.settings(s);

  sound::AudioInfo info;
  info.load(path, c.method == Method::Mpeg ? sound::FileKind::Mpeg : sound::FileKind::Any);
  const FileValues v = audioimport::fileValues(s, c.fileName, audioimport::tagOf(info));
  EXPECT_EQ(v.performer, c.performer);
  EXPECT_EQ(v.title, c.title);
  EXPECT_EQ(v.genre, c.genre);
  EXPECT_EQ(v.year, c.year);
  EXPECT_EQ(v.language, "Nederlands");
  EXPECT_EQ(v.tempo, "Medium");
}

auto separator(const char* sep) {
  return [sep](RunSettings& s) { s.separator = QString::fromUtf8(sep); };
}

const ValuesCase kCases[] = {
    // The file-name split
    {"wav name split", Method::Wav, "Artist - Title.wav", {}, {}, "Artist", "Title", "Pop", 1999},
    {"split at the first separator only", Method::Mpeg, "Artist - Part - Two.mp3", {}, {}, "Artist", "Part - Two", "Pop", 1999},
    {"no blank after the separator", Method::Wav, "Artist -Title.wav", {}, {}, "Onbekend", "Onbekend", "Pop", 1999},
    {"separator of two characters", Method::Mpeg, "Artist -- Title.mp3", {}, separator("--"), "Artist", "Title", "Pop", 1999},
    {"one dash does not split at two", Method::Mpeg, "Artist - Title.mp3", {}, separator("--"), "Onbekend", "Onbekend", "Pop", 1999},
    {"separator letters count their case", Method::Wav, "Artist X Title.wav", {}, separator("x"), "Onbekend", "Onbekend", "Pop", 1999},
    {"blanks are kept", Method::Wav, "Artist  - Title.wav", {}, {}, "Artist ", "Title", "Pop", 1999},
    {"four characters dropped from mpeg", Method::Mpeg, "Artist - Title.mpeg", {}, {}, "Artist", "Title.", "Pop", 1999},
    {"title shorter than an extension", Method::Mpeg, "Artist - a.b", {}, {}, "Artist", "", "Pop", 1999},
    {"backslash is part of the name", Method::Wav, "AC\\DC - Live.wav", {}, {}, "AC\\DC", "Live", "Pop", 1999},
    // The tag of an MPEG file
    {"tag names win over the file name", Method::Mpeg, "Name - Song.mp3", mp3Tag("Tag Artist", "Tag Title"), {},
     "Tag Artist", "Tag Title", "Pop", 1999},
    {"tag without title gives way to the name", Method::Mpeg, "Name - Song.mp3", mp3Tag("Tag Artist", ""), {},
     "Name", "Song", "Pop", 1999},
    {"tag names off", Method::Mpeg, "Name - Song.mp3", mp3Tag("Tag Artist", "Tag Title"),
     [](RunSettings& s) { s.namesFromTag = false; }, "Name", "Song", "Pop", 1999},
    {"tag genre", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T", "Nederpop"), {}, "A", "T", "Nederpop", 1999},
    {"genre Other in any case gives the default", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T", "oThEr"), {},
     "A", "T", "Pop", 1999},
    {"no genre gives the default", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T"), {}, "A", "T", "Pop", 1999},
    {"id3v1 genre 0 is Blues", Method::Mpeg, "Name - Song.mp3",
     [](const QString& p) { return tagMp3Id3v1Genre(p, "A", 0); }, {}, "Name", "Song", "Blues", 1999},
    {"tag genre off", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T", "Nederpop"),
     [](RunSettings& s) { s.genreFromTag = false; }, "A", "T", "Pop", 1999},
    {"tag year 0 gives the default", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T", "", 0), {}, "A", "T", "Pop", 1999},
    {"tag year 1890 unchecked", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T", "", 1890), {}, "A", "T", "Pop", 1890},
    {"tag year 2031", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T", "", 2031), {}, "A", "T", "Pop", 2031},
    {"tag year off", Method::Mpeg, "Name - Song.mp3", mp3Tag("A", "T", "", 1890),
     [](RunSettings& s) { s.yearFromTag = false; }, "A", "T", "Pop", 1999},
    // MPEG audio under another name is read as MPEG
    {"mpg extension", Method::Mpeg, "Name - Song.mpg", mp3Tag("A", "T", "Rock", 1975), {}, "A", "T", "Rock", 1975},
    // Control characters of a name or a tag are blanks in the stored names
    {"line break tab and DEL in the name", Method::Wav, "Art\nist - Ti\ttle\x7f.wav", {}, {}, "Art ist", "Ti tle ",
     "Pop", 1999},
    {"control characters in the tag", Method::Mpeg, "Name - Song.mp3", mp3Tag("Tag\tArtist", "Line\nTitle\x7f"), {},
     "Tag Artist", "Line Title ", "Pop", 1999},
    // WAV files take only their names from the file
    {"wav tags are not looked at", Method::Wav, "Name - Song.wav",
     [](const QString& p) { return tagWavInfo(p, TestTags{"Tag Artist", "Tag Title", "Rock", 1975}); }, {},
     "Name", "Song", "Pop", 1999},
};
INSTANTIATE_TEST_SUITE_P(Files, PerFileValues, ::testing::ValuesIn(kCases), ReadableName());

// A name written by an older system in Latin-1 is split as it reads.
TEST(PerFileValuesOfALatin1Name, AreSplitInTheReadableSpelling) {
  const QString name = fileutil::fromNativeName("Caf\xe9 \x96 Cr\xe8me - Br\xfbl\xe9" "e.wav");
  ASSERT_TRUE(fileutil::holdsRawBytes(name));
  const FileValues v = audioimport::fileValues(defaults(Method::Wav), name, {});
  EXPECT_EQ(v.performer, QString::fromUtf8("Café – Crème"));
  EXPECT_EQ(v.title, QString::fromUtf8("Brûlée"));
}

TEST(PerFileValuesOfAnUnreadableFile, AreTheNameAndTheDefaultsNeverAnEarlierTag) {
  QTemporaryDir dir;
  const QString tagged = copyMp3Fixture(dir.path(), "First - One.mp3");
  ASSERT_TRUE(tagMp3(tagged, TestTags{"Tag Artist", "Tag Title", "Rock", 1975}));
  const QString damaged = dir.path() + "/Second - Two.mp3";
  QFile f(damaged);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, '\x5a'));
  f.close();

  sound::AudioInfo info;
  info.load(tagged, sound::FileKind::Mpeg);
  ASSERT_TRUE(info.lengthMs().has_value());
  info.load(damaged, sound::FileKind::Mpeg);
  const FileValues v = audioimport::fileValues(defaults(Method::Mpeg), "Second - Two.mp3", audioimport::tagOf(info));
  EXPECT_EQ(v.performer, "Second");
  EXPECT_EQ(v.title, "Two");
  EXPECT_EQ(v.genre, "Pop");
  EXPECT_EQ(v.year, 1999);
  EXPECT_FALSE(info.lengthMs().has_value());
}

}  // namespace
