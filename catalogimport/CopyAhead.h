#pragma once
// The files of the next rows of a catalogue import run, checked and copied on
// a worker thread while the run stores the row before. Each copy waits under
// its temporary name in its target folder and is placed (renamed) only at its
// own row's turn; whatever is not placed is removed when the run stops, ends
// or fails, so nothing half copied and nothing of a row not reached stays
// under a final name. A row whose target folder does not exist yet is left
// to its turn (no folder is made before its row).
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

namespace importrun {

// A row's file as the worker prepared it.
struct PreparedFile {
  PlacedFile file;                         // the path check
  std::optional<filecopy::Staged> staged;  // the copy waiting at the target; none: copy at the turn
};

class CopyAhead {
 public:
  // At most `ahead` copies wait at their targets at a time.
  CopyAhead(catpath::Form form, catpath::Root sourceRoot, catpath::Root targetRoot, int ahead = 4);
  ~CopyAhead();  // stops the worker and removes every copy not placed
  CopyAhead(const CopyAhead&) = delete;
  CopyAhead& operator=(const CopyAhead&) = delete;

  // Queues the catalogue path of a row, in the rows' order.
  void add(qint64 key, const QString& catalogueText);
  // The prepared file of a queued row, waiting for it with `whileWaiting`
  // called every few milliseconds; nothing when the row was not queued.
  // The staged copy is the caller's to place or discard.
  std::optional<PreparedFile> take(qint64 key, const std::function<void()>& whileWaiting);

 private:
  void work();

  const catpath::Form form_;
  const catpath::Root sourceRoot_, targetRoot_;
  const int ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<qint64, QString>> queue_;
  std::set<qint64> queued_;  // the keys in queue_
  std::map<qint64, PreparedFile> done_;
  std::optional<qint64> working_;  // the row the worker prepares now
  int waiting_ = 0;                 // rows prepared and not yet taken
  std::atomic_bool stop_{false};
  std::thread worker_;
};

}  // namespace importrun
