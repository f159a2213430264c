// What an earlier version of the program left in the list's journal when a
// sudden end cut a delete or a batch run between its two files: a pending
// delete (its delete row committed, the track still there) and a pending
// change (its changed row committed, the track maybe not). The start
// completes them once and silently, and never touches a track that only
// shares a deleted one's number.
#include "HeldLock.h"
#include "TestSupport.h"

#include "data/EarlierPendingRecords.h"
#include "data/PendingChanges.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class EarlierPendingRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(inst_.path("sync")));
    inst_.loadSettings();
    QDir().mkpath(inst_.path("sync/data"));
    schema::createDatabase(journalPath(), schema::DbFile::Sync);
    const Database j = journal();
    j.exec(schema::pendingDeleteTableSql());
    j.exec(schema::pendingChangeTableSql());
    const Database tracks = inst_.open("quarnel.mdb");
    for (int n : {7, 8, 9})
      ids_ << tracks.insert("Audio", {{"Titel", QStringLiteral("titel %1").arg(n)},
                                      {"tracknr", n},
                                      {"Jaartal", 1990 + n},
                                      {"TrackID", QStringLiteral("TA%1").arg(n)}});
  }
  QString journalPath() const { return inst_.path("sync/data/quarsync.mdb"); }
  Database tracks() const { return inst_.open("quarnel.mdb"); }
  Database journal() const { return Database::open(journalPath()); }
  int rows(int action, int tracknr) const {
    return journal().scalar("SELECT COUNT(*) FROM Audio WHERE Action = ? AND tracknr = ?", {action, tracknr}).toInt();
  }
  bool present(qint64 id) const { return tracks().first(Query{"Audio", "[id] = ?", {id}, {}}).has_value(); }
  // A delete as the earlier version left it: its row and its pending record.
  void pendingDelete(qint64 id, int tracknr, const QString& code) const {
    const Database j = journal();
    const qint64 row = syncjournal::append(j, syncjournal::Deleted,
                                           syncjournal::placeholderRow(tracknr, QDateTime::currentDateTime()));
    j.exec(QStringLiteral("INSERT INTO %1 (id, tracknr, TrackID, JournalRow) VALUES (?, ?, ?, ?)").arg(schema::kPendingDeleteTable),
           {id, tracknr, code, row});
  }
  int pendingRecords() const {
    return journal().scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1) + (SELECT COUNT(*) FROM %2)")
                                .arg(schema::kPendingDeleteTable, schema::kPendingChangeTable))
        .toInt();
  }

  TempInstall inst_;
  QVector<qint64> ids_;
};

TEST_F(EarlierPendingRecords, TheStartCompletesAPendingDeleteOnce) {
  pendingDelete(ids_[1], 8, "TA8");

  EXPECT_EQ(earlierpending::completeAtStart(settings()), 1);
  EXPECT_EQ(earlierpending::completeAtStart(settings()), 0);

  EXPECT_FALSE(present(ids_[1]));
  EXPECT_TRUE(present(ids_[0]));
  EXPECT_TRUE(present(ids_[2]));
  EXPECT_EQ(rows(syncjournal::Deleted, 8), 1);
  EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
  EXPECT_EQ(pendingRecords(), 0);
  for (const Database& db : {tracks(), journal()}) EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
}

// The journal names a track by its number alone, and a number can be given
// again once its track is gone: a track under the same number with another
// TAG code stays.
TEST_F(EarlierPendingRecords, ANumberGivenAgainKeepsItsNewTrack) {
  pendingDelete(ids_[2] + 100, 9, "TA9-old");

  earlierpending::completeAtStart(settings());

  EXPECT_TRUE(present(ids_[2]));
  EXPECT_EQ(pendingRecords(), 0);
}

// A changed track whose batch never reached the track database: one more
// changed row, a copy of the track as it is, is the playout side's last word.
TEST_F(EarlierPendingRecords, APendingChangeGetsTheTrackAsItIs) {
  journal().exec(QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(schema::kPendingChangeTable), {ids_[0]});

  EXPECT_EQ(earlierpending::completeAtStart(settings()), 1);

  ASSERT_EQ(rows(syncjournal::Changed, 7), 1);
  EXPECT_EQ(journal().scalar("SELECT Jaartal FROM Audio WHERE tracknr = 7").toInt(), 1997);
  EXPECT_EQ(pendingRecords(), 0);
}

// On a network folder another station's commit of the tracks under way
// keeps their readers out: the completion reads a pending track only in the
// step that takes the journal's write lock, and waits for that commit
// without holding the journal, which another station writes meanwhile.
class EarlierPendingRecordsOnANetworkFolder : public EarlierPendingRecords {
 protected:
  NetworkFolderMode network_;  // before the fixture opens a file
};

TEST_F(EarlierPendingRecordsOnANetworkFolder, APendingChangeWaitsForACommitOfTheTracksWithoutHoldingTheJournal) {
  const Database j = journal(), t = tracks();
  j.exec(QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(schema::kPendingChangeTable), {ids_[0]});
  HeldLock commit(inst_.dbFolder() + "/quarnel.mdb", HeldLock::Kind::Exclusive, 1500);
  ASSERT_TRUE(commit.held()) << commit.error().toStdString();
  std::future<QString> other =
      writeLater(300, journalPath(), 300, "INSERT INTO Audio (Action, Titel) VALUES (2, 'ander station')");

  EXPECT_EQ(pendingchanges::completeInterrupted(t, j), 1);

  EXPECT_EQ(other.get().toStdString(), "");
  ASSERT_EQ(rows(syncjournal::Changed, 7), 1);
  EXPECT_EQ(journal().scalar("SELECT Jaartal FROM Audio WHERE tracknr = 7").toInt(), 1997);
  EXPECT_EQ(pendingRecords(), 0);
}

}  // namespace
