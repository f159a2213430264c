// The tag export of a 200,000-track list while another station works on the
// same database: its connection (on a thread of its own, as a second
// program would have it) stores a change every 50 ms, each in a write
// transaction of its own, and counts how long each one takes from asking
// for the write lock to its commit, and how many the engine refuses
// ("database is locked" after the busy timeout). On a local disk (WAL) and
// on a network folder (a rollback journal, where a long read also holds
// other stations' commits off). Three exports in a row per mode.
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"

#include "core/FileSystem.h"
#include "core/TextOrder.h"
#include "data/ListQueries.h"
#include "tracklist/TagExport.h"

#include <QTemporaryDir>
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

// Arg 0: a local disk (WAL); 1: a network folder (a rollback journal).
void BM_TagExportBesideAStation(benchmark::State& state) {
  const bool network = state.range(0) == 1;
  if (network) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
  {
    const bench::WorkingCopy copy(bench::dataSet(bench::kLarge));
    const Database db = copy.open();
    QTemporaryDir out;
    OtherStation station(db.path(), network);
    for (auto _ : state)
      benchmark::DoNotOptimize(tagexport::writeLog(db, listquery::initialRecordSource(), out.path(), false));
    station.stop();
    state.counters["longest_wait_ms"] = station.longestWaitMs();
    state.counters["failures"] = station.failures();
    state.counters["writes"] = station.writes();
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
  return true;
}
const bool kFigures = registerFigures();

}  // namespace
