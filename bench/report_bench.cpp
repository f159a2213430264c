// The track card and the performer's tracks, on 20,000 and 200,000 tracks.
//
// BM_TrackCard: the editor's print of one track's card, from the run's checks
// to the PDF file of a seam printer: the row by its id, the template, the
// layout and the file. It may not cost more on the large table (ratio under 1.5).
//
// BM_CommitPerformer: Return in the editor's performer list for the performer
// with the most tracks, up to the statistics grid holding its first page,
// against the sqlite3 tool fetching that page with the same query from the
// same file (ratio under 2).
#include "bench/support/BenchCli.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "editor/EditorWindows.h"
#include "editor/TrackCard.h"
#include "editor/TrackEditorWindow.h"
#include "widgets/Messages.h"
#include "reportengine/ReportRun.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// A data set with the program folder on it and the card's template in rep/.
struct Installed {
  explicit Installed(int tracks) : data(bench::dataSet(tracks)), program(data) {
    QFile::copy(QStringLiteral(QUARNEL_SOURCE_DIR "/rep/quarnel-track.rpt"),
                QDir(program.folder()).filePath(QStringLiteral("rep/quarnel-track.rpt")));
  }
  QString data;
  bench::ProgramFolder program;
};

void BM_TrackCard(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  Installed inst(tracks);
  QTemporaryDir out;
  qputenv("QUARNEL_PRINTERS", "Kantoor");
  qputenv("QUARNEL_PRINT_OUT", out.path().toUtf8());
  const Database db = bench::openIn(inst.data);
  const qint64 id = db.scalar(QStringLiteral("SELECT id FROM Audio ORDER BY id LIMIT 1 OFFSET ?"), {tracks / 2}).toLongLong();
  const report::Request request{QString::fromLatin1(trackcard::kTemplate), inst.data + QStringLiteral("/quarnel.mdb"),
                                Query{QStringLiteral("Audio"), QStringLiteral("id = ?"), {id}, {}}};
  for (auto _ : state) {
    const report::Prepared p = report::prepare(request);
    if (p.failure) {
      state.SkipWithError(p.detail.toUtf8().constData());
      break;
    }
    report::print(p.report, QStringLiteral("Kantoor"));
  }
  state.counters["jobs"] = static_cast<double>(QDir(out.path()).entryList(QDir::Files).size());
  qunsetenv("QUARNEL_PRINTERS");
  qunsetenv("QUARNEL_PRINT_OUT");
}
BENCHMARK(BM_TrackCard)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// The performer with the most tracks, and the query the editor runs for it.
QString busiestPerformer(const QString& data) {
  return bench::openIn(data)
      .scalar(QStringLiteral("SELECT Artiest FROM Audio GROUP BY Artiest ORDER BY COUNT(*) DESC LIMIT 1"))
      .toString();
}

Query performerQuery(const QString& performer) {
  return Query{QStringLiteral("Audio"), QStringLiteral("Artiest = ?"), {performer}, {}};
}

void BM_CommitPerformer(benchmark::State& state) {
  Installed inst(static_cast<int>(state.range(0)));
  msg::setTestHandler([](const msg::Asked&) { return msg::Reply{}; });
  static const bool defined = [] {
    defineEditorWindows();
    return true;
  }();
  (void)defined;
  showEditor(EditorRequest{});  // a new track
  auto* editor = qobject_cast<TrackEditorWindow*>(WindowRegistry::instance().window(wnd::kEditor));
  editor->findChild<QTabWidget*>(QStringLiteral("tabBewerk"))->setCurrentIndex(2);  // the grid in view
  QApplication::processEvents();
  auto* performer = editor->findChild<QComboBox*>(QStringLiteral("dbcUitvoerders"));
  auto* grid = editor->findChild<QTableView*>(QStringLiteral("dbgMaster"));
  const QString name = busiestPerformer(inst.data);
  QElapsedTimer t;
  double totalMs = 0;
  for (auto _ : state) {
    performer->setEditText(name);
    t.start();
    QTest::keyClick(performer, Qt::Key_Return);
    if (grid->model()->rowCount() == 0) state.SkipWithError("the grid stayed empty");
    totalMs += t.nsecsElapsed() / 1e6;
  }
  state.counters["query_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["rows"] = grid->model()->rowCount();
  WindowRegistry::instance().closeAll();
  QApplication::processEvents();
  msg::clearTestHandler();
}
BENCHMARK(BM_CommitPerformer)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_CliCommitPerformer(benchmark::State& state) {
  const QString data = bench::dataSet(static_cast<int>(state.range(0)));
  const QString sql = bench::literalSql(performerQuery(busiestPerformer(data)), 64);
  // Plain SQLite: the data set with its text in SQLite's own NOCASE.
  bench::timeCli(state, bench::cliTracksDatabase(data), sql);
}
BENCHMARK(BM_CliCommitPerformer)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::growthRatio("BM_TrackCard", 1.5) &&
                     bench::ratio("performer commit vs sqlite3", "BM_CommitPerformer/200000",
                                  "BM_CliCommitPerformer/200000", 2.0, {"query_ms"}) &&
                     bench::ratio("performer commit vs sqlite3, wall", "BM_CommitPerformer/200000",
                                  "BM_CliCommitPerformer/200000", 0);

}  // namespace
