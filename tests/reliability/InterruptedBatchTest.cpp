// A batch run cut off by a sudden end in the middle of a batch's commit, after
// the first of its two files (the journal and the track database) was
// written and before the second: after the next start the journal reports
// every deleted track once, no track that is there as deleted, and for every
// track that is there the values it holds as the last word; nothing of the
// run is changed without its row.
#include "CaseNames.h"
#include "TestSupport.h"

#include "batch/RunWrites.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"
#include "data/TrackDeletion.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QHash>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kKilled = 9;
constexpr int kTracks = 40;

// --- a file layer that ends the process at the second file of a commit -----
//
// Wraps the engine's default file layer. Once armed, the first write to a
// database file or its write-ahead log names the commit's first file; the
// first write to another database's ends the process, as a power cut there
// would: the first file is written whole, the second not at all.

struct CutFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::string database;  // the database the file belongs to; empty for journals
};

sqlite3_vfs* realVfs = nullptr;
bool armed = false;
std::string firstWritten;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->real; }

int cutClose(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  reinterpret_cast<CutFile*>(f)->database.~basic_string();
  return rc;
}
int cutRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int cutWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  const std::string& db = reinterpret_cast<CutFile*>(f)->database;
  if (armed && !db.empty()) {
    if (firstWritten.empty()) firstWritten = db;
    else if (db != firstWritten) ::_exit(kKilled);
  }
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int cutTruncate(sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int cutSync(sqlite3_file* f, int fl) { return realOf(f)->pMethods->xSync(realOf(f), fl); }
int cutFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int cutLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int cutUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int cutCheckReserved(sqlite3_file* f, int* o) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), o); }
int cutControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int cutSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int cutDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int cutShmMap(sqlite3_file* f, int p, int s, int e, void volatile** m) {
  return realOf(f)->pMethods->xShmMap(realOf(f), p, s, e, m);
}
int cutShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void cutShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int cutShmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int cutFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int cutUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

const sqlite3_io_methods cutMethods = {3,          cutClose,        cutRead,     cutWrite,    cutTruncate,
                                       cutSync,    cutFileSize,     cutLock,     cutUnlock,   cutCheckReserved,
                                       cutControl, cutSectorSize,   cutDevice,   cutShmMap,   cutShmLock,
                                       cutShmBarrier, cutShmUnmap,  cutFetch,    cutUnfetch};

int cutOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* cut = reinterpret_cast<CutFile*>(f);
  cut->base.pMethods = nullptr;
  cut->real = reinterpret_cast<sqlite3_file*>(cut + 1);
  const int rc = realVfs->xOpen(realVfs, name, cut->real, flags, outFlags);
  if (rc != SQLITE_OK && !cut->real->pMethods) return rc;
  new (&cut->database) std::string();
  if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
    std::string db = name;
    if (flags & SQLITE_OPEN_WAL) db.resize(db.size() - std::strlen("-wal"));
    cut->database = db;
  }
  cut->base.pMethods = &cutMethods;
  return rc;
}

sqlite3_vfs cutVfs;

void installCutVfs() {
  realVfs = sqlite3_vfs_find(nullptr);
  cutVfs = *realVfs;
  cutVfs.zName = "quarnel-cut";
  cutVfs.szOsFile = static_cast<int>(sizeof(CutFile)) + realVfs->szOsFile;
  cutVfs.xOpen = cutOpen;
  cutVfs.pNext = nullptr;
  sqlite3_vfs_register(&cutVfs, 1);
}

// --- the cases ------------------------------------------------------------------

struct Case {
  const char* name;
  bool networkFolder;  // rollback journals, as on a network share
  bool cut;            // the run ends in its second batch's commit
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
    // A journal file from before the pending records: the run makes their tables.
    const Database j = journal();
    j.exec(QStringLiteral("DROP TABLE %1").arg(schema::kPendingDeleteTable));
    j.exec(QStringLiteral("DROP TABLE %1").arg(schema::kPendingChangeTable));
    const Database t = tracks();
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
      installCutVfs();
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
        armed = cut;
        if (!w.commit()) ::_exit(5);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), cut ? kKilled : 0) << "the run did not end where the case means";
  }

  int pendingRecords() const {
    const Database j = journal();
    int n = 0;
    for (const char* table : {schema::kPendingDeleteTable, schema::kPendingChangeTable})
      if (j.hasTable(QString::fromLatin1(table)))
        n += j.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(QString::fromLatin1(table))).toInt();
    return n;
  }

  TempInstall inst_;
  QVector<qint64> ids_;
};

TEST_P(InterruptedBatch, TheJournalAgreesWithTheTracksAfterTheNextStart) {
  const Case c = GetParam();
  runInChild(c.cut);
  for (const Database& db : {tracks(), journal()}) EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
  if (c.cut && !c.networkFolder) {
    // The journal's file commits first: it took the cut batch, the track database did not.
    EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio WHERE Action = 4 AND tracknr = 130").toInt(), 1);
    EXPECT_TRUE(tracks().first(Query{"Audio", "[id] = ?", {ids_[30]}, {}}).has_value());
    // Each pending delete names its track's delete row.
    const QString pendingDeletes = QString::fromLatin1(schema::kPendingDeleteTable);
    EXPECT_TRUE(journal().hasTable(pendingDeletes));
    if (journal().hasTable(pendingDeletes))
      EXPECT_EQ(journal()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] AS p JOIN Audio AS a ON a.rowid = p.JournalRow "
                                           "AND a.tracknr = p.tracknr AND a.Action = 4")
                                .arg(pendingDeletes))
                    .toInt(),
                5);
  }
  if (!c.cut) EXPECT_EQ(pendingRecords(), 0) << "a whole run leaves no pending record";
  // Another station's edit of a track of the cut batch before the next start
  // is the value the start reports.
  const bool editedSince = c.cut && !c.networkFolder;
  if (editedSince) tracks().exec("UPDATE Audio SET Jaartal = 2001 WHERE id = ?", {ids_[20]});

  trackdeletion::completeAtStart(settings());
  trackdeletion::completeAtStart(settings());  // the second finds nothing left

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

  // What the run stored whole stays; a batch cut off is had whole or not at all.
  const bool secondStored = !c.cut;
  const bool secondDeletes = !c.cut || !c.networkFolder;  // completed at the start
  for (int i = 0; i < kTracks; ++i) {
    SCOPED_TRACE(100 + i);
    const bool gone = deletedInFirst(i) || (deletedInSecond(i) && secondDeletes);
    ASSERT_EQ(!present.contains(100 + i), gone);
    if (gone) continue;
    const qint64 year = present[100 + i].integer("Jaartal");
    if (i < 10) EXPECT_EQ(year, 1977);
    else if (i == 20 && editedSince) EXPECT_EQ(year, 2001);
    else if (i >= 15 && i < 30) EXPECT_EQ(year, secondStored ? 1988 : seededYear(i));
    else EXPECT_EQ(year, seededYear(i));
  }
  EXPECT_EQ(pendingRecords(), 0);
  for (const Database& db : {tracks(), journal()}) EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InterruptedBatch,
    ::testing::Values(Case{"whole run on a local disk", false, false},
                      Case{"killed between its two files on a local disk", false, true},
                      Case{"whole run on a network folder", true, false},
                      Case{"killed between its two files on a network folder", true, true}),
    ReadableName());

}  // namespace
