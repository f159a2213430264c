/*
 * Tests for reading the settings file and writing it back through readSettings, writeSetup and the
 * two flag rules. Each test writes a file into a temporary installation and compares the parsed
 * Settings fields or the exact bytes written. They cover how flags are recognised, how bad numbers
 * fall back to defaults, that names match without regard to case, and how a write keeps the rest
 * of the file intact.
 */
#include "CoreTestSupport.h"

#include "core/Settings.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Rule A accepts only the exact text "1". Rule B accepts any text that reads as a number equal to
// one once blanks are trimmed, so " 1", "01" and "1.0" pass, but "2", "ja" and "" do not.
TEST(Settings, ExportFlagsAreOnForExactlyOneAndTheCddbFlagForAnyNumberEqualToOne) {
  struct Case {
    const char* text;
    bool a, b;
  } cases[] = {{"1", true, true},   {"01", false, true}, {"1.0", false, true}, {"2", false, false},
               {"", false, false},  {" 1", false, true},  {"1 ", false, true},  {"ja", false, false},
               {"0", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(flagRuleA(c.text), c.a) << "A '" << c.text << "'";
    EXPECT_EQ(flagRuleB(c.text), c.b) << "B '" << c.text << "'";
  }
}

// A value that is empty, not a number, or does not fit a qint16 (99999) falls back to 10 buffers
// and card -1. Blanks around a number are ignored and negative numbers are kept.
TEST(Settings, NumericKeysFallBackToDefaults) {
  TempInstall inst;
  struct Case {
    const char* value;
    qint16 buffers;
    qint16 card;
  } cases[] = {{"", 10, -1}, {"abc", 10, -1}, {"99999", 10, -1}, {"7", 7, 7}, {" 3 ", 3, 3}, {"-2", -2, -2}};
  for (const Case& c : cases) {
    inst.writeIni(QStringLiteral("[Audio Players]\nBuffers=%1\nCard=%1\nBuffer_Size=%1\n").arg(c.value));
    Settings s = readSettings(inst.iniPath(), inst.programFolder());
    EXPECT_EQ(s.playerBufferCount, c.buffers) << c.value;
    EXPECT_EQ(s.playerDevice, c.card) << c.value;
  }
  inst.writeIni("");
  Settings s = readSettings(inst.iniPath(), inst.programFolder());
  EXPECT_EQ(s.playerBufferSize, 2048);
  EXPECT_EQ(s.playerCallbackMode, 0);
  EXPECT_EQ(s.classicsGapHours, 0);
  EXPECT_EQ(s.cddbTimeout, 0);
  EXPECT_FALSE(s.cddbServer.isEmpty());
  EXPECT_FALSE(s.cddbEmail.isEmpty());
}

// Section and key names match whatever their case, and the lines end in CRLF. "LongExport=01"
// stays off while "UseCddB=1.0" turns on, so each key follows one of the two flag rules.
TEST(Settings, ReadsEveryKeyCaseBlind) {
  TempInstall inst;
  inst.writeIni(
      "[FILES]\r\ndatabasepath=/srv/db\r\nExportPath= \r\n"
      "[audio players]\r\nCARD=2\r\ncallback=1\r\n"
      "[Defaults]\r\nClasshour=5\r\nHITSHOUR=3\r\n"
      "[Export]\r\nAutoExport=1\r\nLongExport=01\r\nSynchro=1\r\nShowlist=1\r\nSyncLoc=/srv/sync\r\n"
      "[CDDB]\r\nUseCddB=1.0\r\nTimeOut=\r\nServer=cddb.example\r\n");
  Settings s = readSettings(inst.iniPath(), inst.programFolder());
  EXPECT_EQ(s.databaseFolder, "/srv/db");
  // A single blank is kept as it is rather than trimmed, so the empty-path fallback does not
  // apply.
  EXPECT_EQ(s.exportFolder, " ");  // one blank is not empty
  EXPECT_EQ(s.playerDevice, 2);
  EXPECT_EQ(s.playerCallbackMode, 1);
  EXPECT_EQ(s.classicsGapHours, 5);
  EXPECT_EQ(s.hitsGapHours, 3);
  EXPECT_TRUE(s.exportNewTracks);
  EXPECT_FALSE(s.extendedExport);
  EXPECT_TRUE(s.syncEnabled);
  EXPECT_TRUE(s.showListAtStartup);
  EXPECT_EQ(s.syncFolder, "/srv/sync");
  EXPECT_TRUE(s.cddbEnabled);
  EXPECT_EQ(s.cddbTimeout, 0);
  EXPECT_EQ(s.cddbServer, "cddb.example");
}

// An empty ExportPath and a settings file that does not exist both give the program folder.
TEST(Settings, EmptyExportPathIsTheProgramFolder) {
  TempInstall inst;
  inst.writeIni("[Files]\nExportPath=\n");
  EXPECT_EQ(readSettings(inst.iniPath(), inst.programFolder()).exportFolder, inst.programFolder());
  EXPECT_EQ(readSettings(inst.path("missing.ini"), inst.programFolder()).exportFolder, inst.programFolder());
}

// A write keeps the comment, unknown keys and other sections in place. It rewrites existing keys
// under its own spelling ("ShowList" becomes "Showlist") and adds new keys at the end of their
// section. New sections go after a blank line, paths are trimmed, and a sync folder that does not
// exist leaves SyncLoc at "/keep".
TEST(Settings, SetupWriteKeepsCommentsAndOtherSections) {
  TempInstall inst;
  inst.writeIni(
      "; station settings\r\n[Files]\r\nDatabasepath=/old\r\nRipPath=/rips\r\n"
      "[Export]\r\nShowList=0\r\nSyncLoc=/keep\r\n[CDDB]\r\nServer=x\r\n[Ripper]\r\nRipMode=1\r\n");
  Settings record;
  record.playerDevice = 3;
  record.playerCallbackMode = 2;
  record.classicsGapHours = 12;
  record.hitsGapHours = 4;
  // Buffers and Buffer_Size come from these values, while Card, Callback and the gap hours come
  // from the record above.
  SetupValues v;
  v.databasePath = "  /new/db  ";
  v.exportPath = " /new/export";
  v.buffers = 8;
  v.bufferSize = 4096;
  v.autoExport = true;
  v.showList = true;
  v.syncFolder = inst.path("no-such-folder");
  writeSetup(inst.iniPath(), v, record);

  QFile f(inst.iniPath());
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(QString::fromUtf8(f.readAll()),
            "; station settings\r\n[Files]\r\nDatabasepath=/new/db\r\nRipPath=/rips\r\nExportPath=/new/export\r\n"
            "[Export]\r\nShowlist=1\r\nSyncLoc=/keep\r\nAutoExport=1\r\nLongExport=0\r\nSynchro=0\r\n"
            "[CDDB]\r\nServer=x\r\n[Ripper]\r\nRipMode=1\r\n\r\n"
            "[Audio Players]\r\nBuffers=8\r\nBuffer_Size=4096\r\nCard=3\r\nCallback=2\r\n\r\n"
            "[Defaults]\r\nClasshour=12\r\nHitshour=4\r\n");
  Settings back = readSettings(inst.iniPath(), inst.programFolder());
  EXPECT_EQ(back.classicsGapHours, 12);
  EXPECT_TRUE(back.showListAtStartup);

  // A sync folder that exists is written exactly as typed.
  QDir().mkpath(inst.path("sync"));
  v.syncFolder = inst.path("sync");
  writeSetup(inst.iniPath(), v, record);
  EXPECT_EQ(IniFile(inst.iniPath()).read("Export", "SyncLoc"), inst.path("sync"));
}

}  // namespace
