#include "batch/RunCheckpoints.h"

#include <sqlite3.h>

#include <vector>

namespace batch {

RunCheckpoints::RunCheckpoints(const QStringList& files, long long logPages)
    : files_(files), logPages_(logPages), thread_([this] { loop(); }) {}

RunCheckpoints::~RunCheckpoints() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void RunCheckpoints::watch(sqlite3* connection) {
  if (connection) sqlite3_wal_hook(connection, &RunCheckpoints::logged, this);
}

void RunCheckpoints::unwatch(sqlite3* connection) {
  if (connection) sqlite3_wal_hook(connection, nullptr, nullptr);
}

// Called by the engine after each commit, once for every file the commit wrote.
int RunCheckpoints::logged(void* self, sqlite3*, const char*, int frames) {
  auto* me = static_cast<RunCheckpoints*>(self);
  {
    std::lock_guard<std::mutex> lock(me->m_);
    ++me->commits_;
    if (frames < me->logPages_) return SQLITE_OK;
    me->due_ = true;
    if (frames >= 2 * me->logPages_) me->tooLong_ = true;
  }
  me->cv_.notify_all();
  return SQLITE_OK;
}

void RunCheckpoints::beforeBatch() {
  std::unique_lock<std::mutex> lock(m_);
  if (!tooLong_) return;
  // No commit comes while the run waits here, so a pass that starts now
  // leaves the logs wholly in their files and the next batch starts them anew.
  const long long upTo = commits_;
  due_ = true;
  cv_.notify_all();
  cv_.wait(lock, [&] { return passedTo_ >= upTo || stop_; });
  tooLong_ = false;
}

void RunCheckpoints::loop() {
  // Connections of this thread's own; a checkpoint needs no collation or schema.
  std::vector<sqlite3*> files;
  for (const QString& f : files_) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(f.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);  // opens the log
      files.push_back(db);
    } else {
      sqlite3_close(db);
    }
  }
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    cv_.wait(lock, [&] { return due_ || stop_; });
    if (stop_) break;
    due_ = false;
    const long long from = commits_;
    lock.unlock();
    // What a reader still needs stays in the log; the next pass takes it.
    for (sqlite3* db : files) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
    passedTo_ = from;
    cv_.notify_all();
  }
  lock.unlock();
  for (sqlite3* db : files) sqlite3_close(db);
}

}  // namespace batch
