#include "core/CopiesAhead.h"

#include <algorithm>
#include <chrono>

namespace filecopy {
namespace {

// How often a waiting run lets the window handle its input.
constexpr std::chrono::milliseconds kYieldEvery{5};
// Copies queued to be placed before a sleeping worker is woken to place
// them: waking a thread costs the run's thread less than placing them, and
// placeQueued places the rest.
constexpr int kPlaceEvery = 16;

}  // namespace

CopiesAhead::CopiesAhead(QString targetRoot, Planner planner, Bounds bounds)
    : targetRoot_(std::move(targetRoot)), planner_(std::move(planner)), bounds_([&] {
        bounds.workers = std::max(1, bounds.workers);
        bounds.files = std::max(1, bounds.files);
        bounds.bytes = std::max<qint64>(1, bounds.bytes);
        return bounds;
      }()) {
  workers_.reserve(static_cast<std::size_t>(bounds_.workers));
  for (int i = 0; i < bounds_.workers; ++i) workers_.emplace_back([this] { work(); });
}

CopiesAhead::~CopiesAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    noMoreAhead_ = true;  // ends the copies under way, between their chunks
  }
  work_.notify_all();
  for (std::thread& w : workers_) w.join();
  slots_.clear();  // a copy not placed goes with its item
}

void CopiesAhead::add(qint64 key, const QString& text) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_.emplace_back();
    slot.key = key;
    slot.text = text;
    byKey_[key] = &slot;
    // A worker that waits for room stays asleep; one that waits for items
    // begins this one.
    wake = idle_ > 0 && nextToBegin() != nullptr;
  }
  if (wake) work_.notify_one();
}

bool CopiesAhead::ready(qint64 key, std::chrono::milliseconds within) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto it = byKey_.find(key);
  if (it == byKey_.end()) return false;
  Slot& slot = *it->second;
  if (slot.state != Slot::State::Done && slot.state != Slot::State::Taken && within.count() > 0) {
    // As take waits: the item is the one the run wants next.
    if (wanted_ != &slot) {
      wanted_ = &slot;
      if (slot.state == Slot::State::Queued && idle_ > 0) work_.notify_one();
    }
    ready_.wait_for(lock, within, [&] { return slot.state == Slot::State::Done; });
  }
  if (slot.state != Slot::State::Done) return false;
  const Prepared& prepared = slot.prepared;
  if (prepared.staged) return prepared.staged->outcome.ok();  // a copy waiting, or none needed (SameFile)
  // Nothing copied ahead: ready only when there is nothing to copy at all
  // (as prepare decides); else it is copied at its turn.
  const Plan& plan = prepared.plan;
  return plan.refusal != 0 || plan.source.isEmpty() || plan.target.isEmpty();
}

std::optional<Prepared> CopiesAhead::take(qint64 key, const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto it = byKey_.find(key);
  if (it == byKey_.end() || it->second->state == Slot::State::Taken) return std::nullopt;
  Slot& slot = *it->second;
  auto yieldAt = std::chrono::steady_clock::now() + kYieldEvery;
  for (;;) {
    if (slot.state == Slot::State::Done) {
      slot.state = Slot::State::Taken;
      --held_;
      wanted_ = nullptr;
      // The plan is shared with the slot, which frees it once the workers
      // have ended; the copy waiting is the caller's.
      Prepared prepared;
      prepared.plan = slot.prepared.plan;
      if (slot.prepared.staged) {
        bytesWaiting_ -= slot.prepared.staged->size;
        prepared.staged = std::move(slot.prepared.staged);
        slot.prepared.staged.reset();
      }
      // Waking a thread costs more than many turns: a sleeping worker is
      // woken only once half of what waits has been taken.
      const bool wake = idle_ > 0 && !woken_ && lowEnough() && nextToBegin() != nullptr;
      if (wake) woken_ = true;
      lock.unlock();
      if (wake) work_.notify_one();
      // A copy ahead that failed (out of room beside the others, stopped
      // when the room ran short, or its folder not made yet) is made again
      // at the item's turn: only its own copy decides whether an item is
      // left out.
      if (prepared.staged && !prepared.staged->outcome.ok()) prepared.staged.reset();
      return prepared;
    }
    if (wanted_ != &slot) {
      // Not begun yet: a worker begins it next, even when the others fill
      // every place ahead.
      wanted_ = &slot;
      if (slot.state == Slot::State::Queued && idle_ > 0) work_.notify_one();
    }
    if (ready_.wait_until(lock, yieldAt, [&] { return slot.state == Slot::State::Done; })) continue;
    if (whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
    yieldAt = std::chrono::steady_clock::now() + kYieldEvery;
  }
}

Outcome CopiesAhead::atTurn(qint64 key, Prepared& item, const std::function<void()>& whileWaiting) {
  if (item.staged && item.staged->outcome.kind == Outcome::Kind::Copied && item.staged->waiting()) {
    bool wake = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      const auto it = byKey_.find(key);
      if (it != byKey_.end()) {
        // Back into its slot, to be placed in the order of the turns.
        Slot& slot = *it->second;
        slot.prepared.staged = std::move(item.staged);
        item.staged.reset();
        slot.nextToPlace = nullptr;
        (placeLast_ ? placeLast_->nextToPlace : placeFirst_) = &slot;
        placeLast_ = &slot;
        ++queuedToPlace_;
        wake = idle_ > 0 && !woken_ && !placing_ && queuedToPlace_ >= kPlaceEvery;
        if (wake) woken_ = true;
      }
    }
    if (!item.staged) {
      if (wake) work_.notify_one();
      Outcome queued;
      queued.kind = Outcome::Kind::Copied;
      return queued;
    }
  }
  if (item.staged) {  // a copy the caller made ahead itself, or none needed (SameFile)
    const Outcome placed = place(*item.staged);
    item.staged.reset();
    return placed;
  }
  // Copied now, after the ones queued before it.
  placeAllQueued(whileWaiting);
  const auto copyNow = [&] {
    return copy(item.plan.source, item.plan.target, targetRoot_, [&](qint64, qint64) {
      if (whileWaiting) whileWaiting();
    });
  };
  Outcome copied = copyNow();
  // The copies made ahead may hold the room this one needs: they go, and it
  // is tried again.
  if (copied.noRoom() && makeRoom(whileWaiting)) copied = copyNow();
  return copied;
}

std::vector<CopiesAhead::Unplaced> CopiesAhead::placeQueued(const std::function<void()>& whileWaiting) {
  placeAllQueued(whileWaiting);
  const std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(unplaced_, {});
}

void CopiesAhead::takeOverPlacing(std::unique_lock<std::mutex>& lock, const std::function<void()>& whileWaiting) {
  // A worker placing a copy ends it first (the order of the turns).
  while (placing_) {
    awaitingPlacer_ = true;
    if (ready_.wait_for(lock, kYieldEvery, [this] { return !placing_; })) break;
    if (whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
  awaitingPlacer_ = false;
  placing_ = true;
}

void CopiesAhead::placeAllQueued(const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A worker may be placing the last one queued: it ends first, so that
  // what follows (an item copied now, the batch stored) comes after it.
  if (!placeFirst_ && !placing_) return;
  takeOverPlacing(lock, whileWaiting);
  while (Slot* slot = placeFirst_) {
    placeFirst_ = slot->nextToPlace;
    if (!placeFirst_) placeLast_ = nullptr;
    --queuedToPlace_;
    lock.unlock();
    placeOne(*slot);
    lock.lock();
  }
  placing_ = false;
}

void CopiesAhead::placeOne(Slot& slot) {
  const Outcome placed = place(*slot.prepared.staged);
  slot.prepared.staged.reset();
  if (placed.ok()) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  unplaced_.push_back({slot.key, placed});
}

CopiesAhead::Slot* CopiesAhead::nextToBegin() {
  if (wanted_ && wanted_->state == Slot::State::Queued) return wanted_;
  if (held_ >= bounds_.files || bytesWaiting_ >= bounds_.bytes) return nullptr;
  while (next_ < slots_.size() && slots_[next_].state != Slot::State::Queued) ++next_;
  return next_ < slots_.size() ? &slots_[next_] : nullptr;
}

bool CopiesAhead::lowEnough() const { return held_ <= bounds_.files / 2 && bytesWaiting_ <= bounds_.bytes / 2; }

bool CopiesAhead::makeRoom(const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  noMoreAhead_ = true;
  bool removed = working_ > 0;
  // The copies under way end between their chunks; then every copy waiting
  // goes, and its item is copied at its own turn.
  draining_ = true;
  while (working_ > 0) {
    if (ready_.wait_for(lock, kYieldEvery, [this] { return working_ == 0; })) break;
    if (whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
  draining_ = false;
  for (Slot& slot : slots_) {
    if (slot.state != Slot::State::Done || !slot.prepared.staged) continue;
    removed = removed || slot.prepared.staged->waiting();
    slot.prepared.staged.reset();
  }
  bytesWaiting_ = 0;
  return removed;
}

void CopiesAhead::prepare(Slot& slot) {
  Prepared& prepared = slot.prepared;
  prepared.plan = planner_(slot.text);
  const Plan& plan = prepared.plan;
  // No folder is made before the item's turn: stage leaves that to the
  // placing.
  if (!noMoreAhead_ && plan.refusal == 0 && !plan.source.isEmpty() && !plan.target.isEmpty()) {
    prepared.staged = stage(plan.source, plan.target, targetRoot_, &noMoreAhead_);
    // Out of room: the copies ahead stop, the others under way with them.
    if (prepared.staged->outcome.noRoom()) noMoreAhead_ = true;
  }
}

void CopiesAhead::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stop_) return;
    // The copies whose turn has come go first, one at a time in their order.
    if (placeFirst_ && !placing_) {
      Slot* slot = placeFirst_;
      placeFirst_ = slot->nextToPlace;
      if (!placeFirst_) placeLast_ = nullptr;
      --queuedToPlace_;
      placing_ = true;
      lock.unlock();
      placeOne(*slot);
      lock.lock();
      placing_ = false;
      if (awaitingPlacer_) ready_.notify_all();
      continue;
    }
    Slot* slot = nextToBegin();
    if (!slot) {
      ++idle_;
      work_.wait(lock);
      --idle_;
      woken_ = false;
      continue;
    }
    // The item the run waits for first, else the next in the items' order.
    slot->state = Slot::State::Working;
    ++held_;
    ++working_;
    const bool wake = idle_ > 0 && nextToBegin() != nullptr;
    lock.unlock();
    if (wake) work_.notify_one();  // room for another worker too

    prepare(*slot);  // the slot is this worker's while it works

    lock.lock();
    slot->state = Slot::State::Done;
    --working_;
    if (slot->prepared.staged) bytesWaiting_ += slot->prepared.staged->size;
    if (draining_)
      ready_.notify_all();
    else if (wanted_ == slot)
      ready_.notify_one();
  }
}

}  // namespace filecopy
