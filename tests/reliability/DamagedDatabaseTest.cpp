// A track database cut short, overwritten with junk in its middle, or replaced
// by a folder: the start says so and writes nothing into it.
#include "CaseNames.h"
#include "TestSupport.h"

#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "tracklist/DatabaseCheck.h"
#include "widgets/WindowRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

enum class Damage { CutShort, JunkInTheMiddle, Folder };

void PrintTo(Damage d, std::ostream* os) {
  *os << (d == Damage::CutShort ? "cut short" : d == Damage::JunkInTheMiddle ? "junk in the middle" : "a folder");
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DamagedTrackDatabase : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    defineAllWindows();
    inst.writeDefaultIni("ShowList=1\r\n");
    path = inst.dbFolder() + "/quarnel.mdb";
    {
      // Enough tracks for pages in the middle of the file to hold rows.
      Database db = inst.open("quarnel.mdb");
      db.transaction([&] {
        for (int i = 0; i < 3000; ++i)
          db.insert("Audio", {{"Artiest", QStringLiteral("artiest %1").arg(i)},
                              {"Titel", QStringLiteral("titel %1").arg(i)},
                              {"tracknr", i + 1}});
      });
      db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    QByteArray bytes = bytesOf(path);
    ASSERT_GT(bytes.size(), 64 * 1024);
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    switch (GetParam()) {
      case Damage::CutShort: bytes.truncate(bytes.size() / 2 + 123); break;
      case Damage::JunkInTheMiddle:
        for (qsizetype i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) bytes[i] = char(i * 131 % 251);
        break;
      case Damage::Folder: QDir().mkpath(path); return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    damaged = bytes;
  }
  void TearDown() override { WindowRegistry::instance().closeAll(); }

  // Nothing written: the file (or folder) as the damage left it, no journal with content.
  void expectUntouched() {
    if (GetParam() == Damage::Folder) {
      EXPECT_TRUE(QDir(path).isEmpty());
    } else {
      EXPECT_EQ(bytesOf(path), damaged);
    }
    EXPECT_TRUE(bytesOf(path + "-wal").isEmpty());
    EXPECT_FALSE(QFile::exists(path + "-journal"));
  }

  TempInstall inst;
  ScriptedMessages messages;
  QString path;
  QByteArray damaged;
};

TEST_P(DamagedTrackDatabase, TheStartSaysSoAndWritesNothing) {
  {
    MainWindow main;
    main.load();
    QCoreApplication::processEvents();
    ASSERT_FALSE(messages.asked().empty());
    const QString said = messages.texts().join('\n');
    if (GetParam() == Damage::Folder)
      EXPECT_TRUE(said.contains("Path naar databases is onjuist")) << said.toStdString();
    else
      EXPECT_TRUE(said.contains(path) && said.contains("geen geldige database")) << said.toStdString();
    WindowRegistry::instance().closeAll();
  }
  expectUntouched();
}

// The check opens the track database by its path when it starts, so a file
// damaged or replaced by a folder while the program runs reaches it too.
TEST_P(DamagedTrackDatabase, TheDatabaseCheckSaysSoAndWritesNothing) {
  try {
    Database db = Database::open(path);
    dbcheck::Options o;
    o.missingData = o.missingFiles = o.trackLengths = true;
    dbcheck::run(db, o, {});
    ADD_FAILURE() << "the check ran over a damaged file";
  } catch (const DbError& e) {
    // A folder is no database file at that path: the check says the file is not there.
    EXPECT_EQ(e.kind(), GetParam() == Damage::Folder ? DbErrorKind::Missing : DbErrorKind::NotADatabase)
        << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(path));
  }
  expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedTrackDatabase,
                         ::testing::Values(Damage::CutShort, Damage::JunkInTheMiddle, Damage::Folder), ReadableName());

}  // namespace
