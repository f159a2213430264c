// The editor of a station that may only read the track database (nobody;
// the database is its owner's, 4242, mode 664): its save says which file it
// may not write and why, and once the owner gives the rights back the same
// editor saves, without a restart.
#include "EditorTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <sys/stat.h>

namespace {

class EditorRights : public EditorTest {};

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

  const QString refused = asUnprivilegedUserHere([&] {
    if (!openOn(id)) return QStringLiteral("the editor did not open");
    type("txtJaar", "2001");
    save();
    return msgs.texts().join(QStringLiteral("\n--\n"));
  });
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

}  // namespace
