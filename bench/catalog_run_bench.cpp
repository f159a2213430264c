// The catalogue import run on 20,000 and 200,000 tracks:
// - a database-only run of 1,000 marked rows written straight into work.mdb
//   (track rows, numbers, TAG codes, reference names, journal rows): the cost
//   per track may grow by at most 1.5 from the small to the large table;
// - the run copying a folder of generated sound files, against cp -r of the
//   same files: at least 0.8 of cp's throughput (time ratio under 1.25), on
//   400 files of a few seconds (the cost per file) and on 100 files the size
//   of a catalogue track (the cost per byte).
#include "bench/generator/SoundFiles.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "catalogimport/CatalogueImport.h"
#include "catalogimport/CopyAhead.h"
#include "platform/CopiesAhead.h"
#include "data/Schema.h"
#include "platform/FileCopy.h"
#include "platform/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using catalogue::Format;

constexpr int kRows = 1000;
// The generator's sound files: count files of at least `shortest` seconds.
struct SoundSet {
  int count;
  double shortest;
  std::uint64_t seed;
  const char* name;
};
constexpr SoundSet kShortSounds{400, 1.0, 14, "run-sounds-400"};
// 22 kHz 16-bit mono WAV of 80 to 82 seconds: about 3.5 MB, what a catalogue
// CD's MP2 track of three and a half minutes takes at 128 kbit/s.
constexpr SoundSet kTrackSounds{100, 80.0, 16, "run-tracks-100"};

void perTrack(benchmark::State& state, int rows) {
  state.counters["per_track"] =
      benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A work file of the format with its marked rows, written straight in.
QString workFile(const QString& folder, Format f, const QList<Row>& rows) {
  const QString path = fileutil::join(folder, catalogue::workFile(f));
  schema::createDatabase(path, f == Format::Old ? schema::DbFile::Work : schema::DbFile::Work2);
  const Database work = Database::open(path);
  work.transaction([&] {
    for (const Row& r : rows) work.insert(catalogue::newTracksTable(f), r);
  });
  return path;
}

// Old-format rows as a catalogue brings them: a few languages, tempos and
// genres (one of each new to the lists), performers spread over the letters.
QList<Row> oldRows() {
  static const char* const kTalen[] = {"Engels", "Nederlands", "Frans", "Swahili"};
  static const char* const kTempos[] = {"Snel", "Medium", "Traag", "Wals"};
  static const char* const kGenres[] = {"Pop", "Rock", "Chanson", "Polka"};
  QList<Row> rows;
  for (int i = 0; i < kRows; ++i) {
    Row r{{"Marker", -1}, {"cdrom", 7}};
    r.set("artiest", QStringLiteral("%1and %2").arg(QChar('A' + i % 26)).arg(i));
    r.set("titel", QStringLiteral("Titel %1").arg(i));
    r.set("path", QStringLiteral("\\kelvasto\\1980\\t%1.mp2").arg(i));
    r.set("jaartal", 1950 + i % 80);
    r.set("taal", kTalen[i % 4]);
    r.set("Tempo", kTempos[i % 4]);
    r.set("genre", kGenres[i % 4]);
    r.set("lengtemin", 3);
    r.set("lengtesec", i % 60);
    r.set("intro", 1000);
    r.set("type", "HITS");
    for (int m = 1; m <= 12; ++m) r.set(QStringLiteral("M%1").arg(m), -1);
    r.set("Uren", 48);
    rows << r;
  }
  return rows;
}

void BM_CatalogueRunDatabaseOnly(benchmark::State& state) {
  bench::WorkingCopy copy(bench::dataSet(static_cast<int>(state.range(0))));
  const QString work = workFile(copy.folder(), Format::Old, oldRows());
  QTemporaryDir medium, dest;
  importrun::Databases dbs{Database::open(work), copy.open(schema::DbFile::Tracks), copy.open(schema::DbFile::Reference),
                           copy.open(schema::DbFile::TagBase), copy.open(schema::DbFile::Sync)};
  for (auto _ : state) {
    const importrun::Report r =
        importrun::CatalogueImport(Format::Old, dbs, {medium.path(), dest.path(), false}, {}, {}).run();
    if (r.imported != kRows) state.SkipWithError("not every row was imported");
  }
  perTrack(state, kRows);
}
BENCHMARK(BM_CatalogueRunDatabaseOnly)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The generator's sound files, made once into the cache.
QString soundFolder(const SoundSet& set = kShortSounds) {
  const QString folder = fileutil::join(bench::cacheFolder(), QString::fromLatin1(set.name));
  if (!QFileInfo(folder).isDir()) {
    const QString part = folder + QStringLiteral(".part");
    QDir(part).removeRecursively();
    benchgen::writeSoundFiles(part, set.count, set.seed, set.shortest);
    QDir().rename(part, folder);
  }
  return folder;
}

// Copy mode: every file of the folder named by a new-format row; with
// copying false the same run stores the rows only (what the run adds beyond
// its copies, printed beside the ratio).
void runOverSounds(benchmark::State& state, bool copying, const SoundSet& set = kShortSounds) {
  const QString sounds = soundFolder(set);
  bench::WorkingCopy copy(bench::dataSet(bench::kSmall));
  QList<Row> rows;
  for (const QString& name : QDir(sounds).entryList(QDir::Files, QDir::Name))
    rows << Row{{"Marker", -1}, {"artiest", name.section(" - ", 0, 0)}, {"titel", name.section(" - ", 1)},
                {"path", name}, {"jaartal", 1990}, {"taal", "Engels"}, {"tempo", "Medium"}, {"genre", "Pop"},
                {"type", "HITS"}};
  const QString work = workFile(copy.folder(), Format::New, rows);
  importrun::Databases dbs{Database::open(work), copy.open(schema::DbFile::Tracks), copy.open(schema::DbFile::Reference),
                           copy.open(schema::DbFile::TagBase), copy.open(schema::DbFile::Sync)};
  QTemporaryDir targets;
  int round = 0;
  for (auto _ : state) {
    const QString dest = fileutil::join(targets.path(), QString::number(++round));
    QDir().mkpath(dest);
    const importrun::Report r = importrun::CatalogueImport(Format::New, dbs, {sounds, dest, copying}, {}, {}).run();
    if (r.imported != rows.size())
      state.SkipWithError((QStringLiteral("left out: ") + r.problems.value(0)).toStdString().c_str());
    state.PauseTiming();
    QDir(dest).removeRecursively();
    state.ResumeTiming();
  }
  perTrack(state, static_cast<int>(rows.size()));
}

void BM_CatalogueRunCopy(benchmark::State& state) { runOverSounds(state, true); }
BENCHMARK(BM_CatalogueRunCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CatalogueRunNoCopy(benchmark::State& state) { runOverSounds(state, false); }
BENCHMARK(BM_CatalogueRunNoCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CatalogueRunCopyTracks(benchmark::State& state) { runOverSounds(state, true, kTrackSounds); }
BENCHMARK(BM_CatalogueRunCopyTracks)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Runs `body` once per iteration into a new empty folder, removed untimed after.
template <typename Body>
void intoNewFolders(benchmark::State& state, Body body) {
  QTemporaryDir targets;
  int round = 0;
  for (auto _ : state) {
    const QString dest = fileutil::join(targets.path(), QString::number(++round));
    QDir().mkpath(dest);
    body(dest);
    state.PauseTiming();
    QDir(dest).removeRecursively();
    state.ResumeTiming();
  }
}

// The program's copy alone on the same files (what the run adds beyond
// copying), printed beside the ratio.
void BM_CatalogueCopyOnly(benchmark::State& state) {
  const QString sounds = soundFolder();
  const QStringList names = QDir(sounds).entryList(QDir::Files, QDir::Name);
  intoNewFolders(state, [&](const QString& dest) {
    for (const QString& name : names) filecopy::copy(sounds + "/" + name, dest + "/" + name, dest);
  });
}
BENCHMARK(BM_CatalogueCopyOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The copies ahead alone with 1 to 4 workers: every file staged ahead and
// placed in order on this thread, as a run that stored nothing would (the
// copy side's best time beside cp -r).
void BM_CatalogueCopyAhead(benchmark::State& state) {
  const QString sounds = soundFolder();
  const QStringList names = QDir(sounds).entryList(QDir::Files, QDir::Name);
  intoNewFolders(state, [&](const QString& dest) {
    filecopy::CopiesAhead::Bounds bounds;
    bounds.workers = static_cast<int>(state.range(0));
    filecopy::CopiesAhead ahead(dest, importrun::rowPlanner(catpath::Form::New, sounds, dest), bounds);
    for (qint64 i = 0; i < names.size(); ++i) ahead.add(i, names[static_cast<int>(i)]);
    for (qint64 i = 0; i < names.size(); ++i) {
      std::optional<filecopy::Prepared> p = ahead.take(i, {});
      if (!p || !p->staged || !filecopy::place(*p->staged).ok()) state.SkipWithError("a copy failed");
    }
  });
}
BENCHMARK(BM_CatalogueCopyAhead)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void copyWithCp(benchmark::State& state, const SoundSet& set) {
  const QString sounds = soundFolder(set);
  QTemporaryDir targets;
  int round = 0;
  for (auto _ : state) {
    const QString dest = fileutil::join(targets.path(), QString::number(++round));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), sounds, dest});
    state.PauseTiming();
    QDir(dest).removeRecursively();
    state.ResumeTiming();
  }
}

void BM_CatalogueRunCopyCp(benchmark::State& state) { copyWithCp(state, kShortSounds); }
BENCHMARK(BM_CatalogueRunCopyCp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CatalogueRunCopyTracksCp(benchmark::State& state) { copyWithCp(state, kTrackSounds); }
BENCHMARK(BM_CatalogueRunCopyTracksCp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

const bool kRatios = [] {
  bench::growthRatio("BM_CatalogueRunDatabaseOnly", 1.5, {"per_track"});
  bench::ratio("copy mode vs cp -r, 400 files of a few seconds (time; 1.25 is 0.8 of cp's throughput)",
               "BM_CatalogueRunCopy", "BM_CatalogueRunCopyCp", 1.25);
  bench::ratio("copy mode vs cp -r, 100 files of a catalogue track's size", "BM_CatalogueRunCopyTracks",
               "BM_CatalogueRunCopyTracksCp", 1.25);
  bench::ratio("the program's copy alone vs cp -r", "BM_CatalogueCopyOnly", "BM_CatalogueRunCopyCp", 0);
  for (const char* workers : {"1", "2", "3", "4"})
    bench::ratio(std::string("the copies ahead alone, ") + workers + " worker(s), vs cp -r",
                 std::string("BM_CatalogueCopyAhead/") + workers, "BM_CatalogueRunCopyCp", 0);
  bench::ratio("the same run storing the rows only vs cp -r", "BM_CatalogueRunNoCopy", "BM_CatalogueRunCopyCp", 0);
  return true;
}();

}  // namespace
