// The catalogue import run on 20,000 and 200,000 tracks:
// - a database-only run of 1,000 marked rows written straight into work.mdb
//   (track rows, numbers, TAG codes, reference names, journal rows): the cost
//   per track may grow by at most 1.5 from the small to the large table;
// - the run copying a folder of generated sound files, against cp -r of the
//   same files: at least 0.8 of cp's throughput (time ratio under 1.25), on
//   400 files of a few seconds (the cost per file) and on 100 files the size
//   of a catalogue track (the cost per byte);
// - the copies overlapping the rows stored: copy mode on the 400 files at
//   most 1.15 times the larger of the same run storing the rows only and the
//   program's copy of the files alone, the three measured in turn.
#include "bench/generator/SoundFiles.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "catalogimport/CatalogueImport.h"
#include "catalogimport/CopyAhead.h"
#include "core/CopiesAhead.h"
#include "data/Schema.h"
#include "core/FileCopy.h"
#include "core/FileUtility.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <optional>
#include <vector>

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

// Runs over a folder of sound files: every file named by a new-format row
// of a work file written once. Each run starts from a fresh copy of the data
// set and copies into a new folder (both made and removed untimed): runs
// that piled their tracks into one database would slow each other, and the
// faster kind, with more runs, would pay the most.
class SoundRuns {
 public:
  explicit SoundRuns(const SoundSet& set = kShortSounds) : sounds_(soundFolder(set)) {
    for (const QString& name : QDir(sounds_).entryList(QDir::Files, QDir::Name)) {
      names_ << name;
      rows_ << Row{{"Marker", -1}, {"artiest", name.section(" - ", 0, 0)}, {"titel", name.section(" - ", 1)},
                   {"path", name}, {"jaartal", 1990}, {"taal", "Engels"}, {"tempo", "Medium"}, {"genre", "Pop"},
                   {"type", "HITS"}};
    }
    work_ = workFile(workFolder_.path(), Format::New, rows_);
  }
  int rows() const { return static_cast<int>(rows_.size()); }

  // The seconds of one run, copying the files or storing the rows only;
  // empty `*why` when every row was imported.
  double run(bool copying, QString* why) {
    std::optional<bench::WorkingCopy> copy(std::in_place, bench::dataSet(bench::kSmall));
    std::optional<importrun::Databases> dbs(std::in_place, importrun::Databases{
        Database::open(work_), copy->open(schema::DbFile::Tracks), copy->open(schema::DbFile::Reference),
        copy->open(schema::DbFile::TagBase), copy->open(schema::DbFile::Sync)});
    const QString dest = newFolder();
    QElapsedTimer clock;
    clock.start();
    const importrun::Report r = importrun::CatalogueImport(Format::New, *dbs, {sounds_, dest, copying}, {}, {}).run();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    *why = r.imported == rows_.size() ? QString() : QStringLiteral("left out: ") + r.problems.value(0) + r.fatal;
    dbs.reset();
    copy.reset();
    QDir(dest).removeRecursively();
    return seconds;
  }
  // The seconds of the program's copy alone of the same files.
  double copyAlone() {
    const QString dest = newFolder();
    QElapsedTimer clock;
    clock.start();
    for (const QString& name : names_) filecopy::copy(sounds_ + "/" + name, dest + "/" + name, dest);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    QDir(dest).removeRecursively();
    return seconds;
  }

 private:
  QString newFolder() {
    const QString dest = fileutil::join(targets_.path(), QString::number(++round_));
    QDir().mkpath(dest);
    return dest;
  }
  QString sounds_;
  QStringList names_;
  QList<Row> rows_;
  QTemporaryDir workFolder_, targets_;
  QString work_;
  int round_ = 0;
};

// Copy mode against cp -r; with copying false the same run stores the rows
// only (what the run adds beyond its copies, printed beside the ratio).
void runOverSounds(benchmark::State& state, bool copying, const SoundSet& set = kShortSounds) {
  SoundRuns runs(set);
  for (auto _ : state) {
    QString why;
    state.SetIterationTime(runs.run(copying, &why));
    if (!why.isEmpty()) state.SkipWithError(why.toStdString().c_str());
  }
  perTrack(state, runs.rows());
}

void BM_CatalogueRunCopy(benchmark::State& state) { runOverSounds(state, true); }
BENCHMARK(BM_CatalogueRunCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_CatalogueRunNoCopy(benchmark::State& state) { runOverSounds(state, false); }
BENCHMARK(BM_CatalogueRunNoCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_CatalogueRunCopyTracks(benchmark::State& state) { runOverSounds(state, true, kTrackSounds); }
BENCHMARK(BM_CatalogueRunCopyTracks)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Whether copy mode overlaps its copies with the rows it stores: each round
// runs copy mode, the same run storing the rows only and the program's copy
// alone, in a rotating order, so that all three meet the machine as it is
// at that moment. The counters: the median of each round's copy mode over
// the larger of its other two (`paired`, judged: on a machine shared with
// other work the three series drift apart between rounds, a round's three
// runs far less), and the medians of the three in milliseconds per run.
void BM_CatalogueRunOverlap(benchmark::State& state) {
  SoundRuns runs;
  std::vector<double> copyMode, storing, copying;
  int round = 0;
  for (auto _ : state) {
    double total = 0;
    for (int k = 0; k < 3; ++k) {
      QString why;
      switch ((round + k) % 3) {
        case 0: copyMode.push_back(runs.run(true, &why)); total += copyMode.back(); break;
        case 1: storing.push_back(runs.run(false, &why)); total += storing.back(); break;
        default: copying.push_back(runs.copyAlone()); total += copying.back(); break;
      }
      if (!why.isEmpty()) state.SkipWithError(why.toStdString().c_str());
    }
    ++round;
    state.SetIterationTime(total);
  }
  std::vector<double> paired;  // each round's copy mode over the larger of its other two
  for (std::size_t i = 0; i < copyMode.size() && i < storing.size() && i < copying.size(); ++i)
    paired.push_back(copyMode[i] / std::max(storing[i], copying[i]));
  state.counters["paired"] = median(paired);
  state.counters["copy_mode_ms"] = median(copyMode) * 1e3;
  state.counters["storing_ms"] = median(storing) * 1e3;
  state.counters["copying_ms"] = median(copying) * 1e3;
}
BENCHMARK(BM_CatalogueRunOverlap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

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
  bench::measuredRatio("copy mode vs the larger of storing the rows alone and copying the files alone, 400 files "
                       "(median of 15 rounds, each round's three runs in turn)",
                       {"BM_CatalogueRunOverlap", {"paired"}}, 1.15);
  bench::ratioToLarger("the same, the median of copy mode vs the larger of the other two medians",
                       {"BM_CatalogueRunOverlap", {"copy_mode_ms"}},
                       {{"BM_CatalogueRunOverlap", {"storing_ms"}}, {"BM_CatalogueRunOverlap", {"copying_ms"}}}, 0);
  return true;
}();

}  // namespace
