// The track list on 20,000 and 200,000 tracks: opening it, a type change, a
// quick-search keystroke and a header sort on every sortable column, each up
// to the grid's first screen painted, against the sqlite3 command-line tool
// fetching the first screen of the same query from the same file. Marking
// every track while the list is sorted on the mark, against marking them in a
// list sorted by performer. And the list's memory, which must not grow with
// the table.
//
// The command-line tool runs the same query on a copy of the data set whose
// text is declared and indexed in SQLite's own NOCASE (bench::plainNocaseTwin),
// with its built-in LIKE in place of the program's quarnel_like: the plain
// SQLite the program's own text order must keep up with. For accented names
// its answers may differ; the quick search here types plain ASCII letters.
// The same queries through the tool with the project's extension loaded, on
// the data set itself, are printed beside them.
#include "bench/support/BenchCli.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "data/ListQueries.h"
#include "core/Row.h"
#include "core/Settings.h"
#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/LedWidgets.h"
#include "widgets/TrackGridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

// The list as the main toolbar opens it, on one data set.
struct OpenList {
  explicit OpenList(int tracks) : data(bench::dataSet(tracks)), program(data) {}
  void open() {
    window = std::make_unique<TrackListWindow>();
    window->resize(kWidth, kHeight);
    window->show();
    paint();
  }
  // Until the user sees the first screen: the posted paint runs.
  void paint() const { QApplication::processEvents(); }
  int screenRows() const { return window->grid()->rowsOnScreen(); }
  QString data;
  bench::ProgramFolder program;
  std::unique_ptr<TrackListWindow> window;
};

// One keystroke into a box, as the keyboard delivers it.
void key(QWidget* box, int code, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
  QApplication::sendEvent(box, &press);
  QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
  QApplication::sendEvent(box, &release);
}

using bench::CliText;
using bench::literalSql;

void cliBenchmark(benchmark::State& state, const Query& q, CliText text = CliText::PlainNocase) {
  OpenList list(static_cast<int>(state.range(0)));
  list.open();  // for the number of rows on screen
  const QString sql = literalSql(q, list.screenRows(), text);
  const QString path = bench::cliTracksDatabase(list.data, text);
  list.window.reset();
  bench::timeCli(state, path, sql, text);
}

// Our wall time per iteration as the same counter, for the query-only ratio.
class Stopwatch {
 public:
  void start() { t_.start(); }
  void stop() { total_ += t_.nsecsElapsed() / 1e6; }
  void report(benchmark::State& state) const {
    state.counters["query_ms"] = total_ / static_cast<double>(state.iterations());
  }

 private:
  QElapsedTimer t_;
  double total_ = 0;
};

// --- opening -------------------------------------------------------------

void BM_ListOpen(benchmark::State& state) {
  OpenList list(static_cast<int>(state.range(0)));
  Stopwatch w;
  for (auto _ : state) {
    w.start();
    list.open();
    w.stop();
    state.PauseTiming();
    list.window.reset();
    state.ResumeTiming();
  }
  w.report(state);
}
BENCHMARK(BM_ListOpen)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_CliOpen(benchmark::State& state) { cliBenchmark(state, listquery::initialRecordSource()); }
BENCHMARK(BM_CliOpen)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// --- type change from CLASSICS to HITS --------------------------------------

void BM_ListTypeChange(benchmark::State& state) {
  OpenList list(static_cast<int>(state.range(0)));
  list.open();
  auto* spin = list.window->findChild<SpinButton*>(QStringLiteral("spiType"));
  key(spin, Qt::Key_Up);  // CLASSICS; each measured step goes on to HITS
  list.paint();
  Stopwatch w;
  for (auto _ : state) {
    w.start();
    key(spin, Qt::Key_Up);
    list.paint();
    w.stop();
    state.PauseTiming();
    key(spin, Qt::Key_Down);
    list.paint();
    state.ResumeTiming();
  }
  w.report(state);
}
BENCHMARK(BM_ListTypeChange)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_CliTypeChange(benchmark::State& state) { cliBenchmark(state, listquery::typeRecordSource(2)); }
BENCHMARK(BM_CliTypeChange)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// --- quick-search keystroke: "MA" becomes "MAR" ----------------------------

void BM_ListQuickSearchKey(benchmark::State& state) {
  OpenList list(static_cast<int>(state.range(0)));
  list.open();
  auto* box = list.window->findChild<QLineEdit*>(QStringLiteral("txtFast"));
  box->setFocus();
  key(box, Qt::Key_M, QStringLiteral("M"));
  key(box, Qt::Key_A, QStringLiteral("A"));
  Stopwatch w;
  for (auto _ : state) {
    w.start();
    key(box, Qt::Key_R, QStringLiteral("R"));
    list.paint();
    w.stop();
    state.PauseTiming();
    key(box, Qt::Key_Backspace);
    list.paint();
    state.ResumeTiming();
  }
  w.report(state);
}
BENCHMARK(BM_ListQuickSearchKey)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_CliQuickSearchKey(benchmark::State& state) {
  Query q = listquery::quickSearch(0, listquery::SearchColumn::Performer, QStringLiteral("MAR"));
  q.orderBy = listquery::quickSearchOrder(listquery::SearchColumn::Performer);
  cliBenchmark(state, q);
}
BENCHMARK(BM_CliQuickSearchKey)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_CliExtQuickSearchKey(benchmark::State& state) {
  Query q = listquery::quickSearch(0, listquery::SearchColumn::Performer, QStringLiteral("MAR"));
  q.orderBy = listquery::quickSearchOrder(listquery::SearchColumn::Performer);
  cliBenchmark(state, q, CliText::Extension);
}
BENCHMARK(BM_CliExtQuickSearchKey)->Arg(bench::kLarge)->Unit(benchmark::kMillisecond);

// --- header sort, column by column, on the 200,000 tracks ------------------

void sortColumns(benchmark::internal::Benchmark* b) {
  for (int c = 1; c <= 16; ++c) b->Args({bench::kLarge, c});
}

void BM_ListHeaderSort(benchmark::State& state) {
  OpenList list(static_cast<int>(state.range(0)));
  list.open();
  const int column = static_cast<int>(state.range(1));
  Stopwatch w;
  for (auto _ : state) {
    w.start();
    list.window->headerClick(column);
    list.paint();
    w.stop();
  }
  w.report(state);
}
BENCHMARK(BM_ListHeaderSort)->Apply(sortColumns)->Unit(benchmark::kMillisecond);

void BM_CliHeaderSort(benchmark::State& state) {
  Query q = listquery::baseQuery(0);
  q.orderBy = listquery::sortClause(static_cast<int>(state.range(1)), true);
  cliBenchmark(state, q);
}
BENCHMARK(BM_CliHeaderSort)->Apply(sortColumns)->Unit(benchmark::kMillisecond);

void BM_CliExtHeaderSort(benchmark::State& state) {
  Query q = listquery::baseQuery(0);
  q.orderBy = listquery::sortClause(static_cast<int>(state.range(1)), true);
  cliBenchmark(state, q, CliText::Extension);
}
BENCHMARK(BM_CliExtHeaderSort)->Apply(sortColumns)->Unit(benchmark::kMillisecond);

// --- marking every track --------------------------------------------------
// "Selecteer Alles" on a copy of the data set, up to the first screen painted:
// with the list sorted by performer, and sorted on the mark column, where the
// rows first keep their places (their ids read in the list's order).

struct MarkingList {
  explicit MarkingList(int tracks) : copy(bench::dataSet(tracks)), program(copy.folder()) {
    window = std::make_unique<TrackListWindow>();
    window->resize(kWidth, kHeight);
    window->show();
    QApplication::processEvents();
  }
  bench::WorkingCopy copy;
  bench::ProgramFolder program;
  std::unique_ptr<TrackListWindow> window;
};

void markAllBenchmark(benchmark::State& state, int sortColumn) {
  MarkingList list(static_cast<int>(state.range(0)));
  bool mark = true;
  for (auto _ : state) {
    state.PauseTiming();
    list.window->headerClick(sortColumn);  // a fresh query: the rows follow the marks again
    QApplication::processEvents();
    state.ResumeTiming();
    list.window->markAll(mark);
    QApplication::processEvents();
    mark = !mark;
  }
}

void BM_ListMarkAll(benchmark::State& state) { markAllBenchmark(state, TrackListModel::ColArtiest); }
BENCHMARK(BM_ListMarkAll)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_ListMarkAllSortedOnMark(benchmark::State& state) { markAllBenchmark(state, TrackListModel::ColMarker); }
BENCHMARK(BM_ListMarkAllSortedOnMark)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// --- paging: by the ids the refresh read, against the query's own pages -----
// The grid reads its pages by the ids its refresh read (the rows the tools
// walk), and until those are read, while the file is still as counted, with
// the query itself (LIMIT and OFFSET, the way the list paged before it held
// its ids). Side by side with that live paging:
// - Ctrl+End right after a refresh, the file unchanged (the query's page),
//   and after another station committed (the page waits for the ids);
// - jumps to every tenth of the list and its end, once the ids are read,
//   against the same pages read with the query;
// - every page of the list read by id, per page.

// A refresh: a type change away and back, so that the list counts (from
// memory) and reads its ids anew, the grid at its top.
void freshRefresh(TrackListWindow& w) {
  auto* spin = w.findChild<SpinButton*>(QStringLiteral("spiType"));
  key(spin, Qt::Key_Up);
  key(spin, Qt::Key_Down);
  QApplication::processEvents();
}

// The list's own page at row `first`, read with its query as the list
// paged before it read its rows by id.
void livePage(const TrackListWindow& w, int first) {
  Query q = w.currentQuery();
  q.orderBy = listquery::pagingOrder(q);
  QVariantList binds = q.binds;
  binds << TrackListModel::kPageSize << first;
  const QVector<Row> rows =
      w.tracks().rows(q.selectSql(TrackListModel::selectColumns()) + QStringLiteral(" LIMIT ? OFFSET ?"), binds);
  benchmark::DoNotOptimize(rows.size());
}

void ctrlEnd(TrackListWindow& w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(w.grid(), &press);
  QApplication::processEvents();
}

void BM_ListCtrlEndAfterRefresh(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    freshRefresh(*list.window);
    state.ResumeTiming();
    ctrlEnd(*list.window);
  }
}
BENCHMARK(BM_ListCtrlEndAfterRefresh)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_ListCtrlEndAfterAnotherStation(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  const Database other = list.copy.open();
  for (auto _ : state) {
    state.PauseTiming();
    freshRefresh(*list.window);
    other.exec(QStringLiteral("UPDATE Audio SET Score = Score WHERE id = (SELECT MIN(id) FROM Audio)"));
    state.ResumeTiming();
    ctrlEnd(*list.window);
  }
}
BENCHMARK(BM_ListCtrlEndAfterAnotherStation)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_LiveCtrlEnd(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  const int rows = list.window->rowCount();
  const int last = (rows - 1) / TrackListModel::kPageSize * TrackListModel::kPageSize;
  for (auto _ : state) livePage(*list.window, last);
}
BENCHMARK(BM_LiveCtrlEnd)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// The first row of every tenth of the list, and its last.
QVector<int> jumps(int rows) {
  QVector<int> at;
  for (int step = 0; step < 10; ++step) at << rows / 10 * step;
  at << rows - 1;
  return at;
}

void BM_ListJumpsById(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  TrackListModel* model = list.window->model();
  for (auto _ : state) {
    state.PauseTiming();
    freshRefresh(*list.window);
    model->heldIds();  // read: the pages come by id
    state.ResumeTiming();
    for (int row : jumps(model->rowCount())) benchmark::DoNotOptimize(model->value(row, TrackListModel::ColTitel));
  }
}
BENCHMARK(BM_ListJumpsById)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_LiveJumps(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  const int rows = list.window->rowCount();
  for (auto _ : state)
    for (int row : jumps(rows)) livePage(*list.window, row / TrackListModel::kPageSize * TrackListModel::kPageSize);
}
BENCHMARK(BM_LiveJumps)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_ListPageThroughById(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  TrackListModel* model = list.window->model();
  QElapsedTimer t;
  double perPageUs = 0;
  for (auto _ : state) {
    freshRefresh(*list.window);
    model->heldIds();
    const int rows = model->rowCount();
    int pages = 0;
    t.start();
    for (int row = 0; row < rows; row += TrackListModel::kPageSize, ++pages)
      benchmark::DoNotOptimize(model->value(row, TrackListModel::ColTitel));
    perPageUs += t.nsecsElapsed() / 1e3 / qMax(1, pages);
  }
  state.counters["page_us"] = perPageUs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListPageThroughById)->Apply(bench::bothSizes)->Iterations(3)->Unit(benchmark::kMillisecond);

// --- memory ------------------------------------------------------------------

long residentKib() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Opens the list and pages through all of it (every tenth of the way, and the
// end), then counts what it holds.
void BM_ListMemory(benchmark::State& state) {
  OpenList list(static_cast<int>(state.range(0)));
  list.open();
  list.window.reset();  // the first opening warms the shared caches
  for (auto _ : state) {
    const long before = residentKib();
    list.open();
    TrackGridView* grid = list.window->grid();
    const int rows = list.window->model()->rowCount();
    for (int step = 0; step <= 10; ++step) {
      grid->setTopRow(rows / 10 * step);
      list.paint();
    }
    state.counters["rows_held"] = list.window->model()->pagesHeld() * TrackListModel::kPageSize;
    state.counters["kib_growth"] = static_cast<double>(residentKib() - before);
    list.window.reset();
  }
}
BENCHMARK(BM_ListMemory)->Apply(bench::bothSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string large(const char* name) { return std::string(name) + "/200000"; }

// Up to the first screen painted, the list may take at most twice the
// tool's own time for the query of that screen (its "query only" timer, the
// process start left out), for every operation and every header sort (each
// has an index). The sorts on the length, BPM and hours are held to 50 ms too.
bool registerRatios() {
  for (const char* what : {"Open", "TypeChange", "QuickSearchKey"}) {
    const std::string ours = large((std::string("BM_List") + what).c_str());
    const std::string cli = large((std::string("BM_Cli") + what).c_str());
    bench::ratio(std::string("list vs sqlite3, ") + what, ours, cli, 2.0);
    bench::ratio(std::string("list vs sqlite3 query only, ") + what, ours, cli, 2.0, {"query_ms"});
  }
  for (int c = 1; c <= 16; ++c) {
    const std::string args = "/200000/" + std::to_string(c);
    bench::ratio("list vs sqlite3, header sort " + std::to_string(c), "BM_ListHeaderSort" + args,
                 "BM_CliHeaderSort" + args, 2.0);
    bench::ratio("list vs sqlite3 query only, header sort " + std::to_string(c), "BM_ListHeaderSort" + args,
                 "BM_CliHeaderSort" + args, 2.0, {"query_ms"});
    if (c == TrackListModel::ColLengteMin || c == TrackListModel::ColLengteSec || c == TrackListModel::ColBPM ||
        c == TrackListModel::ColUren)
      bench::atMost("header sort " + std::to_string(c) + " vs 50 ms", "BM_ListHeaderSort" + args, 0.050);
    bench::ratio("sqlite3 with extension vs plain NOCASE, header sort " + std::to_string(c),
                 "BM_CliExtHeaderSort" + args, "BM_CliHeaderSort" + args, 0, {"query_ms"});
  }
  bench::ratio("sqlite3 with extension vs plain NOCASE, QuickSearchKey", large("BM_CliExtQuickSearchKey"),
               large("BM_CliQuickSearchKey"), 0, {"query_ms"});
  bench::ratio("mark all sorted on the mark vs by performer", large("BM_ListMarkAllSortedOnMark"),
               large("BM_ListMarkAll"), 1.5);
  // The ids' rows as fast as the query's own pages: Ctrl+End right after a
  // refresh, and jumps through the list once the ids are read. Where another
  // station committed in the moment between the refresh and the read of its
  // ids, the page waits for that read, which walks the whole index once as
  // the last live page walks it, and hands every id over besides: under 3.
  bench::ratio("Ctrl+End after a refresh vs the live page", large("BM_ListCtrlEndAfterRefresh"),
               large("BM_LiveCtrlEnd"), 1.5);
  bench::ratio("Ctrl+End after another station's commit vs the live page",
               large("BM_ListCtrlEndAfterAnotherStation"), large("BM_LiveCtrlEnd"), 3.0);
  bench::ratio("jumps by id vs live jumps", large("BM_ListJumpsById"), large("BM_LiveJumps"), 1.0);
  bench::growthRatio("BM_ListPageThroughById", 1.5, {"page_us"});
  bench::growthRatio("BM_ListMemory", 1.0, {"rows_held"});
  bench::growthRatio("BM_ListMemory", 0, {"kib_growth"});
  return true;
}
const bool kRatios = registerRatios();

}  // namespace
