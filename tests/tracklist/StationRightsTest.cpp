// The list of a station that may only read the track database (nobody, not
// in the group of its owner 4242, mode 664) beside the owner's station, each
// in a process of its own: the owner's station stores tracks while the list
// is open, and once the owner gives the rights back the list exports and
// deletes without a restart.
#include "ListFixture.h"

#include "core/Settings.h"
#include "tracklist/TrackListModel.h"

#include <QFile>
#include <sys/stat.h>

namespace {

using msg::Answer;

class StationRights : public ListFixture {
 protected:
  QString tracksPath() const { return install_->dbFolder() + "/quarnel.mdb"; }
  QString logPath() const { return install_->exportFolder() + "/quarnelexport.log"; }
  QByteArray log() const {
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  // The program folder is nobody's, the track database its owner's (4242),
  // who may write it; nobody may only read it.
  void tracksOfAnotherUser() {
    db_.close();
    handToUnprivilegedUser(install_->programFolder());
    ASSERT_EQ(::chmod(QFile::encodeName(install_->dbFolder()).constData(), 0777), 0);
    ASSERT_TRUE(giveTo(tracksPath(), kStationUser, 0664));
  }
  // The owner's station: stores a track with its TAG code and sound file.
  static std::function<QString(const QString&)> ownersStation(const QString& path) {
    auto db = std::make_shared<Database>();
    return [path, db](const QString& track) -> QString {
      try {
        if (!db->isOpen()) *db = Database::open(path);
        const QStringList f = track.split(QLatin1Char('|'));
        db->insert("Audio", Row{{"Artiest", f[0]}, {"Titel", f[1]}, {"Type", "HITS"}, {"TrackID", f[2]}, {"path", f[3]}});
        return db->canWrite() ? QStringLiteral("stored") : QStringLiteral("stored on a connection that reads");
      } catch (const DbError& e) {
        return e.message();
      }
    };
  }
};

TEST_F(StationRights, TheListExportsAndDeletesOnceTheRightsComeBackWithoutARestart) {
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}, {"path", "/a/b.wav"}});
  addTrack("Cher", "Believe", "HITS", Row{{"TrackID", "TC1"}, {"path", "/c/d.wav"}});
  tracksOfAnotherUser();
  Station owner(kStationUser, ownersStation(tracksPath()));

  // The list comes first and may only read: it exports nothing, and the
  // owner's station stores a track while it runs.
  const QString before = asUnprivilegedUserHere([&] {
    if (!openList()) return QStringLiteral("the list did not open");
    QStringList said{QString::number(list()->model()->rowCount())};
    clickButton(10);
    said << messages_->texts();
    said << owner.run("Blondie|Atomic|TB1|/b/c.wav");
    messages_->clear();
    return said.join(QStringLiteral("\n--\n"));
  });
  if (before == kNoUnprivilegedUser) GTEST_SKIP() << before.toStdString();
  EXPECT_EQ(before.toStdString(),
            QStringList({"2",
                         QStringLiteral("Het bestand %1 kan niet beschreven worden (toegang geweigerd): de Tag-export "
                                        "heeft er schrijfrechten op nodig. Er werd niets geëxporteerd.")
                             .arg(tracksPath()),
                         "stored"})
                .join(QStringLiteral("\n--\n"))
                .toStdString());

  // The owner gives everyone the right to write; the list, still open,
  // exports the rows it shows (not the owner's new track, which came after
  // its refresh) and deletes.
  ASSERT_EQ(::chmod(QFile::encodeName(tracksPath()).constData(), 0666), 0);
  const QString after = asUnprivilegedUserHere([&] {
    messages_->answer(Answer::Yes);
    clickButton(10);
    clickRow(0);
    messages_->answer(Answer::Yes);
    clickButton(2);
    return messages_->texts().join(QStringLiteral("\n--\n"));
  });
  EXPECT_EQ(after.toStdString(), QStringList({"De Tag's van de getoonde tracks exporteren ?", "Tag-export is voltooid",
                                              "Wilt U Abba met Waterloo verwijderen ? "})
                                     .join(QStringLiteral("\n--\n"))
                                     .toStdString());
  EXPECT_EQ(log(), QByteArray("TA1;Abba;Waterloo;/a;b.wav\r\nTC1;Cher;Believe;/c;d.wav\r\n"));
  EXPECT_EQ(owner.run("Donna Summer|Hot Stuff|TD1|/d/e.wav"), "stored");
  owner.end();
  QStringList left;
  for (const Row& r : Database::open(tracksPath()).rows("SELECT Artiest FROM Audio ORDER BY id")) left << r.text("Artiest");
  EXPECT_EQ(left.join(", ").toStdString(), "Cher, Blondie, Donna Summer");
}

// The owner's station came first: the side files are its own, with the
// rights of then, and its list cannot write them once the rights come back.
// When the owner's station has ended, the list lets go of its own
// connections to the file and takes them over at its next export.
TEST_F(StationRights, OnceTheOwnersStationHasEndedTheListTakesItsSideFilesOver) {
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}, {"path", "/a/b.wav"}});
  tracksOfAnotherUser();
  Station owner(kStationUser, ownersStation(tracksPath()));
  ASSERT_EQ(owner.run("Blondie|Atomic|TB1|/b/c.wav"), "stored");
  const QString opened = asUnprivilegedUserHere([&] {
    return openList() ? QString::number(list()->model()->rowCount()) : QStringLiteral("the list did not open");
  });
  if (opened == kNoUnprivilegedUser) GTEST_SKIP() << opened.toStdString();
  EXPECT_EQ(opened, "2");
  ASSERT_EQ(::chmod(QFile::encodeName(tracksPath()).constData(), 0666), 0);

  const auto exportTags = [&] {
    return asUnprivilegedUserHere([&] {
      messages_->clear();
      messages_->answer(Answer::Yes);
      clickButton(10);
      return messages_->texts().join(QStringLiteral("\n--\n"));
    });
  };
  EXPECT_EQ(exportTags().toStdString(),
            QStringLiteral("Het bestand %1-wal kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                           "rw-rw-r--; in gebruik door een ander programma of werkstation): de Tag-export heeft er "
                           "schrijfrechten op nodig. Er werd niets geëxporteerd.")
                .arg(tracksPath(), userNameOf(kStationUser))
                .toStdString());
  owner.end();
  EXPECT_EQ(exportTags().toStdString(), "De Tag's van de getoonde tracks exporteren ?\n--\nTag-export is voltooid");
  EXPECT_EQ(log(), QByteArray("TA1;Abba;Waterloo;/a;b.wav\r\nTB1;Blondie;Atomic;/b;c.wav\r\n"));
}

}  // namespace
