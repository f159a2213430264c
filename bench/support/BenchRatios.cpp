/*
 * Keeps the ratio and figure definitions that the registration functions add at file scope, runs
 * the benchmarks through a console reporter that also keeps each successful iteration run under
 * its name, and then turns each definition into a RATIO line. A side's value is the median over
 * its repetitions of either the wall time per iteration or one user counter. runAll gives 2 on
 * unrecognised arguments, 1 when a judged line is too high or cannot be measured, and 0 otherwise.
 */
#include "bench/support/BenchRatios.h"

#include "bench/support/BenchData.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace bench {
namespace {

struct RatioDef {
  std::string title;
  Side numerator;
  std::vector<Side> denominators;  // the larger counts
  double limit;
  double fixedSeconds = 0;  // > 0: the denominator is this time, not a run
  std::string unit;         // not empty: a figure in this unit against its limit, not a ratio
};

// The list is a function-local static, so registrations made from other files' static initialisers
// find it constructed, whatever the order of initialisation.
std::vector<RatioDef>& ratios() {
  static std::vector<RatioDef> r;
  return r;
}

// The key the definitions name runs by: "BM_X/200000" for a run with arguments, the bare function
// name for one without.
std::string keyOf(const benchmark::BenchmarkReporter::Run& run) {
  return run.run_name.args.empty() ? run.run_name.function_name
                                   : run.run_name.function_name + "/" + run.run_name.args;
}

// Keeps every run (repetitions included) while the console shows them.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) runs_[keyOf(r)].push_back(r);
    ConsoleReporter::ReportRuns(reports);
  }
  const std::vector<Run>* find(const std::string& key) const {
    auto it = runs_.find(key);
    return it == runs_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, std::vector<Run>> runs_;
};

// With an even count the upper middle value is taken: {4,1,3,2} sorts to {1,2,3,4} and index 4/2
// gives 3. A counter missing from any one run makes the whole side unmeasured. For wall time, runs
// of zero iterations are left out.
bool valueOf(const std::vector<benchmark::BenchmarkReporter::Run>& runs, const Measure& m, double& out,
             std::string& why) {
  std::vector<double> values;
  for (const auto& r : runs) {
    if (m.counter.empty()) {
      if (r.iterations > 0) values.push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
    } else {
      auto it = r.counters.find(m.counter);
      if (it == r.counters.end()) {
        why = "no counter " + m.counter;
        return false;
      }
      values.push_back(it->second.value);
    }
  }
  if (values.empty()) {
    why = "no runs";
    return false;
  }
  std::sort(values.begin(), values.end());
  out = values[values.size() / 2];
  return true;
}

// Counters print with their name, as "12.5 longest_wait_ms". Times pick a unit: 0.0042 s prints as
// "4.200 ms" and 2.5e-5 s as "25.000 us".
std::string describe(double v, const Measure& m) {
  char buf[64];
  if (!m.counter.empty()) std::snprintf(buf, sizeof buf, "%.6g %s", v, m.counter.c_str());
  else if (v >= 1) std::snprintf(buf, sizeof buf, "%.3f s", v);
  else if (v >= 1e-3) std::snprintf(buf, sizeof buf, "%.3f ms", v * 1e3);
  else std::snprintf(buf, sizeof buf, "%.3f us", v * 1e6);
  return buf;
}

// The value of one side; false (with why) when it cannot be had.
bool sideValue(const CollectingReporter& rep, const Side& side, double& out, std::string& why) {
  const auto* runs = rep.find(side.run);
  if (!runs) {
    why = side.run + " did not run";
    return false;
  }
  return valueOf(*runs, side.measure, out, why);
}

// A figure against its limit; skipped when its run was filtered out.
bool reportFigure(const CollectingReporter& rep, const RatioDef& d) {
  // A figure whose run was filtered out prints nothing and fails nothing.
  if (!rep.find(d.numerator.run)) return true;
  double v = 0;
  std::string why;
  if (!sideValue(rep, d.numerator, v, why)) {
    std::printf("RATIO %s: not measured (%s)\n", d.title.c_str(), why.c_str());
    return d.limit < 0;  // one that is only printed fails nothing
  }
  if (d.limit < 0) {
    std::printf("RATIO %s: %.1f %s\n", d.title.c_str(), v, d.unit.c_str());
    return true;
  }
  const bool ok = v <= d.limit;
  std::printf("RATIO %s: %.1f %s (limit %.1f) %s\n", d.title.c_str(), v, d.unit.c_str(), d.limit,
              ok ? "ok" : "TOO HIGH");
  return ok;
}

// Prints every ratio whose runs took place; returns false when one is too high.
bool report(const CollectingReporter& rep) {
  bool allOk = true;
  for (const RatioDef& d : ratios()) {
    if (!d.unit.empty()) {
      allOk = reportFigure(rep, d) && allOk;
      continue;
    }
    // The ratio is reported when any of its runs took place. If only some of them ran, it prints
    // as not measured.
    bool anyRan = rep.find(d.numerator.run) != nullptr;
    for (const Side& s : d.denominators) anyRan = anyRan || rep.find(s.run) != nullptr;
    if (!anyRan) continue;  // filtered out of this run
    double a = 0, b = 0;
    std::string why;
    bool measured = sideValue(rep, d.numerator, a, why);
    std::string of;  // the denominators, when there are several
    for (const Side& s : d.denominators) {
      double v = 0;
      if (!measured || !sideValue(rep, s, v, why)) {
        measured = false;
        break;
      }
      // The denominator is the largest side: 120 ms and 80 ms alone give 120 ms.
      b = std::max(b, v);
      if (d.denominators.size() > 1) of += (of.empty() ? "" : ", ") + describe(v, s.measure);
    }
    if (d.denominators.empty()) b = d.fixedSeconds > 0 ? d.fixedSeconds : 1;  // a fixed time, or the run measured the ratio itself
    // A zero denominator would divide by zero, so it counts as unmeasured instead.
    if (measured && b <= 0) {
      measured = false;
      why = "the denominator is 0";
    }
    if (!measured) {
      std::printf("RATIO %s: not measured (%s)\n", d.title.c_str(), why.c_str());
      if (d.limit > 0) allOk = false;  // one that is only printed fails nothing
      continue;
    }
    const double r = a / b;
    // A limit of 0 or below only prints the ratio and never fails the run.
    const bool ok = d.limit <= 0 || r <= d.limit;
    allOk = allOk && ok;
    // A measuredRatio: b is 1 here, so r is the run's own value, printed without the bracketed
    // sides.
    if (d.denominators.empty() && d.fixedSeconds <= 0) {
      if (d.limit > 0)
        std::printf("RATIO %s: %.2f (limit %.2f) %s\n", d.title.c_str(), r, d.limit, ok ? "ok" : "TOO HIGH");
      else
        std::printf("RATIO %s: %.2f\n", d.title.c_str(), r);
      continue;
    }
    // With no denominators (atMost), a default Measure prints the fixed seconds as a time, e.g. 2
    // becomes "2.000 s".
    const Measure bm = d.denominators.empty() ? Measure{} : d.denominators.front().measure;
    const std::string den = of.empty() ? describe(b, bm) : describe(b, bm) + ", the larger of " + of;
    if (d.limit > 0)
      std::printf("RATIO %s: %.2f (limit %.2f) %s   [%s / %s]\n", d.title.c_str(), r, d.limit, ok ? "ok" : "TOO HIGH",
                  describe(a, d.numerator.measure).c_str(), den.c_str());
    else
      std::printf("RATIO %s: %.2f   [%s / %s]\n", d.title.c_str(), r, describe(a, d.numerator.measure).c_str(),
                  den.c_str());
  }
  std::fflush(stdout);
  return allOk;
}

}  // namespace

// Each registration function returns true, so its call can initialise a static const bool at file
// scope.
bool ratio(const std::string& title, const std::string& numerator, const std::string& denominator,
           double limit, const Measure& measure) {
  ratios().push_back({title, {numerator, measure}, {{denominator, measure}}, limit});
  return true;
}

bool measuredRatio(const std::string& title, const Side& ratio, double limit) {
  ratios().push_back({title, ratio, {}, limit});
  return true;
}

bool ratioToLarger(const std::string& title, const Side& numerator, const std::vector<Side>& denominators,
                   double limit) {
  ratios().push_back({title, numerator, denominators, limit});
  return true;
}

bool atMost(const std::string& title, const std::string& run, double seconds, double limit) {
  // For example, 1.5 s per iteration over 2 seconds gives 0.75, which is within the default limit
  // of 1.
  ratios().push_back({title, {run, {}}, {}, limit, seconds});
  return true;
}

bool figure(const std::string& title, const std::string& run, const std::string& counter, double limit,
            const std::string& unit) {
  // A non-empty unit sends this definition to reportFigure rather than the ratio path.
  ratios().push_back({title, {run, Measure{counter}}, {}, limit, 0, unit});
  return true;
}

// For "BM_X" this compares "BM_X/200000" with "BM_X/20000", both measured the same way.
bool growthRatio(const std::string& benchmark, double limit, const Measure& measure) {
  return ratio(benchmark + " 200k/20k", benchmark + "/" + std::to_string(kLarge),
               benchmark + "/" + std::to_string(kSmall), limit, measure);
}

void bothSizes(benchmark::internal::Benchmark* b) { b->Arg(kSmall)->Arg(kLarge); }

// The report reads the runs the reporter collected, so it is printed after Shutdown. Its result
// decides the exit code.
int runAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return report(reporter) ? 0 : 1;
}

}  // namespace bench
