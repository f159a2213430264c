#pragma once
// Ratios between benchmark runs, printed after the run as
//   RATIO <title>: <value> (limit <limit>) ok | TOO HIGH
// and failing the executable when one is above its limit. A run is named
// "<function>/<args>", e.g. "BM_ShellStart/200000".
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace bench {

// What is compared: the wall time per iteration (the default) or the value of
// one of the runs' user counters (e.g. a per-track cost or a memory size).
// With repetitions the median of the repetitions counts.
struct Measure {
  std::string counter;  // empty: wall time per iteration
};

// numerator / denominator; limit <= 0 prints the ratio without judging it.
// Returns true so that it can register at file scope:
//   static const bool r = bench::ratio("list vs sqlite3", "BM_List/200000", "BM_Cli/200000", 2.0);
bool ratio(const std::string& title, const std::string& numerator, const std::string& denominator,
           double limit, const Measure& measure = {});

// One side of a ratio: a run and what of it is compared.
struct Side {
  std::string run;
  Measure measure = {};
};

// numerator over the larger of the denominators: a run that does two kinds
// of work at once against the slower of the two done alone (limit as above):
//   static const bool r = bench::ratioToLarger("overlap", {"BM_X", {"both"}},
//                                              {{"BM_X", {"one"}}, {"BM_X", {"other"}}}, 1.15);
bool ratioToLarger(const std::string& title, const Side& numerator, const std::vector<Side>& denominators,
                   double limit);

// A ratio a run measured itself, e.g. the median of each round's own ratio
// when the rounds measure both sides in turn (limit as above).
bool measuredRatio(const std::string& title, const Side& ratio, double limit);

// A run's wall time per iteration over a fixed time in seconds (a limit of
// 1 holds the run to that time), printed as "<title>" with both.
bool atMost(const std::string& title, const std::string& run, double seconds, double limit = 1.0);

// One run's user counter against a limit of its own (a latency in ms, a count
// of gaps), printed with the ratios as
//   RATIO <title>: <value> <unit> (limit <limit>) ok | TOO HIGH
// With repetitions the median counts, as for the ratios. A negative limit
// prints the figure without judging it.
bool figure(const std::string& title, const std::string& run, const std::string& counter, double limit,
            const std::string& unit);

// <benchmark>/200000 over <benchmark>/20000: how the cost grows with the table.
bool growthRatio(const std::string& benchmark, double limit, const Measure& measure = {});

// Runs a benchmark once per data-set size, the track count as its argument:
//   BENCHMARK(BM_X)->Apply(bench::bothSizes);   ... state.range(0) is 20000 or 200000
void bothSizes(benchmark::internal::Benchmark* b);

// Runs the registered benchmarks and prints the ratios; the exit code of a
// benchmark executable (its main is in the support library).
int runAll(int argc, char** argv);

}  // namespace bench
