// The power-cut model itself (tests/reliability/PowerCut.h), on plain files
// written by a child process: what a cut keeps of an append not yet synced,
// of a file deleted or created since its folder's last sync, and what a
// crash without a cut leaves to the next process.
#include "PowerCut.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeNow(const QString& path, const QByteArray& bytes, bool append) {
  QFile f(path);
  if (!f.open(append ? QIODevice::Append : QIODevice::WriteOnly)) ::_exit(3);
  f.write(bytes);
}

void syncPath(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) ::_exit(4);
  ::close(fd);
}

// The work in an armed child ended right before its sync number endAt
// (0: never); its exit status.
int inArmedChild(const QString& root, int endAt, const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    powercut::arm(root, endAt);
    work();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PowerCutModel : public ::testing::Test {
 protected:
  QString at(const QString& name) const { return dir_.path() + "/" + name; }
  QTemporaryDir dir_;
};

// Two lines appended to a synced log, then the power goes at the next sync
// (of the folder): half of the appended bytes stay, not ending at a line
// end; or nothing of them.
TEST_F(PowerCutModel, AnAppendNotYetSyncedLeavesATornPartOrNothing) {
  for (const powercut::Unsynced unsynced : {powercut::Unsynced::Torn, powercut::Unsynced::Lost}) {
    writeNow(at("log"), "eerste\r\n", false);
    powercut::holdAsSynced(dir_.path());
    const int status = inArmedChild(dir_.path(), 1, [&] {
      writeNow(at("log"), "tweede\r\nderde\r\n", true);
      syncPath(dir_.path());
    });
    EXPECT_EQ(status, powercut::kCut);
    const QStringList torn = powercut::cut(dir_.path(), unsynced);
    if (unsynced == powercut::Unsynced::Torn) {
      EXPECT_EQ(torn, QStringList{"log"});
      EXPECT_EQ(contentOf(at("log")), QByteArray("eerste\r\ntweede\r"));
    } else {
      EXPECT_TRUE(torn.isEmpty());
      EXPECT_EQ(contentOf(at("log")), QByteArray("eerste\r\n"));
    }
  }
}

// Half of "ab\r\ncd\r\n" would end at the first line's end: the torn part
// stops a byte before it.
TEST_F(PowerCutModel, ATornPartNeverEndsAtALineEnd) {
  writeNow(at("log"), "", false);
  QDir().mkdir(at("map"));
  powercut::holdAsSynced(dir_.path());
  inArmedChild(dir_.path(), 1, [&] {
    writeNow(at("log"), "ab\r\ncd\r\n", true);
    syncPath(at("map"));
  });
  powercut::cut(dir_.path(), powercut::Unsynced::Torn);
  EXPECT_EQ(contentOf(at("log")), QByteArray("ab\r"));
}

// A database file and its journal are SQLite's: an append to them is
// never torn, whatever the model keeps of other files.
TEST_F(PowerCutModel, SqliteFilesAreNeverTorn) {
  writeNow(at("a.mdb"), QByteArray("SQLite format 3") + '\0', false);
  writeNow(at("a.mdb-journal"), "kop", false);
  powercut::holdAsSynced(dir_.path());
  inArmedChild(dir_.path(), 1, [&] {
    writeNow(at("a.mdb"), "pagina's", true);
    writeNow(at("a.mdb-journal"), "pagina's", true);
    syncPath(dir_.path());
  });
  EXPECT_TRUE(powercut::cut(dir_.path(), powercut::Unsynced::Torn).isEmpty());
  EXPECT_EQ(contentOf(at("a.mdb")), QByteArray("SQLite format 3") + '\0');
  EXPECT_EQ(contentOf(at("a.mdb-journal")), QByteArray("kop"));
}

// A journal synced and listed, then deleted without a sync of its folder,
// comes back with its synced content (a hot journal); a folder synced after
// a deletion and a creation keeps its new listing; a file created and synced
// whose folder was not synced since goes.
TEST_F(PowerCutModel, AFolderHoldsItsLastSyncedListing) {
  QDir().mkdir(at("map"));
  writeNow(at("map/weg"), "oud", false);
  powercut::holdAsSynced(dir_.path());
  const int status = inArmedChild(dir_.path(), 0, [&] {
    writeNow(at("db-journal"), "journaal", false);
    syncPath(at("db-journal"));
    syncPath(dir_.path());
    QFile::remove(at("db-journal"));
    QFile::remove(at("map/weg"));
    writeNow(at("map/nieuw"), "nieuw", false);
    syncPath(at("map/nieuw"));
    syncPath(at("map"));
    writeNow(at("los"), "los", false);
    syncPath(at("los"));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(powercut::syncsMade(dir_.path()), (QStringList{"db-journal", ".", "map/nieuw", "map", "los"}));
  powercut::cut(dir_.path(), powercut::Unsynced::Torn);
  EXPECT_EQ(contentOf(at("db-journal")), QByteArray("journaal"));
  EXPECT_FALSE(QFile::exists(at("map/weg")));
  EXPECT_EQ(contentOf(at("map/nieuw")), QByteArray("nieuw"));
  EXPECT_FALSE(QFile::exists(at("los")));
}

// A process ended at a sync without a cut (a crash) leaves the files as it
// wrote them; the next armed process works on them, its syncs counted on
// their own, and a cut after it keeps what either synced.
TEST_F(PowerCutModel, ACrashLeavesTheFilesAsWrittenAndTheDiskAsSynced) {
  writeNow(at("blijft"), "1", false);
  powercut::holdAsSynced(dir_.path());
  const int crashed = inArmedChild(dir_.path(), 2, [&] {
    writeNow(at("blijft"), "2", false);
    writeNow(at("gesynct"), "g", false);
    syncPath(at("gesynct"));
    syncPath(dir_.path());
  });
  EXPECT_EQ(crashed, powercut::kCut);
  EXPECT_EQ(contentOf(at("blijft")), QByteArray("2"));
  EXPECT_EQ(contentOf(at("gesynct")), QByteArray("g"));
  const int next = inArmedChild(dir_.path(), 0, [&] {
    if (contentOf(at("gesynct")) != "g") ::_exit(6);
    syncPath(dir_.path());
  });
  EXPECT_EQ(next, 0);
  EXPECT_EQ(powercut::syncsMade(dir_.path()), QStringList{"."});
  powercut::cut(dir_.path(), powercut::Unsynced::Torn);
  EXPECT_EQ(contentOf(at("blijft")), QByteArray("1"));
  EXPECT_EQ(contentOf(at("gesynct")), QByteArray("g"));
}

}  // namespace
