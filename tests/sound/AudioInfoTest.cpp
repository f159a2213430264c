// Tags and lengths of sound files as TagLib and other programs write them.
#include "sound/AudioInfo.h"

#include "TagFiles.h"
#include "WavFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string_view>

namespace {

using sound::AudioInfo;
using namespace std::string_view_literals;

// What a load must report for one case; year is unsigned so that 70000 fits, and genreNumber is
// compared even where the genre is free text, where the cases expect 255.
struct Expected {
  QString artist, title, genre;
  quint32 year;
  int genreNumber;
};

// make writes the case's file into the given folder and returns its path, or an empty path when
// writing or tagging failed, so a broken fixture shows up as such and not as a wrong tag.
struct TagCase {
  const char* name;
  std::function<QString(const QString& folder)> make;
  Expected want;
};
// Printing only the name keeps gtest from dumping the bytes of the std::function member when a
// case fails.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class ReadsTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(ReadsTags, AsTheFileHoldsThem) {
  // Each case gets its own temporary folder, so files of different cases never meet; they are
  // removed when dir goes out of scope.
  QTemporaryDir dir;
  const QString path = GetParam().make(dir.path());
  // An empty path means the fixture step failed; stopping here keeps load from being judged on a
  // file that was never made.
  ASSERT_FALSE(path.isEmpty());
  AudioInfo info;
  ASSERT_TRUE(info.load(path));
  const Expected& w = GetParam().want;
  EXPECT_EQ(info.artist(), w.artist);
  EXPECT_EQ(info.title(), w.title);
  EXPECT_EQ(info.genre(), w.genre);
  EXPECT_EQ(info.year(), w.year);
  EXPECT_EQ(info.genreNumber(), w.genreNumber);
}

// Copies the MP3 fixture as song.mp3 and writes v2 tags, plus v1 tags when v1 is given; a failed
// tagging returns an empty path, which the test catches.
QString mp3(const QString& folder, const TestTags& v2, const TestTags* v1 = nullptr) {
  const QString p = copyMp3Fixture(folder, "song.mp3");
  return tagMp3(p, v2, v1) ? p : QString();
}

// A half-second WAV with an INFO chunk, an ID3 chunk, both or neither; the two chunks carry
// different values, so the expected result shows which one load took.
QString wavWith(const QString& folder, const char* name, bool info, bool id3) {
  const QString p = folder + "/" + name;
  if (!writeWavMs(p, 500)) return {};
  if (info && !tagWavInfo(p, {"Info Artiest", "Info Titel", "Chanson", 1974})) return {};
  if (id3 && !tagWavId3(p, {"Id3 Artiest", "Id3 Titel", "Pop", 1983})) return {};
  return p;
}

// A WAV file with an INFO chunk of the given raw bytes.
QString wavWithInfo(const QString& folder, const char* name, const QList<InfoField>& fields) {
  // Unlike wavWith, the INFO texts are written as the given bytes, so a case chooses their
  // encoding itself.
  const QString p = folder + "/" + name;
  return writeWavMs(p, 500) && appendWavInfo(p, fields) ? p : QString();
}

// The last argument names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadsTags,
    ::testing::Values(
        TagCase{"mp3_id3v2_before_id3v1",
                [](const QString& f) {
                  // Both tag versions hold different values and the expected ones are the v2
                  // values, so v2 must win when both are present.
                  TestTags v1{"Old Artist", "Old Title", "Blues", 1970};
                  return mp3(f, {"Guns N' Roses", "Patience", "Rock", 1989}, &v1);
                },
                {"Guns N' Roses", "Patience", "Rock", 1989, 17}},
        TagCase{"mp3_id3v1_genre_number",
                [](const QString& f) {
                  // Only an ID3v1 tag whose genre is a number: 13 must come back both as that
                  // number and as the text Pop, with no title and year 0.
                  const QString p = copyMp3Fixture(f, "v1.mp3");
                  return tagMp3Id3v1Genre(p, "Cher", 13) ? p : QString();
                },
                {"Cher", "", "Pop", 0, 13}},
        TagCase{"mp3_free_genre_and_accents",
                [](const QString& f) { return mp3(f, {"Édith Piaf", "Non, je ne regrette rien", "Nederpop", 1960}); },
                {"Édith Piaf", "Non, je ne regrette rien", "Nederpop", 1960, 255}},
        TagCase{"control_characters_become_blanks",
                [](const QString& f) { return mp3(f, {"AC\r\nDC", "Back\tIn Black", "Rock", 1980}); },
                {"AC  DC", "Back In Black", "Rock", 1980, 17}},
        TagCase{"direction_overrides_become_blanks",
                [](const QString& f) {
                  // Each override or isolate character turns into exactly one blank, so the
                  // letters keep their places between a leading and a trailing blank.
                  return mp3(f, {"\u202EABBA\u202C", "\u2067Waterloo\u2069", "Pop", 1974});
                },
                {" ABBA ", " Waterloo ", "Pop", 1974, 13}},
        TagCase{"wav_riff_info", [](const QString& f) { return wavWith(f, "info.wav", true, false); },
                {"Info Artiest", "Info Titel", "Chanson", 1974, 102}},
        TagCase{"wav_id3_chunk_before_info", [](const QString& f) { return wavWith(f, "both.wav", true, true); },
                {"Id3 Artiest", "Id3 Titel", "Pop", 1983, 13}},
        TagCase{"wav_without_tags", [](const QString& f) { return wavWith(f, "bare.wav", false, false); },
                {"", "", "", 0, 255}},
        // INFO texts as Windows tools write them (Windows-1252), and as others do (UTF-8).
        TagCase{"wav_info_in_windows_1252",
                [](const QString& f) {
                  // Bytes that are not valid UTF-8; the expected strings are what load must make
                  // of them read as Windows-1252.
                  return wavWithInfo(f, "cp1252.wav", {{"IART", "Caf\xE9 Del Mar"},
                                                       {"INAM", "Cr\xE8me \x84" "br\xFBl\xE9" "e\x93"},
                                                       {"IGNR", "Chill\x96Out"},
                                                       {"ICRD", "1998"}});
                },
                {"Café Del Mar", "Crème „brûlée“", "Chill–Out", 1998, 255}},
        TagCase{"wav_info_in_utf8",
                [](const QString& f) {
                  // The same fields as valid UTF-8, which load must tell apart from Windows-1252
                  // without being told; the ICRD date 1974-03-02 gives the year 1974.
                  return wavWithInfo(f, "utf8.wav", {{"IART", "Caf\xC3\xA9 Del Mar"},
                                                     {"INAM", "\xE2\x80\x9EOp\xE2\x80\x9C"},
                                                     {"IGNR", "Chanson"},
                                                     {"ICRD", "1974-03-02"}});
                },
                {"Café Del Mar", "„Op“", "Chanson", 1974, 102}},
        // A year is taken whole: the date it may be part of dropped, five figures kept.
        TagCase{"mp3_id3v2_date_with_day",
                [](const QString& f) {
                  const QString p = copyMp3Fixture(f, "date.mp3");
                  // Only artist and a dated year are written, so title and genre come back empty
                  // and the genre number is 255; of 1991-02-04 only 1991 counts.
                  return tagMp3Date(p, "Queen", "1991-02-04") ? p : QString();
                },
                {"Queen", "", "", 1991, 255}},
        TagCase{"mp3_id3v2_year_of_five_figures",
                [](const QString& f) { return mp3(f, {"Future Band", "Later", "Pop", 70000}); },
                {"Future Band", "Later", "Pop", 70000, 13}},
        TagCase{"mp3_named_wav", [](const QString& f) {
                  // A tagged MP3 given an upper-case .WAV name; the expected tags show it must
                  // still be read by what it holds, not by its extension.
                  const QString p = mp3(f, {"Queen", "Innuendo", "Rock", 1991});
                  const QString to = f + "/disguised.WAV";
                  return QFile::rename(p, to) ? to : QString();
                },
                {"Queen", "Innuendo", "Rock", 1991, 17}}),
    [](const auto& info) { return std::string(info.param.name); });

// One AudioInfo reused: loading an untagged WAV after a tagged MP3 must reset every field the
// first load set, and take length and name from the new file.
TEST(AudioInfo, ALoadClearsWhatTheLoadBeforeGave) {
  QTemporaryDir dir;
  const QString tagged = mp3(dir.path(), {"Queen", "Innuendo", "Rock", 1991});
  const QString bare = dir.filePath("bare.wav");
  ASSERT_TRUE(writeWavMs(bare, 1230));
  AudioInfo info;
  ASSERT_TRUE(info.load(tagged));
  ASSERT_EQ(info.artist(), "Queen");
  ASSERT_TRUE(info.load(bare));
  EXPECT_EQ(info.artist(), "");
  EXPECT_EQ(info.title(), "");
  EXPECT_EQ(info.genre(), "");
  EXPECT_EQ(info.year(), 0u);
  EXPECT_EQ(info.genreNumber(), 255);
  EXPECT_EQ(info.lengthMs(), 1230);
  EXPECT_EQ(info.fileName(), bare);

  // A failed load clears too: after a folder the artist is empty and lengthMs holds no value at
  // all, rather than zero.
  EXPECT_FALSE(info.load(dir.path())) << "a folder";
  EXPECT_EQ(info.artist(), "");
  EXPECT_FALSE(info.lengthMs().has_value());
  // A path that names nothing fails the same way.
  EXPECT_FALSE(info.load(dir.filePath("missing.mp3")));
}

// Outside text as labels show it: what breaks a line or turns the writing
// direction over becomes a blank; letters of any script, and the marks that
// only give a neutral character a direction, stay.
struct PlainCase {
  const char* name;
  std::u16string_view in, out;  // a view keeps a NUL inside the text
};
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainText : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainText, BecomesWhatALabelShows) {
  // Builds the QString from the view's pointer and length, so the NUL inside
  // line_breaks_tab_and_nul survives instead of ending the text.
  const auto text = [](std::u16string_view v) { return QString::fromUtf16(v.data(), qsizetype(v.size())); };
  EXPECT_EQ(sound::plainText(text(GetParam().in)), text(GetParam().out));
}

// Each replaced character yields exactly one blank, so \r\n becomes two; the direction marks and
// joiners pass through untouched.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlainText,
    ::testing::Values(PlainCase{"plain_text_stays", u"Édith Piaf"sv, u"Édith Piaf"sv},
                      PlainCase{"line_breaks_tab_and_nul", u"a\r\nb\tc\0d"sv, u"a  b c d"sv},
                      PlainCase{"line_and_paragraph_separators", u"a\u2028b\u2029c"sv, u"a b c"sv},
                      PlainCase{"right_to_left_override", u"\u202Eeinaj\u202C"sv, u" einaj "sv},
                      PlainCase{"left_to_right_override", u"\u202Dabc"sv, u" abc"sv},
                      PlainCase{"embeddings", u"\u202Aab\u202Bcd\u202C"sv, u" ab cd "sv},
                      PlainCase{"isolates", u"\u2066a\u2067b\u2068c\u2069"sv, u" a b c "sv},
                      PlainCase{"direction_marks_stay", u"a\u200Eb\u200Fc\u061Cd"sv, u"a\u200Eb\u200Fc\u061Cd"sv},
                      PlainCase{"joiners_stay", u"a\u200Db\u200Cc"sv, u"a\u200Db\u200Cc"sv},
                      PlainCase{"right_to_left_letters_stay", u"\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645"sv,
                                u"\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645"sv}),
    [](const auto& info) { return std::string(info.param.name); });

// An APE tag can hold a year above 65535; 70000 must come back as stored, not reduced to fit 16
// bits.
TEST(AudioInfo, AYearBeyondSixteenBitsIsGivenAsTheFileHoldsIt) {
  QTemporaryDir dir;
  const QString p = copyMp3Fixture(dir.path(), "y.mp3");
  ASSERT_TRUE(tagMp3Ape(p, {"Artiest", "Titel", "Pop", 70000}));
  AudioInfo info;
  ASSERT_TRUE(info.load(p));
  EXPECT_EQ(info.year(), 70000u);
}

}  // namespace
