#pragma once
// During a batch run, puts the write-ahead logs of the run's files back into
// the files on a thread of its own, so that the run does not wait for the
// disk after its batches: the run's connection no longer does that itself
// once the log is long, it only tells this class how long the log is.
//
// A log starts again from its beginning only when everything in it is back
// in its file before the next batch begins; when it has grown to twice its
// length the run waits for that once, so the log stays bounded.
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace batch {

class RunCheckpoints {
 public:
  // files: the database files the run writes, in WAL mode; logPages: the
  // length of a log (in pages) from which it goes back into its file.
  RunCheckpoints(const QStringList& files, long long logPages);
  ~RunCheckpoints();  // ends the thread after the pass at hand
  RunCheckpoints(const RunCheckpoints&) = delete;
  RunCheckpoints& operator=(const RunCheckpoints&) = delete;

  // Takes over the log's upkeep from the connection (its own checkpoints stop).
  void watch(sqlite3* connection);
  // Gives it back; the caller sets the connection's own checkpoints again.
  static void unwatch(sqlite3* connection);
  // Before a batch: waits for a pass over everything stored so far when a
  // log has grown to twice its length.
  void beforeBatch();

 private:
  static int logged(void* self, sqlite3* connection, const char* schema, int frames);
  void loop();

  const QStringList files_;
  const long long logPages_;
  std::mutex m_;
  std::condition_variable cv_;
  long long commits_ = 0;      // commits the run made
  long long passedTo_ = 0;     // commits covered by the last finished pass
  bool due_ = false;
  bool tooLong_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace batch
