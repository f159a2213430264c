// A track delete cut off by a sudden end between its two files' commits (the
// journal's delete row first, then the track record): the next start
// completes it, silently, and never touches a track that only shares the
// deleted one's number.
#include "CaseNames.h"
#include "TestSupport.h"

#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "data/TrackDeletion.h"
#include "tracklist/TrackDelete.h"

#include <QDir>
#include <QSqlDriver>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kKilled = 9;

// Where the sudden end comes: the nth write commit of one of the delete's
// two connections.
struct Cut {
  const char* name;
  bool onJournal;  // else on the track database's connection
  int commit;
};
void PrintTo(const Cut& c, std::ostream* os) { *os << c.name; }

sqlite3* rawHandle(const Database& db) {
  const QVariant h = db.connection().driver()->handle();
  return *static_cast<sqlite3* const*>(h.data());
}

int commits = 0;
int killAt = 0;
int endAtCommit(void*) {
  if (++commits == killAt) ::_exit(kKilled);
  return 0;
}

class InterruptedDelete : public ::testing::TestWithParam<Cut> {
 protected:
  void SetUp() override {
    // Synchronisation on: the list's journal in <sync>/data/quarsync.mdb,
    // a journal file from before the pending record (made at the first delete).
    inst_.writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(inst_.path("sync")));
    inst_.loadSettings();
    QDir().mkpath(inst_.path("sync/data"));
    schema::createDatabase(journalPath(), schema::DbFile::Sync);
    Database::open(journalPath()).exec(QStringLiteral("DROP TABLE %1").arg(schema::kPendingDeleteTable));
    const Database tracks = inst_.open("quarnel.mdb");
    for (int n : {7, 8, 9})
      ids_ << tracks.insert("Audio", {{"Titel", QStringLiteral("titel %1").arg(n)},
                                      {"tracknr", n},
                                      {"TrackID", QStringLiteral("TA%1").arg(n)}});
  }
  QString journalPath() const { return inst_.path("sync/data/quarsync.mdb"); }
  Database tracks() const { return inst_.open("quarnel.mdb"); }
  Database journal() const { return Database::open(journalPath()); }
  int deleteRows(int tracknr) const {
    return journal().scalar("SELECT COUNT(*) FROM Audio WHERE Action = 4 AND tracknr = ?", {tracknr}).toInt();
  }
  bool present(qint64 id) const { return tracks().first(Query{"Audio", "[id] = ?", {id}, {}}).has_value(); }

  // The list's delete of a track in a child process that ends at the cut.
  void deleteKilledAt(const Cut& cut, qint64 id) const {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const Database t = tracks(), j = journal();
      commits = 0;
      killAt = cut.commit;
      sqlite3_commit_hook(rawHandle(cut.onJournal ? j : t), endAtCommit, nullptr);
      trackdelete::deleteRecord(t, j, static_cast<qint32>(id), QDateTime::currentDateTime());
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kKilled) << "the delete was not cut where asked";
  }

  TempInstall inst_;
  QVector<qint64> ids_;
};

TEST_P(InterruptedDelete, TheNextStartCompletesTheDeleteTheUserConfirmed) {
  const Cut cut = GetParam();
  deleteKilledAt(cut, ids_[1]);
  ASSERT_EQ(deleteRows(8), 1);
  ASSERT_EQ(present(ids_[1]), !cut.onJournal) << "the cut is not where the test means it";

  // The start, twice: the second finds nothing left to do.
  trackdeletion::completeAtStart(settings());
  trackdeletion::completeAtStart(settings());

  EXPECT_FALSE(present(ids_[1]));
  EXPECT_TRUE(present(ids_[0]));
  EXPECT_TRUE(present(ids_[2]));
  EXPECT_EQ(deleteRows(8), 1);
  EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
  EXPECT_EQ(journal().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::kPendingDeleteTable)).toInt(), 0);
  EXPECT_EQ(tracks().scalar("PRAGMA integrity_check").toString(), "ok");
  EXPECT_EQ(journal().scalar("PRAGMA integrity_check").toString(), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, InterruptedDelete,
    ::testing::Values(Cut{"killed before the track record's commit", false, 1},
                      Cut{"killed before the pending record is cleared", true, 2}),
    ReadableName());

// The journal names a track by its number alone, and a number can be given
// again once its track is gone: a whole delete followed by a new track under
// the same number leaves that track alone at the start.
TEST_F(InterruptedDelete, ANumberGivenAgainAfterAWholeDeleteKeepsItsNewTrack) {
  ASSERT_TRUE(trackdelete::deleteRecord(tracks(), journal(), static_cast<qint32>(ids_[2]), QDateTime::currentDateTime()));
  const qint64 again = tracks().insert("Audio", {{"Titel", "nieuw"}, {"tracknr", 9}, {"TrackID", "TA10"}});
  ASSERT_EQ(deleteRows(9), 1);

  trackdeletion::completeAtStart(settings());

  EXPECT_TRUE(present(again));
  EXPECT_TRUE(present(ids_[0]));
  EXPECT_TRUE(present(ids_[1]));
}

}  // namespace
