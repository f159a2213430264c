// The export log between stations of different users: the log the tag export
// puts in place belongs to the user who exported, and whoever could append
// to the old log, its owner among them, can append to the new one; where
// there was no log, whoever may write the export folder can.
#include "CoreTestSupport.h"

#include "core/Settings.h"
#include "data/ExportLog.h"
#include "tracklist/TagExport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A station of `user` that stores a track with a line of its own and
// delivers it ("deliver CODE"), or writes the log anew from every track
// ("export").
std::function<QString(const QString&)> station(const QString& tracksPath, const QString& exportFolder) {
  return [tracksPath, exportFolder](const QString& command) -> QString {
    if (command != QLatin1String("export"))
      return storeAndDeliver(tracksPath, exportFolder, command.section(QLatin1Char(' '), 1));
    try {
      return QString::number(tagexport::writeLog(Database::open(tracksPath), Query{"Audio", {}, {}, "[TrackID]"},
                                                 exportFolder, false));
    } catch (const DbError& e) {
      return e.message();
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
  };
}

// Both stations may write the tracks, and the database and export folders.
void openToBothStations(const TempInstall& inst) {
  openToOthers(inst.dbFolder());
  for (const QString& f : {inst.dbFolder(), inst.exportFolder()})
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(inst.dbFolder() + "/quarnel.mdb").constData(), 0666), 0);
}

TEST(TagExportBetweenUsers, TheOwnerOfTheOldLogAppendsToTheNewOne) {
  TempInstall inst;
  const QString tracks = inst.dbFolder() + "/quarnel.mdb";
  const QString folder = inst.exportFolder();
  const QString log = exportlog::logPath(folder);
  ASSERT_NO_FATAL_FAILURE(openToBothStations(inst));

  // The owner's station makes the log, which then lets no one else write it
  // (as the umask left a log an older version made); another user's
  // station exports.
  Station owner(kStationUser, station(tracks, folder));
  Station other(65534, station(tracks, folder));
  const QString first = owner.run("deliver TS1");
  if (first == kNoUnprivilegedUser) GTEST_SKIP() << first.toStdString();
  ASSERT_EQ(first.toStdString(), "delivered");
  ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
  ASSERT_EQ(QFileInfo(log).ownerId(), kStationUser);
  ASSERT_FALSE(QFileInfo(log).permissions() & QFileDevice::WriteOther);
  ASSERT_EQ(other.run("export").toStdString(), "1");
  EXPECT_EQ(QFileInfo(log).ownerId(), 65534u);

  EXPECT_EQ(owner.run("deliver TS2").toStdString(), "delivered");
  EXPECT_EQ(bytesIn(log).toStdString(), "TS1;Station;TS1;/m;s.mp3\r\nTS2;Station;TS2;/m;s.mp3\r\n");
  EXPECT_EQ(other.run("deliver TS3").toStdString(), "delivered");
  EXPECT_TRUE(bytesIn(log).endsWith("TS3;Station;TS3;/m;s.mp3\r\n"));
}

TEST(TagExportBetweenUsers, WhereThereWasNoLogWhoeverMayWriteTheFolderAppendsToTheNewOne) {
  // Files are made as a user's session makes them: no one else may write them.
  struct Umask {
    mode_t before = ::umask(022);
    ~Umask() { ::umask(before); }
  } umask;
  TempInstall inst;
  const QString tracks = inst.dbFolder() + "/quarnel.mdb";
  const QString folder = inst.exportFolder();
  const QString log = exportlog::logPath(folder);
  ASSERT_NO_FATAL_FAILURE(openToBothStations(inst));
  inst.open("quarnel.mdb").insert("Audio", Row{{"Artiest", "Station"}, {"Titel", "TS1"}, {"TrackID", "TS1"}, {"path", "/m/s.mp3"}});
  ASSERT_FALSE(QFile::exists(log));

  Station exporter(kStationUser, station(tracks, folder));
  Station other(65534, station(tracks, folder));
  const QString exported = exporter.run("export");
  if (exported == kNoUnprivilegedUser) GTEST_SKIP() << exported.toStdString();
  ASSERT_EQ(exported.toStdString(), "1");
  EXPECT_EQ(QFileInfo(log).ownerId(), kStationUser);
  EXPECT_EQ(other.run("deliver TS2").toStdString(), "delivered");
  EXPECT_EQ(bytesIn(log).toStdString(), "TS1;Station;TS1;/m;s.mp3\r\nTS2;Station;TS2;/m;s.mp3\r\n");
}

}  // namespace
