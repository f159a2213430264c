// Printing the track list and the statistics graphs, on 20,000 and 200,000 tracks.
//
// BM_PrintCopy: the whole list (every track, by performer, as the list opens)
// copied into a fresh print database: the connection, the read-only attach of
// the track database, its short reads into a copy aside (the list's ids, then
// its rows a batch at a time), the emptying and filling of the print table in
// one transaction, and the close that folds the write-ahead log into the file.
// BM_CliPrintCopy: the sqlite3 tool, with the program's text order loaded,
// copying the same rows in one INSERT ... SELECT in one transaction (one long
// read of the track database, which the program does not make: other
// stations' commits would wait for it), with the fold as a statement of its
// own, timed by the tool (the sum of its statements). Limit: 200k under 2
// times the tool.
//
// BM_Graph/<graph>: a statistics graph's run up to its counted groups (the
// template, the file, the one counting statement, the order), against the
// tool running the same statement on the same file (BM_CliGraph, text order
// loaded).
// Limit: under 2 for each graph on 200k.
//
// BM_CompactFirstPage: the compact list's run over a print database holding
// the whole list up to its preview showing the first page. Limit: 200k/20k
// under 2.
#include "bench/support/BenchCli.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "data/ListQueries.h"
#include "data/TrackColumns.h"
#include "core/Database.h"
#include "core/FileUtility.h"
#include "core/Row.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportWindow.h"
#include "reports/PrintDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A program folder on a data set with the print template in temp/ and the
// templates of rep/.
struct Installed {
  explicit Installed(int tracks) : data(bench::dataSet(tracks)), program(data) {
    schema::createMissingWorkTemplates(QDir(program.folder()).filePath(QStringLiteral("temp")));
    for (const char* t : {"quarnel-alg.rpt", "quarnel-jaar.rpt", "quarnel-taal.rpt", "quarnel-genre.rpt",
                          "quarnel-tempo.rpt"})
      QFile::copy(QStringLiteral(QUARNEL_SOURCE_DIR "/rep/") + QLatin1String(t),
                  QDir(program.folder()).filePath(QStringLiteral("rep/") + QLatin1String(t)));
    qputenv("QUARNEL_PRINTERS", "Kantoor");
  }
  ~Installed() { qunsetenv("QUARNEL_PRINTERS"); }
  QString tracks() const { return data + QStringLiteral("/quarnel.mdb"); }
  QString data;
  bench::ProgramFolder program;
};

// The list as it opens: every track, by performer, as the list hands its ids over.
QString wholeListOrder() { return listquery::pagingOrder(listquery::initialRecordSource()); }

printdb::ListRows wholeList(const QString& trackDatabase) {
  Query q = listquery::initialRecordSource();
  q.orderBy = wholeListOrder();
  printdb::ListRows list{trackDatabase, {}};
  const Database db = Database::open(trackDatabase);
  for (const Row& r : db.rows(q.selectSql(QStringLiteral("[id]")), q.binds)) list.ids << r.at(0).toLongLong();
  return list;
}

// The sqlite3 tool on a script, with the program's text order loaded (the
// same files, the same statements); the sum of its own timings, in ms. A
// statement the tool refuses stops the benchmark.
double runCliScript(benchmark::State& state, const QString& dbPath, const QString& script) {
  QString error;
  const double ms = bench::runCliScript(dbPath, script, bench::CliText::Extension, &error).statementsMs;
  if (ms < 0) {
    static std::string message;  // the library may keep the pointer
    message = error.toStdString();
    state.SkipWithError(message.c_str());
  }
  return ms;
}

void freshPrintDatabase() {
  QFile::remove(printdb::printPath());
  printdb::reset();
}

void BM_PrintCopy(benchmark::State& state) {
  Installed inst(static_cast<int>(state.range(0)));
  const printdb::ListRows list = wholeList(inst.tracks());
  QElapsedTimer t;
  double totalMs = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshPrintDatabase();
    state.ResumeTiming();
    t.start();
    rows = printdb::copyList(printdb::printPath(), list);
    totalMs += t.nsecsElapsed() / 1e6;
  }
  state.counters["copy_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PrintCopy)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_CliPrintCopy(benchmark::State& state) {
  Installed inst(static_cast<int>(state.range(0)));
  const printdb::ListRows list = wholeList(inst.tracks());
  QStringList columns;
  for (const QString& c : printColumns()) columns << QLatin1Char('[') + c + QLatin1Char(']');
  const QString script =
      QStringLiteral("ATTACH DATABASE 'file://%1?mode=ro' AS src;\nBEGIN;\nDELETE FROM main.[Audio];\n"
                     "INSERT INTO main.[Audio] (%2) SELECT %2 FROM src.[Audio] ORDER BY %3;\nCOMMIT;\n"
                     "PRAGMA wal_checkpoint(TRUNCATE);\n")
          .arg(list.trackDatabase, columns.join(QLatin1Char(',')), wholeListOrder());
  double totalMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshPrintDatabase();
    state.ResumeTiming();
    const double ms = runCliScript(state, printdb::printPath(), script);
    if (ms < 0) break;
    totalMs += ms;
  }
  state.counters["copy_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["rows"] = Database::open(printdb::printPath()).scalar(QStringLiteral("SELECT COUNT(*) FROM Audio")).toDouble();
}
BENCHMARK(BM_CliPrintCopy)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

struct Graph {
  const char* templateName;
  const char* column;
};
const Graph kGraphs[] = {{"quarnel-jaar.rpt", "Jaarcat"},
                         {"quarnel-taal.rpt", "Taal"},
                         {"quarnel-genre.rpt", "Genre"},
                         {"quarnel-tempo.rpt", "Tempo"}};

void BM_Graph(benchmark::State& state) {
  Installed inst(bench::kLarge);
  const Graph& g = kGraphs[state.range(0)];
  QElapsedTimer t;
  double totalMs = 0;
  int groups = 0;
  for (auto _ : state) {
    t.start();
    const report::Prepared p = report::prepare({QString::fromLatin1(g.templateName), inst.tracks(), Query{}, true});
    totalMs += t.nsecsElapsed() / 1e6;
    if (!p.report) {
      state.SkipWithError(p.detail.toUtf8().constData());
      break;
    }
    groups = p.report->rows().size();
  }
  state.counters["count_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["groups"] = groups;
}
BENCHMARK(BM_Graph)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_CliGraph(benchmark::State& state) {
  const QString data = bench::dataSet(bench::kLarge);
  const Graph& g = kGraphs[state.range(0)];
  const QString sql = report::groupCountSql(QStringLiteral("Audio"), QLatin1String(g.column), QString()) + ";\n";
  double totalMs = 0;
  for (auto _ : state) {
    const double ms = runCliScript(state, data + QStringLiteral("/quarnel.mdb"), sql);
    if (ms < 0) break;
    totalMs += ms;
  }
  state.counters["count_ms"] = totalMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CliGraph)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_CompactFirstPage(benchmark::State& state) {
  Installed inst(static_cast<int>(state.range(0)));
  freshPrintDatabase();
  const int rows = printdb::copyList(printdb::printPath(), wholeList(inst.tracks()));
  // As the print window asks for it: the station's own file, read as the pages are laid out.
  const report::Request request{QStringLiteral("quarnel-alg.rpt"), printdb::printPath(),
                                Query{QStringLiteral("Audio"), {}, {}, QStringLiteral("rowid")}, false, true};
  for (auto _ : state) {
    const report::Prepared p = report::prepare(request);
    if (!p.report) {
      state.SkipWithError(p.detail.toUtf8().constData());
      break;
    }
    report::ReportWindow* w = report::showPreview(p.report);
    QApplication::processEvents();
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_CompactFirstPage)->Apply(bench::bothSizes)->Repetitions(5)->Unit(benchmark::kMillisecond);

bool graphRatios() {
  for (int i = 0; i < 4; ++i)
    bench::ratio(std::string("graph ") + kGraphs[i].column + " vs sqlite3", "BM_Graph/" + std::to_string(i),
                 "BM_CliGraph/" + std::to_string(i), 2.0, {"count_ms"});
  return true;
}

const bool kRatios = bench::ratio("print copy vs sqlite3", "BM_PrintCopy/200000", "BM_CliPrintCopy/200000", 2.0,
                                  {"copy_ms"}) &&
                     graphRatios() && bench::growthRatio("BM_CompactFirstPage", 2.0);

}  // namespace
