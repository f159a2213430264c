// The performer list on 20,000 and 200,000 performers: opening frmUitvoerders
// up to its first entry painted, a step of its navigation bar, opening the
// find window frmUitvList up to its grid's first screen painted, and a
// keystroke of its filter. None may cost more on the large list than on the
// small one (ratio under 1.5), nor more than twice what the sqlite3
// command-line tool takes to fetch the same query's first screen (the tool
// with the project's extension loaded, on the same file, its run as a whole).
// The ratio against the tool's own timing of the query alone is printed too.
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "bench/support/BenchCli.h"
#include "reflists/FindWindow.h"
#include "reflists/MaintenanceWindow.h"
#include "reflists/NameFilter.h"
#include "reflists/RefLists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const reflists::RefList& performers() { return *reflists::byWindow(QStringLiteral("frmUitvoerders")); }

void paint() { QApplication::processEvents(); }

// One keystroke into a box, as the keyboard delivers it.
void key(QWidget* box, int code, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
  QApplication::sendEvent(box, &press);
  QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
  QApplication::sendEvent(box, &release);
}

struct Program {
  explicit Program(int count) : data(bench::performerSet(count)), program(data) {}
  QString referencePath() const { return data + QStringLiteral("/data.mdb"); }
  QString data;
  bench::ProgramFolder program;
};

// --- the maintenance window ----------------------------------------------------

// Our time per iteration as the tool's counter too, for the ratio against
// the tool's own timing of its query (without its start as a process).
class Stopwatch {
 public:
  void start() { t_.start(); }
  void stop() { total_ += t_.nsecsElapsed() / 1e6; }
  void report(benchmark::State& state) const {
    state.counters["query_ms"] = total_ / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  }

 private:
  QElapsedTimer t_;
  double total_ = 0;
};

// A window of the performer list opened up to its first screen painted.
template <class Window>
void openCost(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)));
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    auto w = std::make_unique<Window>(performers());
    w->show();
    paint();
    watch.stop();
    state.PauseTiming();
    w.reset();
    paint();
    state.ResumeTiming();
  }
  watch.report(state);
}

void BM_PerformersOpen(benchmark::State& state) { openCost<MaintenanceWindow>(state); }
BENCHMARK(BM_PerformersOpen)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// One step of the navigation bar up to the name painted: on, then back, in turn.
void BM_PerformersStep(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)));
  MaintenanceWindow w(performers());
  w.show();
  paint();
  auto* next = w.findChild<QToolButton*>(QStringLiteral("sdbNext"));
  auto* previous = w.findChild<QToolButton*>(QStringLiteral("sdbPrevious"));
  bool forward = true;
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    QTest::mouseClick(forward ? next : previous, Qt::LeftButton);
    paint();
    watch.stop();
    forward = !forward;
  }
  watch.report(state);
}
BENCHMARK(BM_PerformersStep)->Apply(bench::bothSizes)->Unit(benchmark::kMicrosecond);

// --- the find window --------------------------------------------------------

int screenRows(const FindWindow& w) {
  const QTableView* g = w.grid();
  return qMax(1, g->viewport()->height() / qMax(1, g->verticalHeader()->defaultSectionSize()));
}

void BM_PerformerFindOpen(benchmark::State& state) { openCost<FindWindow>(state); }
BENCHMARK(BM_PerformerFindOpen)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// "MA" becomes "MAR", up to the grid painted.
void BM_PerformerFindKey(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)));
  FindWindow w(performers());
  w.show();
  paint();
  auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtZoek"));
  box->setFocus();
  key(box, Qt::Key_M, QStringLiteral("M"));
  key(box, Qt::Key_A, QStringLiteral("A"));
  paint();
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    key(box, Qt::Key_R, QStringLiteral("R"));
    paint();
    watch.stop();
    state.PauseTiming();
    key(box, Qt::Key_Backspace);
    paint();
    state.ResumeTiming();
  }
  watch.report(state);
}
BENCHMARK(BM_PerformerFindKey)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// --- the command-line tool on the same queries --------------------------------

// The tool reads the data set's own data.mdb with the project's extension
// loaded: the same text order, the same indexes, the same LIKE.
void cliBenchmark(benchmark::State& state, const Query& q, int rows) {
  Program p(static_cast<int>(state.range(0)));
  bench::timeCli(state, p.referencePath(), bench::literalSql(q, rows, bench::CliText::Extension),
                 bench::CliText::Extension);
}

Query listQuery() { return Query{performers().table(), {}, {}, QStringLiteral("[Uitvoerder], [id]")}; }

void BM_CliPerformersOpen(benchmark::State& state) { cliBenchmark(state, listQuery(), 1); }
BENCHMARK(BM_CliPerformersOpen)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// A step: the next name after the one shown.
void BM_CliPerformersStep(benchmark::State& state) {
  Query q = listQuery();
  q.andWhere(QStringLiteral("[Uitvoerder] > ?"), {QStringLiteral("M")});
  cliBenchmark(state, q, 1);
}
BENCHMARK(BM_CliPerformersStep)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

int findScreenRows() {
  static const int rows = [] {
    Program p(bench::kSmall);
    FindWindow w(performers());
    w.show();
    paint();
    return screenRows(w);
  }();
  return rows;
}

void BM_CliPerformerFindOpen(benchmark::State& state) {
  Query q = listQuery();
  q.orderBy = QStringLiteral("[Uitvoerder]");
  cliBenchmark(state, q, findScreenRows());
}
BENCHMARK(BM_CliPerformerFindOpen)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_CliPerformerFindKey(benchmark::State& state) {
  cliBenchmark(state, namefilter::startsWith(performers().table(), performers().nameColumn(), QStringLiteral("MAR")),
               findScreenRows());
}
BENCHMARK(BM_CliPerformerFindKey)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

std::string large(const std::string& name) { return name + "/200000"; }

bool registerRatios() {
  for (const char* what : {"PerformersOpen", "PerformersStep", "PerformerFindOpen", "PerformerFindKey"}) {
    const std::string ours = std::string("BM_") + what;
    bench::growthRatio(ours, 1.5);
    const std::string tool = large(std::string("BM_Cli") + what);
    bench::ratio(std::string("reference list vs sqlite3, ") + what, large(ours), tool, 2.0);
    // Printed, not judged: against the tool's own timing of the query alone.
    bench::ratio(std::string("reference list vs sqlite3 query only, ") + what, large(ours), tool, 0, {"query_ms"});
  }
  return true;
}
const bool kRatios = registerRatios();

}  // namespace
