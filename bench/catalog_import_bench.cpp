// The catalogue import window on 20,000 and 200,000 tracks:
// - filing 5,000 catalogue rows, half by performers the database holds (a
//   quarter of those titles held already): the cost per row may grow by at
//   most 1.5 from the small to the large table, and may be at most twice what
//   the sqlite3 tool needs for the same look-ups and inserts as one script;
// - the catalogue copy of 100 MB against cp (under 1.5);
// - the window's load, which reads no track row (200k/20k under 1.5).
#include "bench/support/BenchCatalogue.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "catalogimport/CatalogImportWindows.h"
#include "catalogimport/CatalogueFiler.h"
#include "catalogimport/CatalogueReading.h"
#include "data/CatalogueColumns.h"
#include "data/Schema.h"
#include "core/FileCopy.h"
#include "core/FileUtility.h"
#include "widgets/Messages.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;

using bench::ListedRows;

// The filing benchmark asks for rounds 1, 2, … and the sqlite3 benchmark for 1001, 1002, …, so the
// two never request the same round.
QList<Row> catalogueRows(const Database& tracks, int round) { return bench::catalogueRows(tracks, kRows, round); }

// NULL stays unquoted. Strings get single quotes with inner quotes doubled, so O'Brien becomes
// 'O''Brien'. Anything else is its text form, so 42 becomes 42.
QString quoted(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("NULL");
  if (v.typeId() == QMetaType::QString)
    return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  return v.toString();
}

struct Filing {
  // A new work database is created in each working copy. The track and reference databases are
  // opened from the same copy.
  explicit Filing(int tracks) : copy(bench::dataSet(tracks)) {
    workPath = copy.folder() + QStringLiteral("/work.mdb");
    schema::createDatabase(workPath, schema::DbFile::Work);
    work = Database::open(workPath);
    reference = copy.open(schema::DbFile::Reference);
    trackDb = copy.open(schema::DbFile::Tracks);
  }
  bench::WorkingCopy copy;
  QString workPath;
  Database work, reference, trackDb;
};

void perRow(benchmark::State& state) {
  // Time per catalogue row. 5,000 rows filed in 1 s gives 0.2 ms per row.
  state.counters["per_row"] =
      benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The duplicate test must be one look-up in its index, whatever the table's size.
bool titleLookUpUsesItsIndex(const Database& tracks) {
  // The plan is asked for the same WHERE the sqlite3 script uses. x and y only let it be planned.
  // The detail texts are joined and searched for the index's name.
  QString plan;
  for (const Row& r : tracks.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM Audio WHERE Artiest = ? AND "
                                                 "ifnull(trim(Titel, ' '), '') = ? LIMIT 1"),
                                  {QStringLiteral("x"), QStringLiteral("y")}))
    plan += r.text(QStringLiteral("detail"));
  return plan.contains(QLatin1String("ix_Audio_Titel_Artiest"));
}

void BM_CatalogueFiling(benchmark::State& state) {
  Filing f(static_cast<int>(state.range(0)));
  // Without the index the look-up would scan, and the growth check would measure that scan.
  if (!titleLookUpUsesItsIndex(f.trackDb)) state.SkipWithError("the title look-up does not use ix_Audio_Titel_Artiest");
  int round = 0;
  // The Filing, and so the work database, is kept across rounds. Only the rows change per round.
  for (auto _ : state) {
    state.PauseTiming();
    const QList<Row> rows = catalogueRows(f.trackDb, ++round);
    ListedRows source(rows);
    state.ResumeTiming();
    // Building the filer is inside the clock, together with the filing.
    CatalogueFiler filer(f.reference, f.trackDb, f.work, catalogue::Format::Old, 2024);
    fileCatalogue(source, filer, f.work, {});
  }
  perRow(state);
}
BENCHMARK(BM_CatalogueFiling)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same look-ups and inserts as one script of the sqlite3 tool.
void BM_CatalogueFilingSqlite3(benchmark::State& state) {
  Filing f(static_cast<int>(state.range(0)));
  const QString referencePath = f.copy.folder() + QStringLiteral("/data.mdb");
  const QString tracksPath = f.copy.folder() + QStringLiteral("/quarnel.mdb");
  // The tool opens the work file itself and attaches the reference database.
  f.work.close();
  f.reference.close();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QList<Row> rows = catalogueRows(f.trackDb, 1000 + ++round);
    // The files' text is in the program's own order: the tool loads it.
    QString script = QStringLiteral(".load %1\nATTACH %2 AS ref; ATTACH %3 AS trk;\nBEGIN;\nDELETE FROM Tracks; DELETE FROM Dupes;\n")
                         .arg(QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel_sqlite"),
                              quoted(referencePath), quoted(tracksPath));
    const QStringList columns = catalogue::workColumns(catalogue::Format::Old, false);
    // Every row checks its performer. Only even rows, half of them, also check performer and
    // title. Each row is inserted with Marker -1 ahead of the work columns.
    for (int i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      const QString performer = r.text("artiest").trimmed();
      script += QStringLiteral("SELECT 1 FROM ref.Uitvoerder WHERE Uitvoerder = %1 LIMIT 1;\n").arg(quoted(performer));
      if (i % 2 == 0)
        script += QStringLiteral("SELECT 1 FROM trk.Audio WHERE Artiest = %1 AND ifnull(trim(Titel, ' '), '') = %2 LIMIT 1;\n")
                      .arg(quoted(performer), quoted(r.text("Titel")));
      QStringList values{QStringLiteral("-1")};
      // The artiest column takes the trimmed performer, the same value that was looked up.
      for (const QString& c : columns) values << quoted(c == "artiest" ? QVariant(performer) : r.value(c));
      script += QStringLiteral("INSERT INTO Tracks ([Marker],[%1]) VALUES (%2);\n")
                    .arg(columns.join(QStringLiteral("],[")), values.join(QLatin1Char(',')));
    }
    script += QStringLiteral("COMMIT;\nBEGIN;\n");
    // A second transaction adds the odd rows' performers to the reference table.
    for (int i = 1; i < rows.size(); i += 2)
      script += QStringLiteral("INSERT INTO ref.Uitvoerder (Uitvoerder) VALUES (%1);\n").arg(quoted(rows[i].text("artiest")));
    script += QStringLiteral("COMMIT;\n");
    const QByteArray input = script.toUtf8();
    state.ResumeTiming();
    QProcess p;
    // The work file is the tool's main database and the script goes in on stdin. The wait has no
    // time limit.
    p.start(QStringLiteral("sqlite3"), {f.workPath});
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QByteArray errors = p.readAllStandardError();
    // A non-zero exit or any text on stderr skips the benchmark with that text.
    if (p.exitCode() != 0 || !errors.isEmpty()) state.SkipWithError(errors.constData());
  }
  perRow(state);
}
BENCHMARK(BM_CatalogueFilingSqlite3)->Arg(bench::kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 100 MB catalogue copied by the program's copy and by cp.
struct BigFile {
  // Writes 100 blocks of 1 MiB, 104,857,600 bytes, filled with a repeating non-zero pattern. The
  // target goes into a temp subfolder, which also serves as the copy's folder argument.
  BigFile() {
    source = dir.path() + QStringLiteral("/catalogue.mdb");
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7919 % 251);
    for (int i = 0; i < 100; ++i) f.write(block);
    f.close();
    QDir().mkpath(dir.path() + QStringLiteral("/temp"));
    target = dir.path() + QStringLiteral("/temp/kelvasto.mdb");
  }
  QTemporaryDir dir;
  QString source, target;
};

void BM_CatalogueCopy(benchmark::State& state) {
  BigFile big;
  for (auto _ : state) {
    // A failed copy skips the benchmark. The removal outside the clock means each round writes a
    // new file.
    if (!filecopy::copy(big.source, big.target, big.dir.path() + QStringLiteral("/temp")).ok())
      state.SkipWithError("copy failed");
    state.PauseTiming();
    QFile::remove(big.target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CatalogueCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CatalogueCopyCp(benchmark::State& state) {
  BigFile big;
  for (auto _ : state) {
    // execute blocks until cp exits. Its exit code is not checked.
    QProcess::execute(QStringLiteral("cp"), {big.source, big.target});
    state.PauseTiming();
    QFile::remove(big.target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CatalogueCopyCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window's load: work lists from their templates, databases opened.
void BM_ImportWindowLoad(benchmark::State& state) {
  bench::WorkingCopy copy(bench::dataSet(static_cast<int>(state.range(0))));
  bench::ProgramFolder program(copy.folder());
  // The work templates are created before the clock first runs. Any message then skips the
  // benchmark with its text.
  schema::createMissingWorkTemplates(fileutil::join(program.folder(), QStringLiteral("temp")));
  msg::setTestHandler([&state](const msg::Asked& a) {
    state.SkipWithError(a.text.toStdString().c_str());
    return msg::Reply{};
  });
  // The static makes the window definitions run once per process, although this function runs for
  // each size and repetition.
  static const bool defined = (defineCatalogImportWindows(), true);
  (void)defined;
  for (auto _ : state) {
    WindowRegistry::instance().show(QStringLiteral("frmImport"));
    QApplication::processEvents();  // its first paint
    state.PauseTiming();
    WindowRegistry::instance().closeAll();
    // Flushing deferred deletes destroys the closed window before the next show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  msg::clearTestHandler();
}
BENCHMARK(BM_ImportWindowLoad)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

const bool kRatios = [] {
  // Filing must grow under 1.5 times and stay at most twice the sqlite3 script per row. The copy
  // must be under 1.5 times cp. The load must grow under 1.5 times.
  bench::growthRatio("BM_CatalogueFiling", 1.5, {"per_row"});
  bench::ratio("filing vs sqlite3 script, 200k", "BM_CatalogueFiling/200000", "BM_CatalogueFilingSqlite3/200000", 2.0,
               {"per_row"});
  bench::ratio("catalogue copy vs cp, 100 MB", "BM_CatalogueCopy", "BM_CatalogueCopyCp", 1.5);
  bench::growthRatio("BM_ImportWindowLoad", 1.5);
  return true;
}();

}  // namespace
