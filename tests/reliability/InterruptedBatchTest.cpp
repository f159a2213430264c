// A batch run cut off by a sudden end after a batch's commit in the track
// database and before its rows reach the journal: after the next start the
// journal reports every deleted track once, no track that is there as
// deleted, and for every track that is there the values it holds as the last
// word; nothing of the run is changed without its row. Another station that
// changes a track of the cut batch before the next start delivers the held
// back rows before its own, so its change stays the last word.
#include "CaseNames.h"
#include "CutFiles.h"
#include "TestSupport.h"

#include "batch/RunWrites.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"
#include "data/Outbox.h"
#include "core/FileSystem.h"

#include <QDir>
#include <QHash>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTracks = 40;

// --- the cases ------------------------------------------------------------------

struct Case {
  const char* name;
  bool networkFolder;  // rollback journals, as on a network share
  bool cut;            // the run ends between its second batch's commit and its rows
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The seeded tracks: number 100 + i, year 1950 + i.
int seededYear(int i) { return 1950 + i; }
// The run: batch one gives tracks 0-9 the year 1977 and deletes 10-14;
// batch two gives 15-29 the year 1988 and a new title, and deletes 30-34
// (written before they go, as the run writes a deleted track).
bool deletedInFirst(int i) { return i >= 10 && i < 15; }
bool deletedInSecond(int i) { return i >= 30 && i < 35; }

QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

class InterruptedBatch : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().networkFolder) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    inst_.writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(inst_.path("sync")));
    inst_.loadSettings();
    QDir().mkpath(inst_.path("sync/data"));
    schema::createDatabase(journalPath(), schema::DbFile::Sync);
    // Files from before the records of what follows a change: the run makes their tables.
    journal().exec(QStringLiteral("DROP TABLE %1").arg(schema::kDeliveredTable));
    const Database t = tracks();
    t.exec(QStringLiteral("DROP TABLE %1").arg(schema::kOutboxTable));
    t.transaction([&] {
      for (int i = 0; i < kTracks; ++i)
        ids_ << t.insert("Audio", {{"Titel", QStringLiteral("titel %1").arg(i)},
                                   {"Artiest", "Seeded"},
                                   {"tracknr", 100 + i},
                                   {"TrackID", QStringLiteral("TA%1").arg(i)},
                                   {"Jaartal", seededYear(i)},
                                   {"Marker", -1}});
    });
  }
  void TearDown() override { filesystem::setNetworkProbeForTests(nullptr); }

  QString journalPath() const { return inst_.path("sync/data/quarsync.mdb"); }
  Database tracks() const { return inst_.open("quarnel.mdb"); }
  Database journal() const { return Database::open(journalPath()); }
  QVector<qint64> idsFrom(int from, int to) const { return ids_.mid(from, to - from); }

  // The run in a child process, ended where the case says.
  void runInChild(bool cut) const {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      cutfiles::install();
      const Database t = tracks(), j = journal();
      const QDateTime now = QDateTime::currentDateTime();
      {
        batch::RunWrites w(t, j);
        if (!w.begin()) ::_exit(3);
        w.updateAll(idsFrom(0, 10), Row{{"Jaartal", 1977}});
        for (qint64 id : idsFrom(10, 15))
          if (!w.remove(id, now)) ::_exit(4);
        w.clearMarks(idsFrom(0, 10));
        if (!w.appendChanged(idsFrom(0, 10), now) || !w.commit()) ::_exit(5);

        if (!w.begin()) ::_exit(3);
        w.updateAll(idsFrom(15, 30), Row{{"Jaartal", 1988}, {"Titel", "nieuw"}});
        for (qint64 id : idsFrom(30, 35))
          if (!w.update(id, Row{{"Jaartal", 1988}}) || !w.remove(id, now)) ::_exit(4);
        w.clearMarks(idsFrom(15, 30));
        if (!w.appendChanged(idsFrom(15, 30), now)) ::_exit(5);
        if (cut) cutfiles::atSecondFile();
        if (!w.commit()) ::_exit(5);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), cut ? cutfiles::kCut : 0) << "the run did not end where the case means";
  }

  int undelivered() const {
    return tracks().scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(schema::kOutboxTable)).toInt();
  }

  TempInstall inst_;
  QVector<qint64> ids_;
};

TEST_P(InterruptedBatch, TheJournalAgreesWithTheTracksAfterTheNextStart) {
  const Case c = GetParam();
  runInChild(c.cut);
  for (const Database& db : {tracks(), journal()}) EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
  if (c.cut) {
    // The track database commits first: it holds the cut batch, the journal not yet.
    EXPECT_FALSE(tracks().first(Query{"Audio", "[id] = ?", {ids_[30]}, {}}).has_value());
    EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio WHERE tracknr = 130").toInt(), 0);
    EXPECT_EQ(undelivered(), 15 + 5);
  } else {
    EXPECT_EQ(undelivered(), 0) << "a whole run leaves nothing undelivered";
  }
  // Another station's batch run on the same journal changes a track of the
  // cut batch before the next start: it delivers the rows held back first.
  if (c.cut) {
    batch::RunWrites other(tracks(), journal());
    ASSERT_TRUE(other.begin());
    other.update(ids_[20], Row{{"Jaartal", 2001}});
    ASSERT_TRUE(other.appendChanged({ids_[20]}, QDateTime::currentDateTime()));
    ASSERT_TRUE(other.commit());
  }

  outbox::completeAtStart(settings());
  EXPECT_EQ(outbox::completeAtStart(settings()), 0) << "the second start finds something left";

  QHash<qint64, Row> present;  // by track number
  for (const Row& r : tracks().rows("SELECT * FROM Audio")) present.insert(r.integer("tracknr"), r);
  QHash<qint64, int> deleteRows;
  QHash<qint64, Row> lastChange;
  for (const Row& r : journal().rows("SELECT * FROM Audio ORDER BY rowid")) {
    if (r.integer("Action") == syncjournal::Deleted) ++deleteRows[r.integer("tracknr")];
    else if (r.integer("Action") == syncjournal::Changed) lastChange.insert(r.integer("tracknr"), r);
    else ADD_FAILURE() << "a row the run does not write: action " << r.integer("Action");
  }

  // The journal and the tracks agree, track by track.
  for (int i = 0; i < kTracks; ++i) {
    const qint64 nr = 100 + i;
    SCOPED_TRACE(nr);
    if (!present.contains(nr)) {
      EXPECT_EQ(deleteRows.value(nr), 1) << "a deleted track without its one delete row";
      continue;
    }
    EXPECT_EQ(deleteRows.value(nr), 0) << "a track that is there reported deleted";
    const Row& track = present[nr];
    const bool changed = track.integer("Jaartal") != seededYear(i) || track.text("Titel") != QStringLiteral("titel %1").arg(i);
    if (changed) EXPECT_TRUE(lastChange.contains(nr)) << "a changed track without its row";
    if (!lastChange.contains(nr)) continue;
    for (const QString& col : fullJournalColumns()) {
      if (col.compare("path", Qt::CaseInsensitive) == 0 || col.compare("Marker", Qt::CaseInsensitive) == 0 ||
          col.compare("import", Qt::CaseInsensitive) == 0)
        continue;
      EXPECT_EQ(shown(lastChange[nr].value(col)), shown(track.value(col))) << "the last row's " << col.toStdString();
    }
  }

  // What the run stored stays: both batches, the cut one too.
  for (int i = 0; i < kTracks; ++i) {
    SCOPED_TRACE(100 + i);
    const bool gone = deletedInFirst(i) || deletedInSecond(i);
    ASSERT_EQ(!present.contains(100 + i), gone);
    if (gone) continue;
    const qint64 year = present[100 + i].integer("Jaartal");
    if (i < 10) EXPECT_EQ(year, 1977);
    else if (i == 20 && c.cut) EXPECT_EQ(year, 2001);
    else if (i >= 15 && i < 30) EXPECT_EQ(year, 1988);
    else EXPECT_EQ(year, seededYear(i));
  }
  EXPECT_EQ(undelivered(), 0);
  for (const Database& db : {tracks(), journal()}) EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InterruptedBatch,
    ::testing::Values(Case{"whole run on a local disk", false, false},
                      Case{"killed between the track database and the journal on a local disk", false, true},
                      Case{"whole run on a network folder", true, false},
                      Case{"killed between the track database and the journal on a network folder", true, true}),
    ReadableName());

}  // namespace
