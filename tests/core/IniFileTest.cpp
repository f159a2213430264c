/*
 * Tests IniFile against a settings file in a TempInstall. A read matches the section and key
 * whatever their case and returns the value with its spaces. A write changes only its own line and
 * adds missing keys and sections. The file keeps its line ends and its Latin-1 or UTF-8 encoding.
 * Values with line breaks are refused, and a file that cannot be read is never written. A batch
 * write puts all its values on disk in one rename, or refuses them all.
 */
#include "CoreTestSupport.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives the raw bytes on disk so that each check sees line ends and encoding exactly; a file that
// cannot be opened reads as an empty array.
QByteArray readAll(const QString& p) {
  QFile f(p);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TEST(IniFile, ReadsCaseBlindAndUntrimmed) {
  TempInstall inst;
  inst.writeIni("; comment\r\n[Files]\r\nDatabasepath= /data/db \r\n[export]\r\nSHOWLIST=1\r\nEmpty=\r\n");
  IniFile ini(inst.iniPath());
  // Section and key match in any case, and the spaces around the value are kept.
  EXPECT_EQ(ini.read("files", "DATABASEPATH"), " /data/db ");
  EXPECT_EQ(ini.read("Export", "ShowList"), "1");
  EXPECT_EQ(ini.read("Export", "Empty"), "");
  // A missing key or a missing section reads the same as an empty value.
  EXPECT_EQ(ini.read("Export", "Missing"), "");
  EXPECT_EQ(ini.read("Nosection", "ShowList"), "");
}

TEST(IniFile, WriteKeepsTheRestOfTheFile) {
  TempInstall inst;
  inst.writeIni("; keep this comment\r\n[Defaults]\r\nClassHour=4\r\nOther=x\r\n\r\n[Ripper]\r\nRipMode=2\r\n");
  IniFile ini(inst.iniPath());
  // The existing line takes the written spelling "Classhour" and keeps its place before Other.
  ini.write("Defaults", "Classhour", 12);
  // A key new to an existing section goes after that section's last key and before the blank line
  // that separates it from the next section.
  ini.write("Defaults", "HitsHour", 3);
  // A missing section is added at the end after a blank line, with the file's CRLF line ends.
  ini.write("Export", "AutoExport", 1);
  EXPECT_EQ(readAll(inst.iniPath()),
            QByteArray("; keep this comment\r\n[Defaults]\r\nClasshour=12\r\nOther=x\r\nHitsHour=3\r\n\r\n"
                       "[Ripper]\r\nRipMode=2\r\n\r\n[Export]\r\nAutoExport=1\r\n"));
}

TEST(IniFile, RefusesValuesWithLineBreaks) {
  TempInstall inst;
  inst.writeIni("[Files]\nDatabasepath=/a\n");
  IniFile ini(inst.iniPath());
  // The value would slip in a section of its own, so the write throws IniError and leaves the file
  // byte for byte as it was.
  EXPECT_THROW(ini.write("Files", "Databasepath", "/a\n[Export]\nSynchro=1"), IniError);
  EXPECT_EQ(readAll(inst.iniPath()), QByteArray("[Files]\nDatabasepath=/a\n"));
}

TEST(IniFile, JunkAndHugeLinesReadAsEmpty) {
  TempInstall inst;
  QByteArray junk;
  // Because 37 is odd, i * 37 % 256 visits every byte value once in each run of 256, so each value
  // appears 16 times in the 4096 bytes.
  for (int i = 0; i < 4096; ++i) junk.append(char(i * 37 % 256));
  junk.append(QByteArray(100 * 1024, 'x'));
  // After a 100 KiB line with no break come lines holding only "=", "[" and "]"; none of them may
  // yield a section or a key.
  junk.append("\n=\n[\n]\n");
  QFile f(inst.iniPath());
  f.open(QIODevice::WriteOnly);
  f.write(junk);
  f.close();
  IniFile ini(inst.iniPath());
  EXPECT_EQ(ini.read("Files", "Databasepath"), "");
}

TEST(IniFile, LatinOneFileKeepsItsEncoding) {
  TempInstall inst;
  QFile f(inst.iniPath());
  f.open(QIODevice::WriteOnly);
  // The single byte after "M" is not valid UTF-8, so the file is read as Latin-1, and the appended
  // line must keep that byte unchanged.
  f.write("[Files]\r\nDatabasepath=C:\\M\xfasica\r\n");
  f.close();
  IniFile ini(inst.iniPath());
  EXPECT_EQ(ini.read("Files", "Databasepath"), QString::fromUtf8("C:\\Música"));
  ini.write("Files", "ExportPath", "/x");
  EXPECT_EQ(readAll(inst.iniPath()), QByteArray("[Files]\r\nDatabasepath=C:\\M\xfasica\r\nExportPath=/x\r\n"));
}

// Only the replaced line made this file invalid UTF-8; written back in Latin-1
// its other line ("Ã¸" as two Latin-1 characters) would read as UTF-8 "ø".
TEST(IniFile, ALatinOneFileThatWouldReadAsUtf8IsWrittenInUtf8) {
  TempInstall inst;
  QFile f(inst.iniPath());
  f.open(QIODevice::WriteOnly);
  f.write("[Files]\r\nDatabasepath=C:\\M\xfasica\r\nExportPath=/\xc3\xb8\r\n");
  f.close();
  IniFile ini(inst.iniPath());
  const QString before = ini.read("Files", "ExportPath");
  EXPECT_EQ(before, QString::fromLatin1("/\xc3\xb8"));
  ini.write("Files", "Databasepath", "/data");
  // The other value must read back as the same two characters after the file is rewritten.
  EXPECT_EQ(ini.read("Files", "ExportPath"), before);
  EXPECT_EQ(ini.read("Files", "Databasepath"), "/data");
}

// A file whose line ends were converted twice ("\r\r\n"), or that ends in a
// stray CR: the CRs belong to the line end, never to a value.
TEST(IniFile, StrayCarriageReturnsAtALineEndAreNoPartOfTheValue) {
  TempInstall inst;
  // The last line ends in two CRs and has no LF.
  inst.writeIni("[Files]\r\r\nDatabasepath=/data\r\r\nExportPath=/export\r\r");
  IniFile ini(inst.iniPath());
  EXPECT_EQ(ini.read("Files", "Databasepath"), "/data");
  EXPECT_EQ(ini.read("Files", "ExportPath"), "/export");
  // The rewrite must not turn any of the stray CRs into part of a value.
  ini.write("Export", "AutoExport", 1);
  EXPECT_EQ(ini.read("Files", "Databasepath"), "/data");
  EXPECT_EQ(ini.read("Files", "ExportPath"), "/export");
  EXPECT_EQ(ini.read("Export", "AutoExport"), "1");
}

TEST(IniFile, ASectionLineWithACommentIsRecognised) {
  TempInstall inst;
  // A section line still opens its section when only spaces or a tab and a comment follow the "]";
  // any other text after the "]" opens no section.
  inst.writeIni("[Files] ; where the databases are\r\nDatabasepath=/a\r\n[Export]\t# flags\r\nShowList=1\r\n"
                "[Defaults]x\r\nClassHour=3\r\n");
  IniFile ini(inst.iniPath());
  EXPECT_EQ(ini.read("Files", "Databasepath"), "/a");
  EXPECT_EQ(ini.read("Export", "ShowList"), "1");
  EXPECT_EQ(ini.read("Defaults", "ClassHour"), "");  // "[Defaults]x" opens no section
  ini.write("Files", "Databasepath", "/b");
  // Only the Databasepath line changes; each section line keeps its trailing comment.
  EXPECT_EQ(readAll(inst.iniPath()),
            QByteArray("[Files] ; where the databases are\r\nDatabasepath=/b\r\n[Export]\t# flags\r\nShowList=1\r\n"
                       "[Defaults]x\r\nClassHour=3\r\n"));
}

TEST(IniFile, AFileThatCannotBeReadIsNeverWritten) {
  TempInstall inst;
  const QByteArray text = "; the station's own settings\r\n[Files]\r\nDatabasepath=/data\r\n[CDDB]\r\nServer=x\r\n";
  inst.writeIni(QString::fromLatin1(text));
  // Others may write the file and its folder, but not read the file.
  openToOthers(inst.programFolder());
  QFile::setPermissions(inst.programFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
  QFile::setPermissions(inst.iniPath(), QFileDevice::WriteOwner | QFileDevice::WriteOther);
  // The lambda runs as another user. When no such user is available it returns kNoUnprivilegedUser
  // and the test is skipped.
  const QString answer = asUnprivilegedUser([&] {
    const QString unreadable = IniFile(inst.iniPath()).unreadable() ? "unreadable|" : "readable|";
    try {
      IniFile(inst.iniPath()).write("Files", "ExportPath", "/export");
      return unreadable + QStringLiteral("written");
    } catch (const IniError& e) {
      return unreadable + e.message();
    }
  });
  // Permissions are restored before any check so that the file can be read and the temporary
  // install removed whatever the answer.
  QFile::setPermissions(inst.iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile::setPermissions(inst.programFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();
  EXPECT_TRUE(answer.startsWith("unreadable|")) << answer.toStdString();
  // The IniError message must carry the program's wording that the file cannot be read.
  EXPECT_TRUE(answer.contains("kan niet gelezen worden")) << answer.toStdString();
  EXPECT_EQ(readAll(inst.iniPath()), text);
}

TEST(IniFile, OnlyAFileThatIsThereAndCannotBeReadIsUnreadable) {
  QTemporaryDir dir;
  const QString path = dir.filePath("quarnel.ini");
  // A missing file is not unreadable; a write may create it.
  EXPECT_FALSE(IniFile(path).unreadable()) << "missing";
  ASSERT_TRUE(QDir(dir.path()).mkdir("quarnel.ini"));
  // A folder at that path is there but cannot be read as a file.
  EXPECT_TRUE(IniFile(path).unreadable()) << "a folder of that name";
  ASSERT_TRUE(QDir(dir.path()).rmdir("quarnel.ini"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Files]\r\nDatabasepath=/data\r\n");
  f.close();
  EXPECT_FALSE(IniFile(path).unreadable()) << "readable";
}

TEST(IniFile, ASaveWritesAllItsValuesInOneGoOrNothing) {
  TempInstall inst;
  const QByteArray text = "; keep\r\n[Files]\r\nDatabasepath=/a\r\n\r\n[Ripper]\r\nRipMode=2\r\n";
  inst.writeIni(QString::fromLatin1(text));
  IniFile ini(inst.iniPath());
  // The second value holds a line break, so the whole batch is refused, the first value included.
  EXPECT_THROW(ini.write({{"Files", "Databasepath", "/b"}, {"Files", "ExportPath", "/x\n[Export]"}}), IniError);
  EXPECT_EQ(readAll(inst.iniPath()), text);

  // The inode before the write, to show that the batch produced a new file.
  struct stat before {};
  ::stat(QFile::encodeName(inst.iniPath()).constData(), &before);
  // "Export" and "export" go to one new section. " /e " keeps its spaces. ExportPath joins Files
  // before that section's blank line.
  ini.write({{"Files", "Databasepath", "/b"}, {"Export", "ShowList", "1"}, {"Files", "ExportPath", " /e "},
             {"export", "Synchro", "0"}});
  EXPECT_EQ(readAll(inst.iniPath()),
            QByteArray("; keep\r\n[Files]\r\nDatabasepath=/b\r\nExportPath= /e \r\n\r\n[Ripper]\r\nRipMode=2\r\n\r\n"
                       "[Export]\r\nShowList=1\r\nSynchro=0\r\n"));
  // Written beside it and renamed into place: a new file, nothing left over.
  struct stat after {};
  ::stat(QFile::encodeName(inst.iniPath()).constData(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);
  // Only the settings file remains; no temporary file was left beside it.
  EXPECT_EQ(QDir(inst.programFolder()).entryList(QDir::Files), QStringList{"quarnel.ini"});
}

}  // namespace
