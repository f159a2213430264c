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
  // The staged copy is the caller's to place or discard.
  std::optional<PreparedFile> take(qint64 key, const std::function<void()>& whileWaiting);

 private:
  void work();
  PreparedFile prepare(const QString& catalogueText) const;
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
  std::vector<std::thread> workers_;
};

}  // namespace importrun
