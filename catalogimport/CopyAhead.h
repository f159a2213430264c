#pragma once
// The files of the next rows of a catalogue import run, checked and copied on
// worker threads while the run stores the row before. Each copy waits under
// its temporary name in its target folder and is placed (renamed) only at its
// own row's turn; whatever is not placed is removed when the run stops, ends
// or fails, so nothing half copied and nothing of a row not reached stays
// under a final name. A row whose target folder does not exist yet is left
// to its turn (no folder is made before its row).
//
// The workers start the rows in the order they were queued, the row the run
// waits for before any other, so the row taken next is ready first.
//
// Copies made ahead never cost a row its place on the destination: a row
// whose copy ahead failed is handed over without one, to be copied at its
// turn; once a copy runs out of room no more are made ahead, and a row whose
// own copy runs out of room may have the copies waiting ahead removed
// (makeRoom) and be copied again.
#include "catalogimport/ImportPaths.h"
#include "platform/FileCopy.h"

#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace importrun {

// A row's file as a worker prepared it.
struct PreparedFile {
  PlacedFile file;                         // the path check
  std::optional<filecopy::Staged> staged;  // the copy waiting at the target; none: copy at the turn
};

class CopyAhead {
 public:
  // Copies made at once. Small files cost more in calls to the system than
  // in bytes, and these run side by side; beyond two the workers slow the
  // run's own thread (the stores) more than they gain.
  static constexpr int kWorkers = 2;
  // Copies waiting or under way per worker.
  static constexpr int kAheadPerWorker = 2;

  // `workers` threads copy at once; at most `ahead` copies are under way or
  // wait at their targets at a time (one more while the run waits for a row
  // no worker has begun). No `ahead`: kAheadPerWorker for each worker.
  CopyAhead(catpath::Form form, catpath::Root sourceRoot, catpath::Root targetRoot, int workers = kWorkers,
            std::optional<int> ahead = std::nullopt);
  ~CopyAhead();  // stops the workers (a copy under way ends between chunks) and removes every copy not placed
  CopyAhead(const CopyAhead&) = delete;
  CopyAhead& operator=(const CopyAhead&) = delete;

  // Queues the catalogue path of a row, in the rows' order.
  void add(qint64 key, const QString& catalogueText);
  // The prepared file of a queued row, at once when it is ready, else
  // waiting for it with `whileWaiting` called every few milliseconds;
  // nothing when the row was not queued (or was taken before).
  // The staged copy is the caller's to place or discard; a row without one
  // is the caller's to copy at its turn, with the room made for it.
  std::optional<PreparedFile> take(qint64 key, const std::function<void()>& whileWaiting);

  // A row's own copy ran out of room: no more copies are made ahead, those
  // under way end (with `whileWaiting` called while they do), and every copy
  // waiting is removed, its row to be copied at its turn. True when one was
  // under way or waiting, so that the row may fit now.
  bool makeRoom(const std::function<void()>& whileWaiting);

 private:
  void work();
  PreparedFile prepare(const QString& catalogueText);
  // Whether a worker may begin a row now; the lock is held.
  bool mayBegin() const;
  int held() const;  // rows under way or prepared and not taken

  const catpath::Form form_;
  const catpath::Root sourceRoot_, targetRoot_;
  const int ahead_;
  std::mutex mutex_;
  std::condition_variable work_;   // for the workers: a row queued, room made, or stop
  std::condition_variable ready_;  // for take: the row it waits for is ready
  std::deque<std::pair<qint64, QString>> queue_;
  std::set<qint64> queued_;   // the keys in queue_
  std::set<qint64> working_;  // the rows the workers prepare now
  std::map<qint64, PreparedFile> done_;
  std::optional<qint64> wanted_;  // the row take waits for
  int idle_ = 0;                  // workers waiting for a row or for room
  std::atomic_bool stop_{false};
  // No more copies ahead (the copies stop, or the room ran short); copies
  // under way end between their chunks.
  std::atomic_bool noMoreAhead_{false};
  bool draining_ = false;  // makeRoom waits for the copies under way to end
  std::vector<std::thread> workers_;
};

}  // namespace importrun
