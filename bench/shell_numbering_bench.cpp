// The internal numbering and the TAG codes in a large table: numbering 10,000
// tracks at tracknr 0 (the start-up run with its progress window) and giving
// 10,000 TAG codes. The cost per track must stay flat as the table grows:
// every next number is one index look-up, never a walk over the table.
//
// Tracks at 0 are the ones added since the last run, the newest rows, and
// BM_CheckNum numbers those. BM_CheckNumSpread numbers tracks spread evenly
// over the table instead (the data sets' own unnumbered tracks): at 200,000
// tracks each of them lies on a page of its own, so every store writes a page
// that at 20,000 tracks it shares with four others. That page, not the
// look-up, is what its per-track cost grows by; it is shown, not judged.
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

// The reset between two runs goes into the database file before the timing
// starts, so that no run pays for writing back the reset of the one before.
void settle(const Database& db) { db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }

// The start-up numbering as the main window runs it, progress window included,
// on `tracks` tracks of which those chosen by `atZero` (a condition with one
// bound value) are set back to 0 before each run.
void checkNumRun(benchmark::State& state, const QString& dataSet, const QString& atZero, qint64 bound) {
  bench::WorkingCopy copy(dataSet);
  bench::ProgramFolder program(copy.folder());
  defineAppWindows();
  const Database db = copy.open();
  for (auto _ : state) {
    state.PauseTiming();
    db.exec(QStringLiteral("UPDATE Audio SET tracknr = 0 WHERE ") + atZero, {bound});
    settle(db);
    state.ResumeTiming();
    numbering::checkNum(nullptr);
  }
  if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Audio WHERE tracknr = 0")).toInt() != 0)
    state.SkipWithError("tracks left unnumbered");
  perTrack(state, kToNumber);
}

void BM_CheckNum(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  const QString data = bench::dataSet(tracks);
  const qint64 lastKey = bench::openIn(data).scalar(QStringLiteral("SELECT MAX(id) FROM Audio")).toLongLong();
  checkNumRun(state, data, QStringLiteral("id > ?"), lastKey - kToNumber);
}
BENCHMARK(BM_CheckNum)->Apply(bench::bothSizes)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_CheckNumSpread(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  // The data set numbers its other tracks 1..N-K; each run gives N-K+1..N.
  checkNumRun(state, bench::dataSet(tracks, kToNumber), QStringLiteral("tracknr > ?"), tracks - kToNumber);
}
BENCHMARK(BM_CheckNumSpread)->Apply(bench::bothSizes)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The TAG-code rule as the editor and the imports apply it, one code at a time.
void BM_GiveTagCodes(benchmark::State& state) {
  bench::WorkingCopy copy(bench::dataSet(static_cast<int>(state.range(0))));
  const Database tag = copy.open(schema::DbFile::TagBase);
  const qint64 lastRow = tag.scalar(QStringLiteral("SELECT MAX(id) FROM Tracks")).toLongLong();
  const QStringList performers{"Abba", "björk", "2 Unlimited", "Cher", "Édith Piaf", "Queen", "mika", "Zucchero"};
  for (auto _ : state) {
    state.PauseTiming();
    tag.exec(QStringLiteral("DELETE FROM Tracks WHERE id > ?"), {lastRow});
    settle(tag);
    state.ResumeTiming();
    for (int i = 0; i < kToNumber; ++i)
      benchmark::DoNotOptimize(tagcode::giveTagCode(tag, performers[i % performers.size()]));
  }
  perTrack(state, kToNumber);
}
BENCHMARK(BM_GiveTagCodes)->Apply(bench::bothSizes)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::growthRatio("BM_CheckNum", 1.5, bench::Measure{"per_track"}) &&
                     bench::growthRatio("BM_CheckNumSpread", 0, bench::Measure{"per_track"}) &&
                     bench::growthRatio("BM_GiveTagCodes", 1.5, bench::Measure{"per_track"});

}  // namespace
