// The internal numbering and the TAG codes in a large table: numbering 10,000
// tracks at tracknr 0 (the start-up run with its progress window) and giving
// 10,000 TAG codes. The cost per track must stay flat as the table grows:
// every next number is one index look-up, never a walk over the table.
#include "app/AppWindows.h"
#include "app/CheckNum.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "data/TagCode.h"
#include "data/TrackNumbering.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kToNumber = 10000;

void perTrack(benchmark::State& state, int items) {
  state.counters["per_track"] =
      benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The start-up numbering as the main window runs it, progress window included.
void BM_CheckNum(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  bench::WorkingCopy copy(bench::dataSet(tracks, kToNumber));
  bench::ProgramFolder program(copy.folder());
  defineAppWindows();
  const Database db = copy.open();
  // The other tracks are numbered 1..N-K; the run gives N-K+1..N.
  const qint64 highestBefore = tracks - kToNumber;
  for (auto _ : state) {
    state.PauseTiming();
    db.exec(QStringLiteral("UPDATE Audio SET tracknr = 0 WHERE tracknr > ?"), {highestBefore});
    state.ResumeTiming();
    numbering::checkNum(nullptr);
  }
  if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Audio WHERE tracknr = 0")).toInt() != 0)
    state.SkipWithError("tracks left unnumbered");
  perTrack(state, kToNumber);
}
BENCHMARK(BM_CheckNum)->Apply(bench::bothSizes)->Iterations(3)->Unit(benchmark::kMillisecond);

// The TAG-code rule as the editor and the imports apply it, one code at a time.
void BM_GiveTagCodes(benchmark::State& state) {
  bench::WorkingCopy copy(bench::dataSet(static_cast<int>(state.range(0))));
  const Database tag = copy.open(schema::DbFile::TagBase);
  const qint64 lastRow = tag.scalar(QStringLiteral("SELECT MAX(id) FROM Tracks")).toLongLong();
  const QStringList performers{"Abba", "björk", "2 Unlimited", "Cher", "Édith Piaf", "Queen", "mika", "Zucchero"};
  for (auto _ : state) {
    state.PauseTiming();
    tag.exec(QStringLiteral("DELETE FROM Tracks WHERE id > ?"), {lastRow});
    state.ResumeTiming();
    for (int i = 0; i < kToNumber; ++i)
      benchmark::DoNotOptimize(tagcode::giveTagCode(tag, performers[i % performers.size()]));
  }
  perTrack(state, kToNumber);
}
BENCHMARK(BM_GiveTagCodes)->Apply(bench::bothSizes)->Iterations(3)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::growthRatio("BM_CheckNum", 1.5, bench::Measure{"per_track"}) &&
                     bench::growthRatio("BM_GiveTagCodes", 1.5, bench::Measure{"per_track"});

}  // namespace
