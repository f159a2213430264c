// A commit on a database with a rollback journal (a network folder) is on
// disk when it returns, without a later sync of the program's: a power cut
// right after it keeps the change, and no journal comes back as a hot one
// that rolls it back at the next opening.
#include "CoreTestSupport.h"
#include "PowerCut.h"

#include "core/Database.h"
#include "core/FileSystem.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class NetworkFolderCommit : public ::testing::Test {
 protected:
  void SetUp() override {
    filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    // Opened once and closed: switched to the rollback journal.
    ASSERT_EQ(inst_.open("data.mdb").scalar("PRAGMA journal_mode").toString(), "delete");
  }
  void TearDown() override { filesystem::setNetworkProbeForTests(nullptr); }

  QString path() const { return inst_.dbFolder() + "/data.mdb"; }

  TempInstall inst_;
};

TEST_F(NetworkFolderCommit, OutlivesAPowerCutRightAfterIt) {
  powercut::holdAsSynced(inst_.dbFolder());
  const pid_t pid = ::fork();
  if (pid == 0) {
    powercut::arm(inst_.dbFolder(), 0);
    try {
      const Database db = inst_.open("data.mdb");
      db.transaction([&] { db.insert("Talen", {{"Taal", "Nederlands"}}); });
      db.insert("Talen", {{"Taal", "Frans"}});
    } catch (const DbError&) {
      ::_exit(5);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  powercut::cut(inst_.dbFolder(), powercut::Unsynced::Lost);

  EXPECT_FALSE(QFile::exists(path() + "-journal"));
  const Database db = Database::open(path());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Talen").toInt(), 2);
  EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
}

}  // namespace
