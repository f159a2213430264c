// The batch run's checkpoints on a thread of their own: the log a run writes
// goes back into its file and stays bounded, on a real database file.
#include "batch/RunCheckpoints.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

void exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

TEST(RunCheckpoints, KeepTheLogBoundedAndPutItBackIntoTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("quarnel.mdb");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB)");
  const long long logPages = 20;
  const long long pagesPerBatch = 5;  // a 16 KB blob: four pages and the table's page
  long long largestLog = 0;
  {
    batch::RunCheckpoints checkpoints({file}, logPages);
    checkpoints.watch(db);
    for (int i = 0; i < 300; ++i) {  // about 1,500 pages written in all
      checkpoints.beforeBatch();
      exec(db, "BEGIN");
      exec(db, "INSERT INTO t (b) VALUES (zeroblob(16000))");
      exec(db, "COMMIT");
      largestLog = std::max<long long>(largestLog, QFileInfo(file + "-wal").size());
    }
    batch::RunCheckpoints::unwatch(db);
  }
  // The log restarts once it is twice its length: at most that and one batch.
  const long long frameBytes = 4096 + 24;
  EXPECT_LE(largestLog, (2 * logPages + 2 * pagesPerBatch) * frameBytes + 32);
  EXPECT_GT(largestLog, logPages * frameBytes);  // it was not put back after every batch
  // What the log held is in the file: a checkpoint now finds little left.
  int logged = -1, done = -1;
  ASSERT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &done), SQLITE_OK);
  EXPECT_LE(logged, 2 * logPages + pagesPerBatch);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 300);
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
