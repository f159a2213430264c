// The tag export of a 200,000-track list while another station works on the
// same database: its connection (on a thread of its own, as a second
// program would have it) stores a change every 50 ms, each in a write
// transaction of its own, and counts how long each one takes from asking
// for the write lock to its commit, and how many the engine refuses
// ("database is locked" after the busy timeout). On a local disk (WAL) and
// on a network folder (a rollback journal, where a long read also holds
// other stations' commits off). Three exports in a row per mode, each over
// the 200,000-line log the one before it wrote (the first over one an
// untimed export wrote), so that the mark reads all of it and the last step
// compares all of it, both holding the write lock. How long each of those
// two steps held the lock is reported beside the station's wait.
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"

#include "core/FileSystem.h"
#include "core/TextOrder.h"
#include "data/ListQueries.h"
#include "tracklist/TagExport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The other station: a change to one track every 50 ms, as its editor saves.
class OtherStation {
 public:
  OtherStation(const QString& dbPath, bool rollbackJournal) {
    thread_ = std::thread([this, path = dbPath.toStdString(), rollbackJournal] { run(path, rollbackJournal); });
  }
  ~OtherStation() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  double longestWaitMs() const { return longest_; }
  int failures() const { return failures_; }
  int writes() const { return writes_; }

 private:
  void run(const std::string& path, bool rollbackJournal) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      failures_ = -1;
      sqlite3_close(db);
      return;
    }
    // As the program opens a shared file: its text order, a 5 s busy
    // timeout, and with a rollback journal every commit synced at EXTRA.
    textorder::registerFunctions(db);
    sqlite3_busy_timeout(db, 5000);
    if (rollbackJournal) sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    sqlite3_stmt* change = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Audio SET Titel = ? WHERE id = (SELECT MIN(id) FROM Audio)", -1, &change, nullptr);
    for (int n = 0; !stop_; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto began = Clock::now();
      bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      if (ok) {
        const std::string title = "Waterloo " + std::to_string(n);
        sqlite3_bind_text(change, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(change) == SQLITE_DONE;
        sqlite3_reset(change);
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
      if (ok) {
        ++writes_;
        longest_ = std::max(longest_.load(), ms);
      } else {
        ++failures_;
      }
    }
    sqlite3_finalize(change);
    sqlite3_close(db);
  }

  std::thread thread_;
  std::atomic_bool stop_{false};
  std::atomic<double> longest_{0};
  std::atomic_int failures_{0};
  std::atomic_int writes_{0};
};

double msSince(Clock::time_point began) {
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// The longest hold of the write lock in each of the export's two locked
// steps, from its moments: the mark from LockedBeforeTheMark to
// BeforeTheRead (a span that also makes the new file, after the lock is let
// go), the last step from LockedBeforeTheCarryOver to the export's return.
// The export calls the watcher on its own thread, the benchmark's.
class LockSteps {
 public:
  LockSteps() { tagexport::setMomentWatcherForTests([this](tagexport::Moment m) { seen(m); }); }
  ~LockSteps() { tagexport::setMomentWatcherForTests(nullptr); }
  LockSteps(const LockSteps&) = delete;
  LockSteps& operator=(const LockSteps&) = delete;
  void exportReturned() { lastStep_ = std::max(lastStep_, msSince(lastStepBegan_)); }
  double longestMarkMs() const { return mark_; }
  double longestLastStepMs() const { return lastStep_; }

 private:
  void seen(tagexport::Moment m) {
    using tagexport::Moment;
    if (m == Moment::LockedBeforeTheMark) markBegan_ = Clock::now();
    if (m == Moment::BeforeTheRead) mark_ = std::max(mark_, msSince(markBegan_));
    if (m == Moment::LockedBeforeTheCarryOver) lastStepBegan_ = Clock::now();
  }

  Clock::time_point markBegan_, lastStepBegan_;
  double mark_ = 0;
  double lastStep_ = 0;
};

// Arg 0: a local disk (WAL); 1: a network folder (a rollback journal).
void BM_TagExportBesideAStation(benchmark::State& state) {
  const bool network = state.range(0) == 1;
  if (network) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
  {
    const bench::WorkingCopy copy(bench::dataSet(bench::kLarge));
    const Database db = copy.open();
    QTemporaryDir out;
    // The log a previous export of the same tracks left, before the station
    // starts: the first timed export finds it as the later ones do. This
    // export reads no old log, so the first timed one is the first of the
    // process to hold a log's worth of it in memory, as a station's first
    // export is (in one run of both modes, /1 comes after /0's).
    const qint64 oldLines = tagexport::writeLog(db, listquery::initialRecordSource(), out.path(), false);
    if (oldLines < bench::kLarge) state.SkipWithError("the old log has fewer than 200,000 lines");
    OtherStation station(db.path(), network);
    LockSteps steps;
    for (auto _ : state) {
      benchmark::DoNotOptimize(tagexport::writeLog(db, listquery::initialRecordSource(), out.path(), false));
      steps.exportReturned();
    }
    station.stop();
    state.counters["longest_wait_ms"] = station.longestWaitMs();
    state.counters["failures"] = station.failures();
    state.counters["writes"] = station.writes();
    state.counters["old_log_lines"] = static_cast<double>(oldLines);
    state.counters["mark_lock_ms"] = steps.longestMarkMs();
    state.counters["last_step_lock_ms"] = steps.longestLastStepMs();
  }
  filesystem::setNetworkProbeForTests(nullptr);
}
BENCHMARK(BM_TagExportBesideAStation)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

bool registerFigures() {
  bench::figure("other station's longest wait beside the tag export, local disk", "BM_TagExportBesideAStation/0",
                "longest_wait_ms", 100, "ms");
  bench::figure("other station's refused writes beside the tag export, local disk",
                "BM_TagExportBesideAStation/0", "failures", 0, "writes");
  bench::figure("other station's longest wait beside the tag export, network folder",
                "BM_TagExportBesideAStation/1", "longest_wait_ms", 500, "ms");
  bench::figure("other station's refused writes beside the tag export, network folder",
                "BM_TagExportBesideAStation/1", "failures", 0, "writes");
  bench::figure("tag export's mark, write lock held (and new file made), local disk",
                "BM_TagExportBesideAStation/0", "mark_lock_ms", -1, "ms");
  bench::figure("tag export's last step, write lock held, local disk", "BM_TagExportBesideAStation/0",
                "last_step_lock_ms", -1, "ms");
  bench::figure("tag export's mark, write lock held (and new file made), network folder",
                "BM_TagExportBesideAStation/1", "mark_lock_ms", -1, "ms");
  bench::figure("tag export's last step, write lock held, network folder", "BM_TagExportBesideAStation/1",
                "last_step_lock_ms", -1, "ms");
  return true;
}
const bool kFigures = registerFigures();

}  // namespace
