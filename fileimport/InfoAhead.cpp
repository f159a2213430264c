/*
 * Reads tags and length through readFileInfo on std::async threads, keyed by file index in ahead_.
 * take() drops earlier indices, then waits on or reads the requested file, and after that starts
 * readings for the following indices up to kAhead beyond it. ready() inspects a future without
 * consuming it.
 */
#include "fileimport/InfoAhead.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace audioimport {
namespace {

// How often a run waiting for a reading lets its window repaint or take input.
constexpr std::chrono::milliseconds kYieldEvery{5};

// The watcher is copied under this lock and called outside it, so a watcher that blocks holds back
// only its own reading.
std::mutex readingWatcherMutex;
std::function<void(const QString&)>& readingWatcher() {
  static std::function<void(const QString&)> w;
  return w;
}

}  // namespace

void setReadingWatcherForTests(std::function<void(const QString& path)> watcher) {
  const std::lock_guard<std::mutex> lock(readingWatcherMutex);
  readingWatcher() = std::move(watcher);
}

FileInfo readFileInfo(const QString& path, sound::FileKind kind) {
  std::function<void(const QString&)> watcher;
  {
    const std::lock_guard<std::mutex> lock(readingWatcherMutex);
    watcher = readingWatcher();
  }
  if (watcher) watcher(path);
  FileInfo r;
  r.tagRead = r.info.load(path, kind);
  r.info.lengthMs();  // read here, not on the run's thread
  return r;
}

bool InfoAhead::ready(int index, std::chrono::milliseconds within) const {
  const auto it = ahead_.find(index);
  return it != ahead_.end() && it->second.wait_for(within) == std::future_status::ready;
}

FileInfo InfoAhead::take(int index, const std::function<void()>& whileWaiting) {
  // Files skipped before it: their readings are not used.
  while (!ahead_.empty() && ahead_.begin()->first < index) ahead_.erase(ahead_.begin());
  FileInfo info;
  const auto it = ahead_.find(index);
  if (it != ahead_.end()) {
    // Waits in 5 ms slices and calls whileWaiting between them.
    while (it->second.wait_for(kYieldEvery) != std::future_status::ready)
      if (whileWaiting) whileWaiting();
    info = it->second.get();
    ahead_.erase(it);
  } else {
    info = readFileInfo(paths_.value(index), kind_);
  }
  // next_ never moves back. With 10 paths, take(0) starts readings 1–3, and take(1) then adds only
  // 4.
  next_ = std::max(next_, index + 1);
  for (; next_ < paths_.size() && next_ <= index + kAhead; ++next_)
    ahead_.emplace(next_, std::async(std::launch::async, readFileInfo, paths_.at(next_), kind_));
  return info;
}

}  // namespace audioimport
