/*
 * Tests of IniFile reading and writing a real file on disk. Sections and keys are matched without
 * regard to case, values are returned untrimmed, and absent entries read as empty. A write
 * rewrites only its own line or adds one, keeping comments, line endings and the file's byte
 * encoding.
 */
#include "TestSupport.h"

#include "platform/IniFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// An open failure is not checked, so a missing file reads as an empty array.
QByteArray readAll(const QString& p) {
  QFile f(p);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The spaces around " /data/db " are kept, and a missing key and a missing section both read as
// empty, just like a key with an empty value.
TEST(IniFile, ReadsCaseBlindAndUntrimmed) {
  TempInstall inst;
  inst.writeIni("; comment\r\n[Files]\r\nDatabasepath= /data/db \r\n[export]\r\nSHOWLIST=1\r\nEmpty=\r\n");
  IniFile ini(inst.iniPath());
  EXPECT_EQ(ini.read("files", "DATABASEPATH"), " /data/db ");
  EXPECT_EQ(ini.read("Export", "ShowList"), "1");
  EXPECT_EQ(ini.read("Export", "Empty"), "");
  EXPECT_EQ(ini.read("Export", "Missing"), "");
  EXPECT_EQ(ini.read("Nosection", "ShowList"), "");
}

// An existing key is rewritten in the case the caller gave ("Classhour"). A new key goes at the
// end of its section, before the blank line, and a new section is appended after a blank line.
TEST(IniFile, WriteKeepsTheRestOfTheFile) {
  TempInstall inst;
  inst.writeIni("; keep this comment\r\n[Defaults]\r\nClassHour=4\r\nOther=x\r\n\r\n[Ripper]\r\nRipMode=2\r\n");
  IniFile ini(inst.iniPath());
  ini.write("Defaults", "Classhour", 12);
  ini.write("Defaults", "HitsHour", 3);
  ini.write("Export", "AutoExport", 1);
  EXPECT_EQ(readAll(inst.iniPath()),
            QByteArray("; keep this comment\r\n[Defaults]\r\nClasshour=12\r\nOther=x\r\nHitsHour=3\r\n\r\n"
                       "[Ripper]\r\nRipMode=2\r\n\r\n[Export]\r\nAutoExport=1\r\n"));
}

// A value with a line break would add lines of its own, here a fake [Export] section, so the write
// throws and the file stays byte for byte the same.
TEST(IniFile, RefusesValuesWithLineBreaks) {
  TempInstall inst;
  inst.writeIni("[Files]\nDatabasepath=/a\n");
  IniFile ini(inst.iniPath());
  EXPECT_THROW(ini.write("Files", "Databasepath", "/a\n[Export]\nSynchro=1"), IniError);
  EXPECT_EQ(readAll(inst.iniPath()), QByteArray("[Files]\nDatabasepath=/a\n"));
}

// 4096 bytes of varied values, a 100 KiB line and lines holding only "=", "[" and "]": reading
// must give an empty result rather than fail.
TEST(IniFile, JunkAndHugeLinesReadAsEmpty) {
  TempInstall inst;
  QByteArray junk;
  for (int i = 0; i < 4096; ++i) junk.append(char(i * 37 % 256));
  junk.append(QByteArray(100 * 1024, 'x'));
  junk.append("\n=\n[\n]\n");
  QFile f(inst.iniPath());
  f.open(QIODevice::WriteOnly);
  f.write(junk);
  f.close();
  IniFile ini(inst.iniPath());
  EXPECT_EQ(ini.read("Files", "Databasepath"), "");
}

// The byte 0xFA is not valid UTF-8 here, so the file is read as Latin-1 and returns "Música". A
// later write must keep that byte as a single byte instead of re-encoding it.
TEST(IniFile, LatinOneFileKeepsItsEncoding) {
  TempInstall inst;
  QFile f(inst.iniPath());
  f.open(QIODevice::WriteOnly);
  f.write("[Files]\r\nDatabasepath=C:\\M\xfasica\r\n");
  f.close();
  IniFile ini(inst.iniPath());
  EXPECT_EQ(ini.read("Files", "Databasepath"), QString::fromUtf8("C:\\Música"));
  ini.write("Files", "ExportPath", "/x");
  EXPECT_EQ(readAll(inst.iniPath()), QByteArray("[Files]\r\nDatabasepath=C:\\M\xfasica\r\nExportPath=/x\r\n"));
}

}  // namespace
