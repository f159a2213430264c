// quarnel-benchstation DATABASE [INTERVAL_MS]
// Another station for the benchmarks, in a process of its own: it opens the
// track database as the program opens a shared file (its text order, a 5 s
// busy timeout, every commit synced at EXTRA with a rollback journal) and
// stores a track every INTERVAL_MS milliseconds (default 10) as the editor's
// save does: a title and a comment, each save a write transaction of its own,
// going round the tracks. It times each save from asking for the write lock
// to its commit (its own writes and syncs included), and apart from that the
// time the save spent waiting for another connection's lock: its busy
// handler, which waits as SQLite's own busy timeout does (growing sleeps, at
// most 5 s in all). Tool of the project, not part of the program.
//
// It says "ready" once it works. Commands on its input, one a line:
//   reset   forgets the figures so far
//   report  prints "<longest save in ms> <longest wait for a lock in ms> <failed saves> <saves>"
//   quit    (or the input's end) ends it
#include "core/TextOrder.h"

#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double longestMs = 0;
  double longestLockMs = 0;
  long failures = 0;
  long saves = 0;
};

constexpr int kBusyTimeoutMs = 5000;

// The time spent waiting for locks in the save under way.
double lockWaitMs = 0;

// Waits as SQLite's own busy timeout does, and counts the time it waited.
int waitForLock(void*, int count) {
  static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kDelays = sizeof delays / sizeof delays[0];
  int delay = 0, prior = 0;
  if (count < kDelays) {
    delay = delays[count];
    for (int i = 0; i < count; ++i) prior += delays[i];
  } else {
    delay = delays[kDelays - 1];
    for (int d : delays) prior += d;
    prior += delay * (count - kDelays);
  }
  if (prior + delay > kBusyTimeoutMs) {
    delay = kBusyTimeoutMs - prior;
    if (delay <= 0) return 0;
  }
  const auto began = Clock::now();
  ::usleep(static_cast<useconds_t>(delay) * 1000);
  lockWaitMs += std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  return 1;
}

class Station {
 public:
  bool open(const char* path) {
    if (sqlite3_open_v2(path, &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    textorder::registerFunctions(db_);
    sqlite3_busy_handler(db_, waitForLock, nullptr);
    if (!inWalMode()) exec("PRAGMA synchronous=EXTRA");
    sqlite3_stmt* range = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT MIN(id), MAX(id) FROM Audio", -1, &range, nullptr) != SQLITE_OK) return false;
    if (sqlite3_step(range) == SQLITE_ROW) {
      first_ = sqlite3_column_int64(range, 0);
      last_ = sqlite3_column_int64(range, 1);
    }
    sqlite3_finalize(range);
    return sqlite3_prepare_v2(db_, "UPDATE Audio SET Titel = ?, Comment = ? WHERE id = ?", -1, &save_, nullptr) ==
               SQLITE_OK &&
           last_ >= first_;
  }
  ~Station() {
    sqlite3_finalize(save_);
    sqlite3_close(db_);
  }

  // One save of the next track; its wait counts in the figures.
  void saveOne() {
    const sqlite3_int64 id = first_ + (n_ * 7919) % (last_ - first_ + 1);
    const std::string title = "Waterloo " + std::to_string(n_);
    ++n_;
    lockWaitMs = 0;
    const auto began = Clock::now();
    const bool saved = exec("BEGIN IMMEDIATE") && store(id, title) && exec("COMMIT");
    if (!saved && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    if (!saved) {
      ++figures.failures;
      return;
    }
    ++figures.saves;
    figures.longestMs = std::max(figures.longestMs, ms);
    figures.longestLockMs = std::max(figures.longestLockMs, lockWaitMs);
  }

  Figures figures;

 private:
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  bool store(sqlite3_int64 id, const std::string& title) {
    sqlite3_bind_text(save_, 1, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(save_, 2, "opgeslagen op een ander station", -1, SQLITE_STATIC);
    sqlite3_bind_int64(save_, 3, id);
    const bool stored = sqlite3_step(save_) == SQLITE_DONE;
    sqlite3_reset(save_);
    return stored;
  }

  bool inWalMode() {
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      wal = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "wal";
    sqlite3_finalize(st);
    return wal;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* save_ = nullptr;
  sqlite3_int64 first_ = 0, last_ = -1;
  long n_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: quarnel-benchstation DATABASE [INTERVAL_MS]\n");
    return 2;
  }
  const int interval = argc == 3 ? std::max(1, std::atoi(argv[2])) : 10;
  Station station;
  if (!station.open(argv[1])) {
    std::fprintf(stderr, "quarnel-benchstation: %s cannot be opened as a track database\n", argv[1]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string pending;
  auto next = Clock::now() + std::chrono::milliseconds(interval);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(std::max<long long>(0, left))) > 0) {
      char buf[256];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) return 0;
      pending.append(buf, static_cast<size_t>(n));
      for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
        const std::string command = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        if (command == "quit") return 0;
        if (command == "reset") station.figures = Figures{};
        if (command == "report") {
          std::printf("%.3f %.3f %ld %ld\n", station.figures.longestMs, station.figures.longestLockMs,
                      station.figures.failures, station.figures.saves);
          std::fflush(stdout);
        }
      }
      continue;
    }
    station.saveOne();
    next = Clock::now() + std::chrono::milliseconds(interval);
  }
}
