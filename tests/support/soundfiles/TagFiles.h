#pragma once
// Tags written into test files with TagLib, as other programs write them.
#include <QByteArray>
#include <QList>
#include <QString>

struct TestTags {
  QString artist, title, genre;
  unsigned year = 0;
};

// An MP3 of about a second and a half (a copy of a catalogue fixture) without tags.
QString copyMp3Fixture(const QString& folder, const QString& name);
// ID3v2 (2.4) and, when given, a separate ID3v1 tag.
bool tagMp3(const QString& path, const TestTags& v2, const TestTags* v1 = nullptr);
// A genre by its ID3v1 number only.
bool tagMp3Id3v1Genre(const QString& path, const QString& artist, int genreNumber);
// An APE tag only (its year is not cut to four figures).
bool tagMp3Ape(const QString& path, const TestTags& tags);
// RIFF INFO chunk of a WAV file, and its id3 chunk.
bool tagWavInfo(const QString& path, const TestTags& tags);
bool tagWavId3(const QString& path, const TestTags& tags);
// A RIFF INFO chunk of raw bytes appended to a WAV file, as a Windows tool
// writes it (each value NUL-ended, in the bytes given: Windows-1252 or UTF-8).
struct InfoField {
  QByteArray id;     // "IART", "INAM", "IGNR", "ICRD"
  QByteArray bytes;  // the value without its NUL
};
bool appendWavInfo(const QString& path, const QList<InfoField>& fields);
// An ID3v2 (2.4) tag whose recording time is the given text ("1989-05-01").
bool tagMp3Date(const QString& path, const QString& artist, const QString& date);
