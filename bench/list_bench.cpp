// The track list on 20,000 and 200,000 tracks: opening it, a type change, a
// quick-search keystroke and a header sort on every sortable column, each up
// to the grid's first screen painted, against the sqlite3 command-line tool
// fetching the first screen of the same query from the same file. Marking
// every track while the list is sorted on the mark, against marking them in a
// list sorted by performer. The grid's paging by the ids of its refresh
// against the live paging of the query it replaced, a page by id at both
// sizes, and the list's memory, which must not grow with the table.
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
#include "core/DatabaseEngine.h"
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
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

// The list as the main toolbar opens it, on one data set.
struct OpenList {
  explicit OpenList(int tracks) : data(bench::dataSet(tracks)), program(data) {}
  void open() {
    build();
    paint();
  }
  // The window made and shown, its first screen read, not yet painted.
  void build() {
    window = std::make_unique<TrackListWindow>();
    window->resize(kWidth, kHeight);
    window->show();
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

// Our wall time per iteration as the same counter, for the query-only ratio,
// and its two parts, so that every run shows where the time goes: the list's
// own work up to the paint (`work_ms`: for a refresh the count, the state
// checks, the hold of the reader of the ids and the first page; for the
// opening the window's making too) and the paint of the first screen
// (`paint_ms`).
class Stopwatch {
 public:
  void start() { t_.start(); }
  void painting() { toPaint_ = t_.nsecsElapsed() / 1e6; }
  void stop() {
    const double all = t_.nsecsElapsed() / 1e6;
    total_ += all;
    work_ += toPaint_;
    paint_ += all - toPaint_;
  }
  void report(benchmark::State& state) const {
    const double n = static_cast<double>(state.iterations());
    state.counters["query_ms"] = total_ / n;
    state.counters["work_ms"] = work_ / n;
    state.counters["paint_ms"] = paint_ / n;
  }

 private:
  QElapsedTimer t_;
  double toPaint_ = 0;
  double total_ = 0;
  double work_ = 0;
  double paint_ = 0;
};

// --- opening -------------------------------------------------------------

void BM_ListOpen(benchmark::State& state) {
  OpenList list(static_cast<int>(state.range(0)));
  Stopwatch w;
  for (auto _ : state) {
    w.start();
    list.build();
    w.painting();
    list.paint();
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
    w.painting();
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
    w.painting();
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
    w.painting();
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
//   and after another station committed;
// - jumps to every tenth of the list and its end, once the ids are read,
//   against the same pages read with the query;
// - every page of the list read by id, per page.
//
// Ctrl+End is judged by the rows of the last screen alone, as the grid asks
// the list for them, on both sides: the repaint that follows is the same
// whichever way the page came (a 1600 x 900 grid offscreen: some 3 ms, half
// as much as the live page itself at 200,000 tracks) and would only water
// the ratio down, by a share that depends on the window's size. Each side is
// timed right after the same refresh, in rounds that time both (which goes
// first alternates), and the median of the rounds' own ratios is judged: a
// page read again and again at once stays in the processor's caches, one
// read after a refresh does not, and a machine's load drifts between two
// runs far more than within one round. The whole Ctrl+End with its repaint
// is printed beside it.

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

// The rows of the list's last screen: what the grid asks of the list after
// Ctrl+End, before it paints them.
int lastScreenTop(const TrackListWindow& w) { return qMax(0, w.rowCount() - w.grid()->rowsOnScreen()); }

void lastScreen(const TrackListWindow& w) {
  const TrackListModel* model = w.model();
  for (int row = lastScreenTop(w); row < model->rowCount(); ++row)
    benchmark::DoNotOptimize(model->value(row, TrackListModel::ColTitel));
}

// The same rows read with the query: the pages they lie on.
void liveLastScreen(const TrackListWindow& w) {
  for (int page = lastScreenTop(w) / TrackListModel::kPageSize; page * TrackListModel::kPageSize < w.rowCount(); ++page)
    livePage(w, page * TrackListModel::kPageSize);
}

void ctrlEnd(TrackListWindow& w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(w.grid(), &press);
  QApplication::processEvents();
}

// Another station's commit, which changes no row the list shows.
void anotherStationCommits(const Database& other) {
  other.exec(QStringLiteral("UPDATE Audio SET Score = Score WHERE id = (SELECT MIN(id) FROM Audio)"));
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Rounds of Ctrl+End right after a refresh (and another station's commit,
// when asked): the list's rows of the last screen (`list_ms`), the same
// pages read live (`live_ms`) and the whole Ctrl+End with the grid's
// repaint (`painted_ms`), each right after a refresh of its own, in an order
// that turns with every round; `ratio` and `painted_ratio` are the medians
// of each round's list and painted time over its live one.
void ctrlEndRounds(benchmark::State& state, bool afterAnotherStation) {
  MarkingList list(static_cast<int>(state.range(0)));
  const Database other = list.copy.open();
  enum Side { Ours, Live, Painted, kSides };
  std::vector<double> ms[kSides], ratio, paintedRatio;
  int first = 0;
  for (auto _ : state) {
    double round[kSides] = {};
    for (int i = 0; i < kSides; ++i) {
      const int side = (first + i) % kSides;
      freshRefresh(*list.window);
      if (afterAnotherStation) anotherStationCommits(other);
      QElapsedTimer t;
      t.start();
      if (side == Ours) lastScreen(*list.window);
      else if (side == Live) liveLastScreen(*list.window);
      else ctrlEnd(*list.window);
      round[side] = static_cast<double>(t.nsecsElapsed()) / 1e6;
    }
    first = (first + 1) % kSides;
    for (int side = 0; side < kSides; ++side) ms[side].push_back(round[side]);
    ratio.push_back(round[Ours] / round[Live]);
    paintedRatio.push_back(round[Painted] / round[Live]);
  }
  state.counters["list_ms"] = median(ms[Ours]);
  state.counters["live_ms"] = median(ms[Live]);
  state.counters["painted_ms"] = median(ms[Painted]);
  state.counters["ratio"] = median(ratio);
  state.counters["painted_ratio"] = median(paintedRatio);
}

void BM_ListCtrlEndAfterRefresh(benchmark::State& state) { ctrlEndRounds(state, false); }
BENCHMARK(BM_ListCtrlEndAfterRefresh)->Apply(bench::bothSizes)->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_ListCtrlEndAfterAnotherStation(benchmark::State& state) { ctrlEndRounds(state, true); }
BENCHMARK(BM_ListCtrlEndAfterAnotherStation)->Apply(bench::bothSizes)->Iterations(31)->Unit(benchmark::kMillisecond);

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

// --- a page by id ------------------------------------------------------------
// A page by id looks up its 64 rows in the table's B-tree, which is three
// levels deep at 20,000 tracks as at 200,000 (a root, 5 or 43 interior pages,
// 1,658 or 16,671 leaves): its cost does not grow with the table. What grows
// is the part of the table the list's connection keeps in its cache (16 MB):
// all of it at 20,000 tracks (6.8 MB), a quarter at 200,000 (68 MB), so that
// paging through the list reads its pages from memory at 20,000 tracks and
// from the file at 200,000. The growth is therefore judged with each page
// read from the file at both sizes (the connection's cache emptied before
// each page, outside the time), with the pages it read from the file
// (`file_pages`: the 64 leaves, the root and the interior pages above them,
// of which there are more at 200,000); printed beside it are the pages as the
// user pages through them, and the sqlite3 tool reading the same 64 ids (a
// process of its own: from the file at both sizes too).

// Every page of the list read by id, in turn: the cost per page.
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

// Pages the connection read from the file since the last call.
int fileReads(const Database& db) {
  int now = 0, highest = 0;
  sqlite3_db_status(dbengine::of(db), SQLITE_DBSTATUS_CACHE_MISS, &now, &highest, 1);
  return now;
}

// Every fourth page of the list read by id, each from the file: the median
// cost per page.
void BM_ListPageByIdFromFile(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  TrackListModel* model = list.window->model();
  const Database& db = list.window->tracks();
  std::vector<double> us, reads;
  for (auto _ : state) {
    freshRefresh(*list.window);
    model->heldIds();
    const int rows = model->rowCount();
    for (int row = 0; row < rows; row += 4 * TrackListModel::kPageSize) {
      db.exec(QStringLiteral("PRAGMA shrink_memory"));
      fileReads(db);
      QElapsedTimer t;
      t.start();
      benchmark::DoNotOptimize(model->value(row, TrackListModel::ColTitel));
      us.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
      reads.push_back(fileReads(db));
    }
  }
  state.counters["page_us"] = median(us);
  state.counters["file_pages"] = median(reads);
}
BENCHMARK(BM_ListPageByIdFromFile)->Apply(bench::bothSizes)->Iterations(3)->Unit(benchmark::kMillisecond);

// The sqlite3 tool reading the rows of the same 64 ids as a page by id, for
// 40 pages spread over the list.
void BM_CliPageById(benchmark::State& state) {
  MarkingList list(static_cast<int>(state.range(0)));
  const QVector<qint64> ids = list.window->model()->heldIds();
  const int pages = (static_cast<int>(ids.size()) + TrackListModel::kPageSize - 1) / TrackListModel::kPageSize;
  int next = 0;
  double queryMs = 0;
  for (auto _ : state) {
    const int page = (next++ % 40) * (pages - 1) / 39;
    QStringList in;
    for (qint64 id : ids.mid(page * TrackListModel::kPageSize, TrackListModel::kPageSize)) in << QString::number(id);
    const QString sql =
        QStringLiteral("SELECT %1 FROM [Audio] WHERE [id] IN (%2)").arg(TrackListModel::selectColumns(), in.join(','));
    QString error;
    const double ms = bench::runCli(list.copy.folder() + QStringLiteral("/quarnel.mdb"), sql, CliText::Extension, &error);
    if (ms < 0) {
      static std::string message;
      message = error.toStdString();
      state.SkipWithError(message.c_str());
      break;
    }
    queryMs += ms;
  }
  state.counters["page_us"] = queryMs * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_CliPageById)->Apply(bench::bothSizes)->Iterations(80)->Unit(benchmark::kMillisecond);

// --- memory ------------------------------------------------------------------

long residentKib() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Opens the list and pages through all of it, page by page (by id, once the
// ids are read, as the grid reads them when the user pages on), then counts
// what it holds: the same at both sizes, or the list holds more the longer
// it is.
void BM_ListMemory(benchmark::State& state) {
  OpenList list(static_cast<int>(state.range(0)));
  list.open();
  list.window.reset();  // the first opening warms the shared caches
  for (auto _ : state) {
    const long before = residentKib();
    list.open();
    TrackListModel* model = list.window->model();
    model->heldIds();
    const int rows = model->rowCount();
    for (int row = 0; row < rows; row += TrackListModel::kPageSize)
      benchmark::DoNotOptimize(model->value(row, TrackListModel::ColTitel));
    list.window->grid()->setTopRow(rows - 1);
    list.paint();
    state.counters["rows_held"] = model->pagesHeld() * TrackListModel::kPageSize;
    state.counters["kib_growth"] = static_cast<double>(residentKib() - before);
    list.window.reset();
  }
}
BENCHMARK(BM_ListMemory)->Apply(bench::bothSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string large(const char* name) { return std::string(name) + "/200000"; }

// Up to the first screen painted, the list may take at most twice the
// tool's time for the query of that screen (the query alone, timed inside
// the tool, the process start left out), for every operation and every header
// sort (each has an index). The sorts on the length, BPM and hours are held
// to 50 ms too.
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
  // refresh, and after another station committed (the program reads such a
  // page in the file its reader holds as counted), and jumps through the
  // list once the ids are read.
  bench::measuredRatio("Ctrl+End after a refresh vs the live page", {large("BM_ListCtrlEndAfterRefresh"), {"ratio"}},
                       1.5);
  bench::measuredRatio("Ctrl+End after another station's commit vs the live page",
                       {large("BM_ListCtrlEndAfterAnotherStation"), {"ratio"}}, 1.5);
  bench::measuredRatio("Ctrl+End with the grid's repaint after a refresh vs the live page",
                       {large("BM_ListCtrlEndAfterRefresh"), {"painted_ratio"}}, 0);
  bench::measuredRatio("Ctrl+End with the grid's repaint after another station's commit vs the live page",
                       {large("BM_ListCtrlEndAfterAnotherStation"), {"painted_ratio"}}, 0);
  bench::ratio("jumps by id vs live jumps", large("BM_ListJumpsById"), large("BM_LiveJumps"), 1.0);
  bench::growthRatio("BM_ListPageByIdFromFile", 1.5, {"page_us"});
  bench::growthRatio("BM_ListPageByIdFromFile", 0, {"file_pages"});
  bench::growthRatio("BM_ListPageThroughById", 0, {"page_us"});
  bench::growthRatio("BM_CliPageById", 0, {"page_us"});
  bench::growthRatio("BM_ListMemory", 1.0, {"rows_held"});
  bench::figure("list memory growth, 20,000 tracks", "BM_ListMemory/" + std::to_string(bench::kSmall), "kib_growth",
                -1, "KiB");
  bench::figure("list memory growth, 200,000 tracks", large("BM_ListMemory"), "kib_growth", -1, "KiB");
  return true;
}
const bool kRatios = registerRatios();

}  // namespace
