#pragma once
// Ratios between benchmark runs, printed after the run as
//   RATIO <title>: <value> (limit <limit>) ok | TOO HIGH
// and failing the executable when one is above its limit. A run is named
// "<function>/<args>", e.g. "BM_ShellStart/200000".
#include <benchmark/benchmark.h>
#include <string>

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
