// The program's start without its windows, on a database with nothing to
// number: the settings read, the check that quarnel.mdb is there, the opening
// of the track database and the start-up numbering's two queries (the highest
// number and the tracks at tracknr 0). Neither may grow with the table: both
// queries go through the tracknr index.
#include "app/Settings.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "data/Databases.h"
#include "data/TrackNumbering.h"
#include "platform/FileUtility.h"

#include <benchmark/benchmark.h>

namespace {

using schema::DbFile;

// The start-up numbering's look for tracks still at 0; a batch at a time.
const QString kUnnumbered = QStringLiteral("SELECT id FROM Audio WHERE tracknr = 0 LIMIT 500");

// Both start-up queries must be index look-ups, never a walk over Audio.
bool usesTracknrIndex(const Database& db, const QString& sql, std::string& plan) {
  for (const Row& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) plan += r.text("detail").toStdString() + "; ";
  return plan.find("ix_Audio_tracknr") != std::string::npos;
}

bool checkPlans(benchmark::State& state, const Database& db) {
  for (const QString& sql : {kUnnumbered, QStringLiteral("SELECT tracknr FROM Audio ORDER BY tracknr DESC LIMIT 1")}) {
    std::string plan;
    if (!usesTracknrIndex(db, sql, plan)) {
      state.SkipWithError(("not an index look-up: " + sql.toStdString() + " -> " + plan).c_str());
      return false;
    }
  }
  return true;
}

// What the start does once the settings are read: the database check and the
// numbering with nothing to number.
qint64 startChecks() {
  const QString path = dbfiles::pathIn(settings().databaseFolder, DbFile::Tracks);
  if (!fileutil::fileExists(path)) return -1;
  Database tracks = dbfiles::open(settings().databaseFolder, DbFile::Tracks);
  const qint32 next = numbering::nextTrackNumber(tracks);
  const qint64 todo = tracks.rows(kUnnumbered).size();
  return next + todo;
}

void BM_ShellStart(benchmark::State& state) {
  const QString data = bench::dataSet(static_cast<int>(state.range(0)));
  bench::ProgramFolder program(data);
  if (!checkPlans(state, bench::openIn(data))) return;
  for (auto _ : state) {
    settings() = readSettings(program.iniPath(), program.folder());
    benchmark::DoNotOptimize(startChecks());
  }
}
BENCHMARK(BM_ShellStart)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

// The parts, to see which one moves when the whole does.
void BM_ReadSettings(benchmark::State& state) {
  bench::ProgramFolder program(bench::dataSet(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(readSettings(program.iniPath(), program.folder()));
}
BENCHMARK(BM_ReadSettings)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

void BM_OpenTrackDatabase(benchmark::State& state) {
  const QString data = bench::dataSet(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Database db = dbfiles::open(data, DbFile::Tracks);
    benchmark::DoNotOptimize(db.isOpen());
  }
}
BENCHMARK(BM_OpenTrackDatabase)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

void BM_NextTrackNumber(benchmark::State& state) {
  const Database db = bench::openIn(bench::dataSet(static_cast<int>(state.range(0))));
  if (!checkPlans(state, db)) return;
  for (auto _ : state) benchmark::DoNotOptimize(numbering::nextTrackNumber(db));
}
BENCHMARK(BM_NextTrackNumber)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

void BM_UnnumberedTracks(benchmark::State& state) {
  const Database db = bench::openIn(bench::dataSet(static_cast<int>(state.range(0))));
  if (!checkPlans(state, db)) return;
  for (auto _ : state) benchmark::DoNotOptimize(db.rows(kUnnumbered).size());
}
BENCHMARK(BM_UnnumberedTracks)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

const bool kRatios = bench::growthRatio("BM_ShellStart", 1.5) && bench::growthRatio("BM_ReadSettings", 0) &&
                     bench::growthRatio("BM_OpenTrackDatabase", 0) && bench::growthRatio("BM_NextTrackNumber", 0) &&
                     bench::growthRatio("BM_UnnumberedTracks", 0);

}  // namespace
