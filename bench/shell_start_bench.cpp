// The program's start without its windows, on a database with nothing to
// number: the settings read, the check that quarnel.mdb is there, and the
// start-up numbering (the track database opened, the tracks at tracknr 0
// looked for, none found). Its parts are measured one by one as well, with the
// next-number query. None may grow with the table: the numbering's queries go
// through the tracknr index.
#include "app/CheckNum.h"
#include "core/Settings.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "data/Databases.h"
#include "data/EarlierPendingRecords.h"
#include "data/Outbox.h"
#include "data/TrackNumbering.h"
#include "core/FileUtility.h"

#include <benchmark/benchmark.h>

namespace {

using schema::DbFile;

// The statements of numbering::unnumberedTracks and numbering::nextTrackNumber,
// asked only for their query plans: each must be an index look-up.
const char* const kNumberingQueries[] = {
    "SELECT id FROM Audio WHERE tracknr = 0",
    "SELECT tracknr FROM Audio ORDER BY tracknr DESC LIMIT 1",
};

bool numberingUsesIndex(benchmark::State& state, const Database& db) {
  for (const char* sql : kNumberingQueries) {
    std::string plan;
    for (const Row& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql)))
      plan += r.text("detail").toStdString() + "; ";
    if (plan.find("ix_Audio_tracknr") == std::string::npos) {
      state.SkipWithError((std::string("not an index look-up: ") + sql + " -> " + plan).c_str());
      return false;
    }
  }
  return true;
}

// The steps of the main window's load after the settings, without windows.
// The completion of what a sudden end left finds nothing and must cost little.
void startChecks() {
  const QString path = dbfiles::pathIn(settings().databaseFolder, DbFile::Tracks);
  if (!fileutil::fileExists(path)) return;
  earlierpending::completeAtStart(settings());
  outbox::completeAtStart(settings());
  numbering::checkNum(nullptr);
}

void BM_ShellStart(benchmark::State& state) {
  const QString data = bench::dataSet(static_cast<int>(state.range(0)));
  bench::ProgramFolder program(data);
  if (!numberingUsesIndex(state, bench::openIn(data))) return;
  if (!numbering::unnumberedTracks(bench::openIn(data)).isEmpty()) {
    state.SkipWithError("the data set has tracks to number");
    return;
  }
  for (auto _ : state) {
    settings() = readSettings(settingsFilePath(), fileutil::programFolder());
    startChecks();
  }
}
BENCHMARK(BM_ShellStart)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

void BM_ReadSettings(benchmark::State& state) {
  bench::ProgramFolder program(bench::dataSet(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(readSettings(settingsFilePath(), fileutil::programFolder()));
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
  if (!numberingUsesIndex(state, db)) return;
  for (auto _ : state) benchmark::DoNotOptimize(numbering::nextTrackNumber(db));
}
BENCHMARK(BM_NextTrackNumber)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

void BM_UnnumberedTracks(benchmark::State& state) {
  const Database db = bench::openIn(bench::dataSet(static_cast<int>(state.range(0))));
  if (!numberingUsesIndex(state, db)) return;
  for (auto _ : state) benchmark::DoNotOptimize(numbering::unnumberedTracks(db).size());
}
BENCHMARK(BM_UnnumberedTracks)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

// The start as a whole and the two index look-ups must stay flat; the file
// work of the settings read and the open is shown for reference.
const bool kRatios = bench::growthRatio("BM_ShellStart", 1.5) && bench::growthRatio("BM_NextTrackNumber", 1.5) &&
                     bench::growthRatio("BM_UnnumberedTracks", 1.5) && bench::growthRatio("BM_ReadSettings", 0) &&
                     bench::growthRatio("BM_OpenTrackDatabase", 0);

}  // namespace
