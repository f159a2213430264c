// The maintenance tools over the whole track table: the TAG rebuild and the
// renumbering must grow linearly with the table (200,000 / 20,000 under 12) and
// move their gauge as they go (gauge_steps: how often it moved in one run);
// the resets and the wipe are measured alongside.
#include "app/MaintenanceTools.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Every question answered Yes, every message Ok, as the user who starts a tool.
struct AnswerYes {
  AnswerYes() {
    msg::setTestHandler([](const msg::Asked& a) {
      return msg::Reply{a.buttons == msg::Buttons::YesNo ? msg::Answer::Yes : msg::Answer::Ok, std::nullopt};
    });
  }
  ~AnswerYes() { msg::clearTestHandler(); }
};

// The settings window's gauge: each step repaints, as in the window.
struct Gauge {
  qint64 steps = 0;
  qint64 last = 0;
  maintenance::Progress progress() {
    return [this](qint64 done, qint64) {
      ++steps;
      last = done;
      QApplication::processEvents();
      return true;
    };
  }
};

void report(benchmark::State& state, const Gauge& g, qint64 tracks) {
  state.counters["gauge_steps"] = benchmark::Counter(static_cast<double>(g.steps), benchmark::Counter::kAvgIterations);
  if (g.last != tracks) state.SkipWithError("the gauge did not end at the track count");
}

void runTool(benchmark::State& state, maintenance::Tool tool) {
  const int tracks = static_cast<int>(state.range(0));
  bench::WorkingCopy copy(bench::dataSet(tracks));
  AnswerYes yes;
  Gauge g;
  for (auto _ : state) maintenance::runTool(tool, copy.folder(), g.progress());
  report(state, g, tracks);
}

void BM_Renumber(benchmark::State& state) { runTool(state, maintenance::Tool::Renumber); }
void BM_ResetCounters(benchmark::State& state) { runTool(state, maintenance::Tool::ResetCounters); }
void BM_ResetDates(benchmark::State& state) { runTool(state, maintenance::Tool::ResetDates); }

void BM_TagRebuild(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  bench::WorkingCopy copy(bench::dataSet(tracks));
  AnswerYes yes;
  Gauge g;
  for (auto _ : state) maintenance::runTagRebuild(copy.folder(), g.progress());
  report(state, g, tracks);
}

void BM_Wipe(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  AnswerYes yes;
  Gauge g;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<bench::WorkingCopy>(bench::dataSet(tracks));
    state.ResumeTiming();
    maintenance::runTool(maintenance::Tool::Wipe, copy->folder(), g.progress());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  report(state, g, tracks);
}

BENCHMARK(BM_TagRebuild)->Apply(bench::bothSizes)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Renumber)->Apply(bench::bothSizes)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetCounters)->Apply(bench::bothSizes)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetDates)->Apply(bench::bothSizes)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wipe)->Apply(bench::bothSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

// The rebuild and the renumbering must stay linear; the others are shown.
const bool kRatios = bench::growthRatio("BM_TagRebuild", 12) && bench::growthRatio("BM_Renumber", 12) &&
                     bench::growthRatio("BM_ResetCounters", 0) && bench::growthRatio("BM_ResetDates", 0) &&
                     bench::growthRatio("BM_Wipe", 0);

}  // namespace
