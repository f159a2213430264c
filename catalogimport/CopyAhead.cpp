#include "catalogimport/CopyAhead.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

namespace importrun {
namespace {

// How often a waiting take lets the window handle its input.
constexpr std::chrono::milliseconds kYieldEvery{5};

}  // namespace

CopyAhead::CopyAhead(catpath::Form form, catpath::Root sourceRoot, catpath::Root targetRoot, int workers,
                     std::optional<int> ahead)
    : form_(form), sourceRoot_(std::move(sourceRoot)), targetRoot_(std::move(targetRoot)),
      ahead_(std::max(1, ahead.value_or(std::max(1, workers) * kAheadPerWorker))) {
  const int n = std::max(1, workers);
  workers_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
}

CopyAhead::~CopyAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    noMoreAhead_ = true;  // ends the copies under way, between their chunks
  }
  work_.notify_all();
  for (std::thread& w : workers_) w.join();
  for (auto& [key, prepared] : done_)
    if (prepared.staged) filecopy::discard(*prepared.staged);
}

void CopyAhead::add(qint64 key, const QString& catalogueText) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Workers idle for want of rows only when there were none; a worker
    // woken wakes the next while there is room (work()).
    wake = queue_.empty() && idle_ > 0;
    queue_.emplace_back(key, catalogueText);
    queued_.insert(key);
  }
  if (wake) work_.notify_one();
}

std::optional<PreparedFile> CopyAhead::take(qint64 key, const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto yieldAt = std::chrono::steady_clock::now() + kYieldEvery;
  for (;;) {
    const auto it = done_.find(key);
    if (it != done_.end()) {
      PreparedFile prepared = std::move(it->second);
      done_.erase(it);
      wanted_.reset();
      // A copy ahead that failed (out of room beside the others, or stopped
      // when the room ran short) is made again at the row's turn: only its
      // own copy decides whether a row is left out.
      if (prepared.staged && !prepared.staged->outcome.ok()) prepared.staged.reset();
      // Waking a thread costs the caller more than taking a row: the
      // workers resume only once half the places ahead are free.
      const bool wake = idle_ > 0 && !queue_.empty() && held() <= ahead_ / 2;
      lock.unlock();
      if (wake) work_.notify_one();
      return prepared;
    }
    if (working_.count(key) == 0 && queued_.count(key) == 0) {
      wanted_.reset();
      return std::nullopt;
    }
    if (wanted_ != key) {
      // Not begun yet: a worker begins it next, even when the others fill
      // every place ahead.
      wanted_ = key;
      if (queued_.count(key) != 0 && idle_ > 0) work_.notify_one();
    }
    if (ready_.wait_until(lock, yieldAt, [&] { return done_.count(key) != 0; })) continue;
    if (whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
    yieldAt = std::chrono::steady_clock::now() + kYieldEvery;
  }
}

bool CopyAhead::mayBegin() const {
  if (queue_.empty()) return false;
  if (wanted_ && queued_.count(*wanted_) != 0) return true;
  return held() < ahead_;
}

int CopyAhead::held() const { return static_cast<int>(working_.size() + done_.size()); }

bool CopyAhead::makeRoom(const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  noMoreAhead_ = true;
  bool removed = !working_.empty();
  // The copies under way end between their chunks; then every copy waiting
  // goes, and its row is copied at its own turn.
  draining_ = true;
  while (!working_.empty()) {
    if (ready_.wait_for(lock, kYieldEvery, [this] { return working_.empty(); })) break;
    if (whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
  draining_ = false;
  for (auto& [key, prepared] : done_) {
    if (!prepared.staged) continue;
    removed = removed || !prepared.staged->temporary.isEmpty();
    filecopy::discard(*prepared.staged);
    prepared.staged.reset();
  }
  return removed;
}

PreparedFile CopyAhead::prepare(const QString& catalogueText) {
  PreparedFile prepared;
  prepared.file = placeFile(catalogueText, form_, sourceRoot_, targetRoot_, true);
  // Only into a folder that is there: a folder is made at its row's turn.
  if (!noMoreAhead_ && prepared.file.ok() && !prepared.file.source.isEmpty() &&
      QFileInfo(QFileInfo(QDir::cleanPath(prepared.file.target)).path()).isDir()) {
    prepared.staged = filecopy::stage(prepared.file.source, prepared.file.target, targetRoot_.path(), &noMoreAhead_);
    // Out of room: the copies ahead stop, the others under way with them.
    if (prepared.staged->outcome.noRoom()) noMoreAhead_ = true;
  }
  return prepared;
}

void CopyAhead::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!stop_ && !mayBegin()) {
      ++idle_;
      work_.wait(lock, [this] { return stop_ || mayBegin(); });
      --idle_;
    }
    if (stop_) return;
    // The row the run waits for first, else the next in the rows' order.
    auto next = queue_.begin();
    if (wanted_ && queued_.count(*wanted_) != 0)
      next = std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return q.first == *wanted_; });
    const qint64 key = next->first;
    const QString text = std::move(next->second);
    queue_.erase(next);
    queued_.erase(key);
    working_.insert(key);
    const bool wake = idle_ > 0 && mayBegin();
    lock.unlock();
    if (wake) work_.notify_one();  // room for another worker too

    PreparedFile prepared = prepare(text);

    lock.lock();
    working_.erase(key);
    done_.emplace(key, std::move(prepared));
    if (draining_)
      ready_.notify_all();
    else if (wanted_ == key)
      ready_.notify_one();
  }
}

}  // namespace importrun
