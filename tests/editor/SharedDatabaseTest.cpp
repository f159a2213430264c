// The editor opens the track database beside the list: a second connection of
// this program must never let another program take the database as unused.
#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

TEST(SharedDatabase, ASecondConnectionKeepsTheWriteAheadLogOfTheFirst) {
  TempInstall inst;
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  Database list = inst.open("quarnel.mdb");
  list.insert("Audio", {{"Titel", "eerste"}});
  Database editor = inst.open("quarnel.mdb");
  editor.insert("Audio", {{"Titel", "tweede"}});
  ASSERT_TRUE(QFileInfo::exists(path + "-wal"));

  QProcess other;
  other.start(QStringLiteral(OTHER_PROGRAM_READER), {path});
  ASSERT_TRUE(other.waitForFinished(30000));
  EXPECT_EQ(other.exitCode(), 0);

  EXPECT_TRUE(QFileInfo::exists(path + "-wal"));
  EXPECT_TRUE(QFileInfo::exists(path + "-shm"));
  EXPECT_EQ(list.scalar("SELECT COUNT(*) FROM Audio").toInt(), 2);
  list.insert("Audio", {{"Titel", "derde"}});
  EXPECT_EQ(editor.scalar("SELECT COUNT(*) FROM Audio").toInt(), 3);
}
