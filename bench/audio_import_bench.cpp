// The audio-file import run. Copy mode on 200 MP3 files of about 3 MB each
// (tags read, lengths scanned, tracks stored, files copied) against cp of the
// same files, in one run each: under 1.25. 100 short WAV files left in place
// into the 20,000- and 200,000-track sets: the cost per file no dearer on the
// large set (ratio under 1.5).
#include "bench/generator/SoundFiles.h"
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "fileimport/ImportRun.h"
#include "fileimport/SoundFolder.h"
#include "core/FileCopy.h"
#include "widgets/Messages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <unistd.h>

namespace {

using audioimport::ImportRun;
using audioimport::Method;
using audioimport::RunSettings;

constexpr int kMp3Files = 200;
constexpr int kMp3Seconds = 250;  // about 3 MB at 96 kbit/s
constexpr int kWavFiles = 100;

const QString kFixture = QStringLiteral(QUARNEL_FIXTURES "/catalogues/new-cd/pop/sky.mp3");

// The MP3 files, made once into the cache: the frames of a short catalogue
// MP3 one after another, each with a tag of its own.
QString mp3Folder() {
  const QString dir = bench::cacheFolder() + QStringLiteral("/audio-import-mp3");
  if (QFile::exists(dir + "/done")) return dir;
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  QFile in(kFixture);
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray frames = in.readAll();
  const qint64 copies = qint64(kMp3Seconds) * 96000 / 8 / frames.size();
  for (int i = 0; i < kMp3Files; ++i) {
    const QString path = dir + QStringLiteral("/Bench Artiest %1 - Titel %1.mp3").arg(i, 3, 10, QLatin1Char('0'));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    for (qint64 c = 0; c < copies; ++c) out.write(frames);
    out.close();
    TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
    TagLib::ID3v2::Tag* t = f.ID3v2Tag(true);
    t->setArtist(TagLib::String(QStringLiteral("Tag Artiest %1").arg(i).toUtf8().constData(), TagLib::String::UTF8));
    t->setTitle(TagLib::String(QStringLiteral("Tag Titel %1").arg(i).toUtf8().constData(), TagLib::String::UTF8));
    t->setGenre("Pop");
    t->setYear(1990 + i % 30);
    f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers);
  }
  QFile(dir + "/done").open(QIODevice::WriteOnly);
  return dir;
}

QString wavFolder() {
  const QString dir = bench::cacheFolder() + QStringLiteral("/audio-import-wav");
  if (QFile::exists(dir + "/done")) return dir;
  QDir(dir).removeRecursively();
  benchgen::writeSoundFiles(dir, kWavFiles, 15);
  QFile(dir + "/done").open(QIODevice::WriteOnly);
  return dir;
}

RunSettings settingsFor(Method m, const QString& source, const QString& destination) {
  RunSettings s;
  s.method = m;
  s.sourceFolder = source + "/";
  s.separator = QStringLiteral("-");
  s.language = QStringLiteral("Nederlands");
  s.tempo = QStringLiteral("Medium");
  s.genre = QStringLiteral("Pop");
  s.year = 1999;
  s.hours = 72;
  s.mix = 1500;
  s.category = QStringLiteral("SAFE");
  s.copy = destination != s.sourceFolder;
  s.destination = destination;
  return s;
}

// A run on a working copy of a data set, with the export log on; a duplicate
// is imported all the same, the copied sources are kept.
struct ImportSession {
  explicit ImportSession(int tracks)
      : copy(bench::dataSet(tracks)),
        program(copy.folder(), QStringLiteral("AutoExport=1\r\nLongExport=1\r\nSynchro=0\r\nShowList=0\r\n")),
        tracksDb(copy.open(schema::DbFile::Tracks)),
        reference(copy.open(schema::DbFile::Reference)),
        tagBase(copy.open(schema::DbFile::TagBase)) {
    msg::setTestHandler([this](const msg::Asked& a) {
      if (a.title == QLatin1String("Track reeds in database")) return msg::Reply{msg::Answer::Yes, std::nullopt};
      if (a.title != QLatin1String("Bestanden wissen")) unexpected << a.text;
      return msg::Reply{msg::Answer::No, std::nullopt};
    });
  }
  ~ImportSession() { msg::clearTestHandler(); }

  int run(const RunSettings& s, Method m) {
    ImportRun r(s, audioimport::soundFiles(s.sourceFolder, m), {&tracksDb, &reference, &tagBase, nullptr},
                {true, true});
    r.run({});
    return r.importedCount();
  }

  bench::WorkingCopy copy;
  bench::ProgramFolder program;
  Database tracksDb, reference, tagBase;
  QStringList unexpected;
};

void warm(const QString& folder) {
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile f(folder + "/" + name);
    if (f.open(QIODevice::ReadOnly))
      while (!f.read(1 << 20).isEmpty()) {
      }
  }
}

// An empty destination, with every earlier write on disk before the clock runs.
void emptyFolder(const QString& dest) {
  QDir(dest).removeRecursively();
  QDir().mkpath(dest);
  ::sync();
}

void BM_CopyRunMp3(benchmark::State& state) {
  const QString source = mp3Folder();
  ImportSession session(bench::kSmall);
  QTemporaryDir out(bench::cacheFolder() + "/audio-import-out-XXXXXX");
  const QString dest = out.path() + "/doel";
  warm(source);
  int imported = 0;
  for (auto _ : state) {
    state.PauseTiming();
    emptyFolder(dest);
    state.ResumeTiming();
    imported = session.run(settingsFor(Method::Mpeg, source, dest), Method::Mpeg);
    ::sync();  // the copies on disk, as cp's are below
  }
  if (imported != kMp3Files || !session.unexpected.isEmpty()) state.SkipWithError("not every file was imported");
}
BENCHMARK(BM_CopyRunMp3)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The program's copy alone on the same files: what the run adds beyond copying.
void BM_CopyOnlyMp3(benchmark::State& state) {
  const QString source = mp3Folder();
  QTemporaryDir out(bench::cacheFolder() + "/audio-import-out-XXXXXX");
  const QString dest = out.path() + "/doel";
  const QStringList names = QDir(source).entryList({"*.mp3"}, QDir::Files);
  warm(source);
  for (auto _ : state) {
    state.PauseTiming();
    emptyFolder(dest);
    state.ResumeTiming();
    for (const QString& name : names) filecopy::copy(source + "/" + name, dest + "/" + name, dest);
    ::sync();
  }
}
BENCHMARK(BM_CopyOnlyMp3)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_CopyCpMp3(benchmark::State& state) {
  const QString source = mp3Folder();
  QTemporaryDir out(bench::cacheFolder() + "/audio-import-out-XXXXXX");
  const QString dest = out.path() + "/doel";
  QStringList files;
  for (const QString& name : QDir(source).entryList({"*.mp3"}, QDir::Files)) files << source + "/" + name;
  warm(source);
  for (auto _ : state) {
    state.PauseTiming();
    emptyFolder(dest);
    state.ResumeTiming();
    QProcess::execute(QStringLiteral("cp"), QStringList(files) << dest);
    ::sync();
  }
  if (QDir(dest).entryList(QDir::Files).size() != kMp3Files) state.SkipWithError("cp did not copy every file");
}
BENCHMARK(BM_CopyCpMp3)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_ImportPerFile(benchmark::State& state) {
  const QString source = wavFolder();
  ImportSession session(static_cast<int>(state.range(0)));
  warm(source);
  const RunSettings s = settingsFor(Method::Wav, source, source + "/");
  int imported = 0;
  for (auto _ : state) imported = session.run(s, Method::Wav);
  if (imported != kWavFiles || !session.unexpected.isEmpty()) state.SkipWithError("not every file was imported");
  state.counters["per_file"] =
      benchmark::Counter(kWavFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportPerFile)->Apply(bench::bothSizes)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same files as new tracks each time: every round on a fresh copy of the
// data set (made outside the clock), so no file is a duplicate. Above, from
// the second round on, every file is one, and the run stores what it holds
// before each duplicate question (the question takes input), so those rounds
// commit file by file.
void BM_ImportPerNewFile(benchmark::State& state) {
  const QString source = wavFolder();
  warm(source);
  const RunSettings s = settingsFor(Method::Wav, source, source + "/");
  int imported = 0;
  bool unexpected = false;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<ImportSession>(static_cast<int>(state.range(0)));
    // The copy on disk before the clock runs: its write-back (ten times
    // larger for the large set) would otherwise run beside the timed run.
    ::sync();
    state.ResumeTiming();
    imported = session->run(s, Method::Wav);
    state.PauseTiming();
    unexpected = unexpected || !session->unexpected.isEmpty();
    session.reset();
    state.ResumeTiming();
  }
  if (imported != kWavFiles || unexpected) state.SkipWithError("not every file was imported");
  state.counters["per_file"] =
      benchmark::Counter(kWavFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A round each on its own copy, the median of nine: a round whose syncs the
// machine's disk held up does not set the figure.
BENCHMARK(BM_ImportPerNewFile)->Apply(bench::bothSizes)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::ratio("copy run of 200 MP3 files vs cp", "BM_CopyRunMp3", "BM_CopyCpMp3", 1.25) &&
                     bench::ratio("the program's copy alone vs cp", "BM_CopyOnlyMp3", "BM_CopyCpMp3", 0) &&
                     bench::growthRatio("BM_ImportPerFile", 1.5, bench::Measure{"per_file"}) &&
                     bench::growthRatio("BM_ImportPerNewFile", 1.5, bench::Measure{"per_file"});

}  // namespace
