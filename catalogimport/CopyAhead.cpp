#include "catalogimport/CopyAhead.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>

namespace importrun {

CopyAhead::CopyAhead(catpath::Form form, catpath::Root sourceRoot, catpath::Root targetRoot, int ahead)
    : form_(form), sourceRoot_(std::move(sourceRoot)), targetRoot_(std::move(targetRoot)), ahead_(ahead),
      worker_([this] { work(); }) {}

CopyAhead::~CopyAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;  // also ends a copy under way, between its chunks
  }
  changed_.notify_all();
  worker_.join();
  for (auto& [key, prepared] : done_)
    if (prepared.staged) filecopy::discard(*prepared.staged);
}

void CopyAhead::add(qint64 key, const QString& catalogueText) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.emplace_back(key, catalogueText);
    queued_.insert(key);
  }
  changed_.notify_all();
}

std::optional<PreparedFile> CopyAhead::take(qint64 key, const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const auto it = done_.find(key);
    if (it != done_.end()) {
      PreparedFile prepared = std::move(it->second);
      done_.erase(it);
      --waiting_;
      lock.unlock();
      changed_.notify_all();
      return prepared;
    }
    if (working_ != key && queued_.count(key) == 0) return std::nullopt;
    changed_.wait_for(lock, std::chrono::milliseconds(5));
    if (whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
}

void CopyAhead::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || (!queue_.empty() && waiting_ < ahead_); });
    if (stop_) return;
    const auto [key, text] = queue_.front();
    queue_.pop_front();
    queued_.erase(key);
    working_ = key;
    lock.unlock();

    PreparedFile prepared;
    prepared.file = placeFile(text, form_, sourceRoot_, targetRoot_, true);
    // Only into a folder that is there: a folder is made at its row's turn.
    if (prepared.file.ok() && !prepared.file.source.isEmpty() &&
        QFileInfo(QFileInfo(QDir::cleanPath(prepared.file.target)).path()).isDir())
      prepared.staged = filecopy::stage(prepared.file.source, prepared.file.target, targetRoot_.path(), &stop_);

    lock.lock();
    working_.reset();
    done_.emplace(key, std::move(prepared));
    ++waiting_;
    changed_.notify_all();
  }
}

}  // namespace importrun
