#pragma once
// The files a run needs next (a catalogue import's rows, an audio-file
// import's files), copied on worker threads while the run stores the item
// before. Each copy waits in its target folder (FileCopy.h, stage) until its
// item's turn; whatever is not placed is thrown away when the copies stop
// (the run ends, fails or is stopped), so nothing half copied and nothing of
// an item not reached stays under a final name.
//
// A worker plans an item (the caller's planner checks its source and target
// on the worker's thread) and copies it; no folder is made before its item's
// turn (a copy whose folder is not there yet waits in the folder above it).
// The workers take the items in the order they were queued, the item the run
// waits for before any other.
//
// At its turn an item's copy made ahead is queued to be put in place; the
// workers place the queued copies, one at a time in the order of the turns,
// while the run stores the items, and placeQueued places the rest before
// the run stores its batch: a stored item always has its file, and no file
// is placed before its item's turn. Only an item without a copy made ahead
// is copied at its turn on the run's thread, once the copies queued before
// it are in place.
//
// The copies run ahead within a bound of files and of bytes. A worker that
// reaches it sleeps until the run has taken half of what waits, or until
// enough copies are queued to be placed: the run wakes a worker once per
// many items, never per item, since on a busy machine a thread takes
// milliseconds to wake, longer than a short file's turn.
//
// Copies made ahead never cost an item its place on the destination: an
// item whose copy ahead failed is handed over without one and copied at its
// turn; once a copy runs out of room no more are made ahead, and an item
// whose own copy runs out of room has the copies waiting ahead thrown away
// and is copied again.
#include "core/FileCopy.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace filecopy {

// What a worker makes of a queued item: where its file comes from and goes.
struct Plan {
  QString source;   // the file to copy; empty: none to copy ahead
  QString target;   // where it goes; empty: nowhere
  int refusal = 0;  // the planner's own reason not to copy the item; 0: none
};

// An item as the workers prepared it.
struct Prepared {
  Plan plan;
  std::optional<Staged> staged;  // the copy waiting; none: copied at the turn
};

class CopiesAhead {
 public:
  struct Bounds {
    // Copies made at once. Two keep ahead of a run storing short files; a
    // third only slows the run's own thread.
    int workers = 2;
    // Copies under way or waiting. Enough short files to cover the time a
    // sleeping worker takes to wake on a busy machine.
    int files = 128;
    // Bytes of the copies waiting: a worker begins no copy beyond it (the
    // destination's free room is the run's, not the copies' ahead).
    qint64 bytes = qint64(64) << 20;
  };
  // Turns a queued item's text into its plan; called on a worker thread.
  using Planner = std::function<Plan(const QString& text)>;
  // An item whose copy could not be put in place after its turn.
  struct Unplaced {
    qint64 key;
    Outcome outcome;
  };

  CopiesAhead(QString targetRoot, Planner planner, Bounds bounds);
  CopiesAhead(QString targetRoot, Planner planner) : CopiesAhead(std::move(targetRoot), std::move(planner), Bounds{}) {}
  // Stops the workers (a copy under way ends between chunks) and throws
  // away every copy not placed, also those queued: placeQueued first.
  ~CopiesAhead();
  CopiesAhead(const CopiesAhead&) = delete;
  CopiesAhead& operator=(const CopiesAhead&) = delete;

  // Queues an item, in the items' order.
  void add(qint64 key, const QString& text);
  // Whether the item's turn can begin without waiting for its medium: it is
  // prepared, and its copy made ahead waits to be placed or it has nothing
  // to copy. False while its copy is under way or not begun, when it is to
  // be copied at its turn (its copy ahead failed), and for an item not
  // queued or taken already. Waits at most `within` for the item to be
  // prepared (a worker begins it next); by default not at all.
  bool ready(qint64 key, std::chrono::milliseconds within = std::chrono::milliseconds(0));
  // The prepared item, at once when it is ready, else waiting for it with
  // `whileWaiting` called every few milliseconds; nothing when the item was
  // not queued (or was taken before). A copy ahead that failed is left out:
  // the item is copied at its turn. The copy waiting is the caller's, to
  // place itself or to hand to atTurn.
  std::optional<Prepared> take(qint64 key, const std::function<void()>& whileWaiting);

  // The item's file at its turn: its copy made ahead queued to be put in
  // place (Copied; placeQueued says whether it was), else copied now
  // (folders made, `whileWaiting` called between chunks) once every copy
  // queued before it is placed; when that copy runs out of room, the copies
  // waiting ahead go and it is copied again.
  Outcome atTurn(qint64 key, Prepared& item, const std::function<void()>& whileWaiting);
  // Puts in place every copy queued and not placed yet, in the order of the
  // turns; returns the items whose copy could not be put in place since the
  // last call (their stores are to be taken back).
  std::vector<Unplaced> placeQueued(const std::function<void()>& whileWaiting);

  // A copy at its turn ran out of room: no more copies are made ahead, those
  // under way end (with `whileWaiting` called while they do), and every copy
  // waiting is thrown away, its item to be copied at its turn. True when one
  // was under way or waiting, so that the copy may fit now.
  bool makeRoom(const std::function<void()>& whileWaiting);

 private:
  // A queued item, where it stays until the copies stop: the strings the
  // workers make are freed by the run's thread only once the workers have
  // ended, and the workers free nothing the run's thread made. (Memory
  // freed by another thread than the one that took it waits for that
  // thread's allocator; with the run's thread storing rows at full speed,
  // every such free made both threads wait.)
  struct Slot {
    enum class State { Queued, Working, Done, Taken };
    qint64 key = 0;
    QString text;
    State state = State::Queued;
    Prepared prepared;
    Slot* nextToPlace = nullptr;  // the next copy queued to be placed
  };

  void work();
  void prepare(Slot& slot);
  // Places the slot's copy; the lock is not held, and no one else places.
  void placeOne(Slot& slot);
  // Waits until no worker places a copy and takes the placing over; the
  // lock is held.
  void takeOverPlacing(std::unique_lock<std::mutex>& lock, const std::function<void()>& whileWaiting);
  void placeAllQueued(const std::function<void()>& whileWaiting);
  // The slot a worker begins next, or nothing; the lock is held.
  Slot* nextToBegin();
  // Whether what waits is low enough to wake a sleeping worker; the lock is held.
  bool lowEnough() const;

  const QString targetRoot_;
  const Planner planner_;
  const Bounds bounds_;
  std::mutex mutex_;
  std::condition_variable work_;   // for the workers: an item queued, room made, copies to place, or stop
  std::condition_variable ready_;  // for the run's thread: an item ready, a copy placed, or one ended
  std::deque<Slot> slots_;         // in the items' order; an element stays where it is
  std::unordered_map<qint64, Slot*> byKey_;  // the run's thread only
  std::size_t next_ = 0;      // no slot before it is still queued
  int held_ = 0;              // items under way, or prepared and not taken
  qint64 bytesWaiting_ = 0;   // of the copies prepared and not taken
  Slot* wanted_ = nullptr;    // the item take waits for
  int idle_ = 0;              // workers waiting for an item or for room
  bool woken_ = false;        // the run's thread woke one of them, which has not run yet
  std::atomic_bool stop_{false};
  // No more copies ahead (the copies stop, or the room ran short); copies
  // under way end between their chunks.
  std::atomic_bool noMoreAhead_{false};
  int working_ = 0;        // items the workers prepare now
  bool draining_ = false;  // makeRoom waits for the copies under way to end
  // The copies queued to be placed, in the order of the turns.
  Slot* placeFirst_ = nullptr;
  Slot* placeLast_ = nullptr;
  int queuedToPlace_ = 0;
  bool placing_ = false;         // a copy is being placed (by a worker, or the run's thread has taken over)
  bool awaitingPlacer_ = false;  // the run's thread waits for a worker's placing to end
  std::vector<Unplaced> unplaced_;
  std::vector<std::thread> workers_;
};

}  // namespace filecopy
