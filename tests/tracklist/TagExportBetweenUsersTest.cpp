// The export log between stations of different users: the log the tag export
// puts in place belongs to the user who exported, and whoever could append
// to the old log, its owner among them, can append to the new one; where
// there was no log, whoever may write the export folder can. In an export
// folder with the sticky bit another user's log cannot be replaced: the
// export says so before it asks anything.
#include "CoreTestSupport.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include "core/Settings.h"
#include "data/ExportLog.h"
#include "tracklist/TagExport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kNobody = 65534;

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
  Station other(kNobody, station(tracks, folder));
  const QString first = owner.run("deliver TS1");
  if (first == kNoUnprivilegedUser) GTEST_SKIP() << first.toStdString();
  ASSERT_EQ(first.toStdString(), "delivered");
  ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
  ASSERT_EQ(QFileInfo(log).ownerId(), kStationUser);
  ASSERT_FALSE(QFileInfo(log).permissions() & QFileDevice::WriteOther);
  ASSERT_EQ(other.run("export").toStdString(), "1");
  EXPECT_EQ(QFileInfo(log).ownerId(), kNobody);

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
  Station other(kNobody, station(tracks, folder));
  const QString exported = exporter.run("export");
  if (exported == kNoUnprivilegedUser) GTEST_SKIP() << exported.toStdString();
  ASSERT_EQ(exported.toStdString(), "1");
  EXPECT_EQ(QFileInfo(log).ownerId(), kStationUser);
  EXPECT_EQ(other.run("deliver TS2").toStdString(), "delivered");
  EXPECT_EQ(bytesIn(log).toStdString(), "TS1;Station;TS1;/m;s.mp3\r\nTS2;Station;TS2;/m;s.mp3\r\n");
}

// The export folder has the sticky bit (mode 1777): the station (nobody)
// exports where the old log, which it may write, or the folder is its own;
// a log another user owns in a folder of root's it could not replace, and it
// is told so, with what to do, before the question, the log kept as it was.
struct StickyCase {
  const char* name;
  unsigned folderOwner, logOwner;
  bool refused;
};
void PrintTo(const StickyCase& c, std::ostream* os) { *os << c.name; }

class TagExportInAStickyFolder : public ::testing::TestWithParam<StickyCase> {};

TEST_P(TagExportInAStickyFolder, AnotherUsersLogIsToldBeforeTheQuestionAndKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "two users need root";
  const StickyCase c = GetParam();
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  const qint64 abba = inst.open("quarnel.mdb")
      .insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"TrackID", "TA1"}, {"path", "/a/w.mp3"}});
  const QString folder = inst.exportFolder();
  const QString log = exportlog::logPath(folder);
  const QByteArray old = "TX9;Ander;Oud;/m;oud.mp3\r\n";
  ASSERT_TRUE(putBytes(log, old));
  handToUnprivilegedUser(inst.programFolder());
  ASSERT_TRUE(giveTo(log, c.logOwner, 0666));
  ASSERT_TRUE(giveTo(folder, c.folderOwner, 01777));

  ScriptedMessages messages;
  messages.answer(msg::Answer::Yes);
  const QString said = asUnprivilegedUserHere([&] {
    tagexport::exporteerTags(Database::open(inst.dbFolder() + "/quarnel.mdb"), {abba}, settings(), [] {});
    QStringList told;
    for (const msg::Asked& a : messages.asked())
      told << QStringLiteral("%1 (%2, %3)").arg(a.text, a.title).arg(static_cast<int>(a.icon));
    return told.join(QStringLiteral("\n--\n"));
  });
  if (said == kNoUnprivilegedUser) GTEST_SKIP() << said.toStdString();

  const QString question = QStringLiteral("De Tag's van de getoonde tracks exporteren ? (Tag-Export, %1)")
                               .arg(static_cast<int>(msg::Icon::Question));
  const QString done =
      QStringLiteral("Tag-export is voltooid (Mededeling, %1)").arg(static_cast<int>(msg::Icon::Information));
  // Root, who may replace any file, is named once.
  const QString mayReplace = c.folderOwner == 0 ? QStringLiteral("de eigenaar van een bestand of root")
                                                : QStringLiteral("de eigenaar van een bestand, de eigenaar van de map "
                                                                 "(%1) of root")
                                                      .arg(userNameOf(c.folderOwner));
  const QString refusal =
      QStringLiteral("Het exportbestand %1 (eigenaar %2) kan niet vervangen worden: de map %3 heeft het sticky bit, "
                     "waardoor alleen %4 het daar kan vervangen. Neem het sticky bit weg (chmod -t %3) of laat de "
                     "beheerder het exportbestand aan %5 geven (chown %5 %1) terwijl geen werkstation exporteert. Er "
                     "werd niets geëxporteerd. (Mededeling, %6)")
          .arg(log, userNameOf(c.logOwner), folder, mayReplace, userNameOf(kNobody))
          .arg(static_cast<int>(msg::Icon::Exclamation));
  EXPECT_EQ(said.toStdString(), (c.refused ? refusal : question + "\n--\n" + done).toStdString());
  EXPECT_EQ(bytesIn(log).toStdString(), c.refused ? old.toStdString() : "TA1;Abba;Waterloo;/a;w.mp3\r\n");
  EXPECT_EQ(QFileInfo(log).ownerId(), c.refused ? c.logOwner : kNobody);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, TagExportInAStickyFolder,
    ::testing::Values(StickyCase{"another users log in roots folder", 0, kStationUser, true},
                      StickyCase{"another users log in a third users folder", 4243, kStationUser, true},
                      StickyCase{"the stations own log", 0, kNobody, false},
                      StickyCase{"the stations own folder", kNobody, kStationUser, false}),
    ReadableName());

}  // namespace
