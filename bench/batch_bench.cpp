// The batch run over every shown track with the months, the year and the
// mood ticked and the journal open, from Start to its closing message, on
// 20,000 and 200,000 tracks: the cost per track against the track count, and
// the whole run against the sqlite3 tool making the same change as one
// UPDATE and one INSERT ... SELECT into the journal.
#include "batch/BatchWindow.h"
#include "batch/BatchWindows.h"
#include "batch/ChoiceCombo.h"
#include "bench/support/BenchCli.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "data/ListQueries.h"
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"
#include "widgets/Messages.h"
#include "tracklist/TrackListWindow.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

using benchmark::Counter;

// A working copy with its journal where the batch window looks for it.
struct JournalCopy {
  // Each construction takes a fresh working copy of the data set and moves its quarsync.mdb into
  // sync/data below it. That is where SyncLoc in BM_BatchRun points the program. The sync/data
  // folder is made first, because the rename does not create folders.
  explicit JournalCopy(int tracks) : copy(bench::dataSet(tracks)) {
    QDir(copy.folder()).mkpath(QStringLiteral("sync/data"));
    QFile::rename(copy.folder() + QStringLiteral("/quarsync.mdb"), journalPath());
  }
  QString syncFolder() const { return copy.folder() + QStringLiteral("/sync"); }
  // Built on syncFolder, so the journal is always <copy>/sync/data/quarsync.mdb. The moved file,
  // the ATTACH in BM_CliBatch and the row count all use this one path.
  QString journalPath() const { return syncFolder() + QStringLiteral("/data/quarsync.mdb"); }
  bench::WorkingCopy copy;
};

// Clicks 8 pixels in from the left edge at half the height, instead of QTest's default of the
// widget's centre.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

// Each round is one iteration. Everything outside the clock is rebuilt per round: data copy,
// program folder with Synchro=1, both windows and the ticked choices. Only the Start click is
// timed.
void BM_BatchRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    JournalCopy data(n);
    bench::ProgramFolder program(data.copy.folder(),
                                 QStringLiteral("AutoExport=0\r\nLongExport=0\r\nSynchro=1\r\nShowList=0\r\nSyncLoc=%1\r\n")
                                     .arg(data.syncFolder()));
    defineTrackListWindows();
    defineBatchWindows();
    auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show(QStringLiteral("frmLijst")));
    list->resize(1200, 800);
    auto* batch = qobject_cast<BatchWindow*>(WindowRegistry::instance().show(QStringLiteral("frmBatch")));
    QApplication::processEvents();
    const BatchControls& c = batch->controls();
    click(c.chkMaand);
    // Ticks the first six month boxes, which matches BM_CliBatch setting M1 to M6 to -1 and M7 to
    // M12 to 0.
    for (int m : {0, 1, 2, 3, 4, 5}) click(c.months[m]);
    click(c.chkJaar);
    c.txtJaar->setFocus();
    // Selecting all first makes the typed 1984 replace the field's text instead of being added to
    // it.
    c.txtJaar->selectAll();
    QTest::keyClicks(c.txtJaar, QStringLiteral("1984"));
    click(c.chkMood);
    c.cobMood->setFocus();
    // Moves the mood combo five entries down from the entry it starts on.
    for (int i = 0; i < 5; ++i) QTest::keyClick(c.cobMood, Qt::Key_Down);
    int messages = 0;
    // Every message is counted and answered Yes. The check after the run expects exactly two.
    msg::setTestHandler([&messages](const msg::Asked&) {
      ++messages;
      return msg::Reply{msg::Answer::Yes, {}};
    });
    state.ResumeTiming();

    // The row check right after this relies on the whole run, closing message included, ending
    // before mouseClick returns.
    QTest::mouseClick(c.cdmStart, Qt::LeftButton);

    state.PauseTiming();
    msg::clearTestHandler();
    const qint64 rows = Database::open(data.journalPath()).scalar(QStringLiteral("SELECT COUNT(*) FROM Audio")).toLongLong();
    // One journal row per track is expected. With 20,000 tracks, 19,999 rows or a third message
    // skips the run.
    if (rows != n || messages != 2) state.SkipWithError("the run did not write one row per track");
    WindowRegistry::instance().closeAll();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  // With kIsIterationInvariantRate and kInvert, per_track is time per track. For example, 200,000
  // tracks in 40 s gives 0.2 ms per track.
  state.counters["per_track"] = Counter(n, Counter::kIsIterationInvariantRate | Counter::kInvert);
}
BENCHMARK(BM_BatchRun)->Apply(bench::bothSizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same change by the sqlite3 tool: one UPDATE of the tracks and one
// INSERT ... SELECT of their journal rows, in one transaction.
void BM_CliBatch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    JournalCopy data(n);
    QStringList sets;
    // Gives "[M1] = -1" through "[M6] = -1", then "[M7] = 0" through "[M12] = 0".
    for (int m = 1; m <= 12; ++m) sets << QStringLiteral("[M%1] = %2").arg(m).arg(m <= 6 ? -1 : 0);
    sets << QStringLiteral("[Jaartal] = 1984") << QStringLiteral("[Jaarcat] = 80") << QStringLiteral("[Mood] = 4");
    // Each journal row starts with Action set to the constant 2. The two lists then grow column by
    // column in step.
    QStringList into{QStringLiteral("[Action]")}, from{QStringLiteral("2")};
    const QString now = syncjournal::storedDateTime(QDateTime::currentDateTime());
    // Column names are compared without case. path gets '-', marker 0, import the current time in
    // the journal's stored form, and every other column copies the track's column of the same
    // name.
    for (const QString& col : journalColumnNames()) {
      into << QLatin1Char('[') + col + QLatin1Char(']');
      if (col.compare(QLatin1String("path"), Qt::CaseInsensitive) == 0) from << QStringLiteral("'-'");
      else if (col.compare(QLatin1String("marker"), Qt::CaseInsensitive) == 0) from << QStringLiteral("0");
      else if (col.compare(QLatin1String("import"), Qt::CaseInsensitive) == 0) from << QLatin1Char('\'') + now + QLatin1Char('\'');
      else from << QLatin1Char('[') + col + QLatin1Char(']');
    }
    const Query order = listquery::initialRecordSource();
    // Both statements share one BEGIN/COMMIT. The journal rows follow the list's paging order.
    const QString script =
        QStringLiteral("ATTACH '%1' AS sync;\nBEGIN;\nUPDATE Audio SET %2;\n"
                       "INSERT INTO sync.Audio (%3) SELECT %4 FROM main.Audio ORDER BY %5;\nCOMMIT;\n")
            .arg(data.journalPath(), sets.join(QStringLiteral(", ")), into.join(QLatin1Char(',')),
                 from.join(QLatin1Char(',')), listquery::pagingOrder(order));
    state.ResumeTiming();
    QString error;
    const bench::CliRun r =
        bench::runCliScript(data.copy.folder() + QStringLiteral("/quarnel.mdb"), script, bench::CliText::Extension, &error);
    // A negative statementsMs signals failure, with the tool's text in error.
    if (r.statementsMs < 0) {
      // Kept in a static so the text outlives this loop body. The break leaves the loop once the
      // run is skipped.
      static std::string message;
      message = error.toStdString();
      state.SkipWithError(message.c_str());
      break;
    }
    state.PauseTiming();
    // The statements' milliseconds as runCliScript reports them, kept beside the measured time of
    // the whole call.
    state.counters["statements_ms"] = r.statementsMs;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CliBatch)->Arg(bench::kLarge)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

bool registerRatios() {
  // Per-track cost from 20,000 to 200,000 tracks must stay under 1.5 times. At 200,000 tracks, the
  // batch run must take at most three times the sqlite3 tool's time.
  bench::growthRatio("BM_BatchRun", 1.5, {"per_track"});
  bench::ratio("batch run vs sqlite3 UPDATE + INSERT ... SELECT", "BM_BatchRun/200000",
               "BM_CliBatch/200000", 3.0);
  return true;
}
const bool kRatios = registerRatios();

}  // namespace
