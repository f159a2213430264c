// The editor of a station that may only read the track database (nobody;
// the database is its owner's, 4242, mode 664): its save says which file it
// may not write and why, and once the owner gives the rights back the same
// editor saves, without a restart. The same once another program that kept
// the station from writing has ended.
#include "EditorTestSupport.h"

#include "tracklist/TrackListWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

class EditorRights : public EditorTest {
 protected:
  // The station's user opens the editor on the track, types the year and
  // saves: what the station said.
  QString saveYearAsTheStation(qint64 id, const QString& year, const ScriptedMessages& msgs) {
    return asUnprivilegedUserHere([&] {
      if (!openOn(id)) return QStringLiteral("the editor did not open");
      type("txtJaar", year);
      save();
      return msgs.texts().join(QStringLiteral("\n--\n"));
    });
  }
  static uid_t ownerOf(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
  }
};

TEST_F(EditorRights, SavesOnceTheRightsComeBackWithoutARestart) {
  Row stored = sampleTrack();
  stored.set("path", wav("waterloo.wav", 165000));  // plays the 2:45 that is stored
  const qint64 id = insertTrack(stored);
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  for (Database* db : {&tracksDb, &refDb, &tagDb, &syncDb}) db->close();
  handToUnprivilegedUser(inst.programFolder());
  ASSERT_EQ(::chmod(QFile::encodeName(inst.dbFolder()).constData(), 0777), 0);
  ASSERT_TRUE(giveTo(path, kStationUser, 0664));
  ScriptedMessages msgs;

  const QString refused = saveYearAsTheStation(id, "2001", msgs);
  if (refused == kNoUnprivilegedUser) GTEST_SKIP() << refused.toStdString();
  EXPECT_EQ(refused.toStdString(), QStringLiteral("Het bestand %1 kan niet beschreven worden (toegang geweigerd): de "
                                                  "database quarnel.mdb heeft er schrijfrechten op nodig.")
                                       .arg(path)
                                       .toStdString());
  // Read by the owner's station: root's SQLite would give the side files to
  // the database's owner as it opens them.
  Station owner(kStationUser, [&](const QString&) {
    return Database::open(path).scalar("SELECT Jaartal FROM Audio WHERE id = ?", {id}).toString();
  });
  EXPECT_EQ(owner.run("year"), "1974");

  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
  msgs.clear();
  const QString saved = asUnprivilegedUserHere([&] {
    save();
    return msgs.texts().join(QStringLiteral("\n--\n"));
  });
  EXPECT_EQ(saved.toStdString(), "");
  EXPECT_EQ(owner.run("year"), "2001");
}

// A refused save of a new track uses no TAG code: the TAG database keeps
// its rows and the box stays empty. Once the rights come back the same
// editor saves the track with the letter's first code.
TEST_F(EditorRights, ARefusedSaveOfANewTrackUsesNoTagCode) {
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  const QString tagPath = inst.dbFolder() + "/tagbase.mdb";
  for (Database* db : {&tracksDb, &refDb, &tagDb, &syncDb}) db->close();
  handToUnprivilegedUser(inst.programFolder());
  ASSERT_EQ(::chmod(QFile::encodeName(inst.dbFolder()).constData(), 0777), 0);
  ASSERT_TRUE(giveTo(path, kStationUser, 0664));
  ScriptedMessages msgs;
  const auto saved = [&] {
    return asUnprivilegedUserHere([&] {
      msgs.clear();
      save();
      return QStringList{msgs.texts().join(QStringLiteral("\n--\n")), control<QLineEdit>("txtTrackID")->text()}.join(
          QStringLiteral("\n==\n"));
    });
  };
  const auto tagCodes = [&] {
    QStringList codes;
    for (const Row& r : Database::open(tagPath).rows("SELECT TagAlfa, TagNum FROM Tracks ORDER BY rowid"))
      codes << "T" + r.text("TagAlfa") + r.text("TagNum");
    return codes.join(',').toStdString();
  };

  const QString opened = asUnprivilegedUserHere([&] {
    if (!openNew()) return QStringLiteral("the editor did not open");
    fillMinimal();
    return QString();
  });
  if (opened == kNoUnprivilegedUser) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "");

  EXPECT_EQ(saved().toStdString(), QStringLiteral("Het bestand %1 kan niet beschreven worden (toegang geweigerd): de "
                                                  "database quarnel.mdb heeft er schrijfrechten op nodig.\n==\n")
                                       .arg(path)
                                       .toStdString());
  EXPECT_EQ(tagCodes(), "");
  EXPECT_EQ(Database::open(path).scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);

  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
  EXPECT_EQ(saved().toStdString(), "\n==\nTA1");
  EXPECT_EQ(tagCodes(), "TA1");
  EXPECT_EQ(Database::open(path).scalar("SELECT group_concat(TrackID) FROM Audio").toString().toStdString(), "TA1");
}

// Another program (a plain SQLite client of another user, who may only read
// the database) holds it when the station starts: the side files are that
// user's, without the database's rights, and the station reads only. Once
// that program has ended, the station's editor, already open beside the
// list, saves; the list exports; an editor opened anew saves too: the
// program lets go of its own connections, takes the side files over and
// opens them again, without a restart.
TEST_F(EditorRights, OnceAnotherProgramThatHeldTheSideFilesHasEndedTheStationWritesWithoutARestart) {
  Row stored = sampleTrack();
  stored.set("path", wav("waterloo.wav", 165000));
  const qint64 id = insertTrack(stored);
  stored.set("Artiest", "Blondie");
  stored.set("Titel", "Atomic");
  stored.set("tracknr", 58);
  const qint64 next = insertTrack(stored);
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  for (Database* db : {&tracksDb, &refDb, &tagDb, &syncDb}) db->close();
  handToUnprivilegedUser(inst.programFolder());
  ASSERT_EQ(::chmod(QFile::encodeName(inst.dbFolder()).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  // SQLite alone, as the user 4242 runs it: it makes the side files its own,
  // with the database file's mode, and keeps them open until "close".
  Station other(kStationUser, plainSqliteClientOn(path));
  const QString read = other.run("read");
  if (read.startsWith("child:")) GTEST_SKIP() << read.toStdString();
  ASSERT_EQ(read, "reads");
  ASSERT_EQ(aclOf(path + "-wal").toStdString(), "user::rw-,group::r--,other::r--");
  ScriptedMessages msgs;

  const QString refused = saveYearAsTheStation(id, "2001", msgs);
  if (refused == kNoUnprivilegedUser) GTEST_SKIP() << refused.toStdString();
  EXPECT_EQ(refused.toStdString(),
            QStringLiteral("Het bestand %1-wal kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                           "rw-r--r--; in gebruik door een ander programma of werkstation): de database quarnel.mdb "
                           "heeft er schrijfrechten op nodig.")
                .arg(path, userNameOf(kStationUser))
                .toStdString());

  EXPECT_EQ(other.run("close"), "closed");
  other.end();
  const auto yearStored = [&] {
    return Database::open(path).scalar("SELECT Jaartal FROM Audio WHERE id = ?", {id}).toString().toStdString();
  };
  const auto exportTags = [&] {
    auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
    auto* bar = list->findChild<QToolBar*>("tlbLijst");
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(list->findChild<QAction*>("tlbLijstButton10")));
    msgs.answer(msg::Answer::Yes);
    QTest::mouseClick(button, Qt::LeftButton);
  };
  const QString after = asUnprivilegedUserHere([&] {
    msgs.clear();
    save();
    QStringList said{msgs.texts().join(QStringLiteral("\n--\n")), QString::fromStdString(yearStored())};
    // The browsing goes on through the connection opened again.
    click("sdbNext");
    said << QString::number(editor()->shownTrackId().value_or(-1) == next);
    click("sdbPrevious");
    msgs.clear();
    exportTags();
    said << msgs.texts().join(QStringLiteral("\n--\n"));
    // An editor opened anew.
    msgs.clear();
    editor()->close();
    if (!openOn(id)) return QStringLiteral("the editor did not open again");
    type("txtJaar", "2002");
    save();
    said << msgs.texts().join(QStringLiteral("\n--\n")) << QString::fromStdString(yearStored());
    return said.join(QStringLiteral("\n==\n"));
  });
  EXPECT_EQ(after.toStdString(), QStringList({"", "2001", "1",
                                              "De Tag's van de getoonde tracks exporteren ?\n--\nTag-export is voltooid",
                                              "", "2002"})
                                     .join(QStringLiteral("\n==\n"))
                                     .toStdString());
  EXPECT_EQ(ownerOf(path + "-wal"), 65534u) << "taken over by the station's user";
}

}  // namespace
