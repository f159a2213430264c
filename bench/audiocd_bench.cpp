// The audio-CD window: the folder recorder writing ten 3-minute 44.1 kHz
// stereo WAV files (decoded, padded to whole sectors, each file renamed into
// place, then the table of contents) against `cp` of the same files; and a
// drop of a track from the track list's grid on 20,000 and 200,000 tracks,
// up to the window painted.
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "cdwriter/FolderRecorder.h"
#include "widgets/Messages.h"
#include "reports/AudioCdWindow.h"
#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindow.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kFiles = 10;
constexpr long kFramesPerFile = 3L * 60 * 44100;

// Ten 3-minute stereo WAV files, made once into the benchmark cache.
QStringList soundFiles() {
  const QString dir = bench::cacheFolder() + QStringLiteral("/audiocd-wav");
  QDir().mkpath(dir);
  QStringList paths;
  std::vector<short> buf(2 * 44100);
  for (int i = 0; i < kFiles; ++i) {
    const QString path = QStringLiteral("%1/track%2.wav").arg(dir).arg(i + 1, 2, 10, QLatin1Char('0'));
    paths << path;
    if (QFile::exists(path) && QFileInfo(path).size() == 44 + kFramesPerFile * 4) continue;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write the benchmark's sound files");
    for (long done = 0; done < kFramesPerFile; done += 44100) {
      for (size_t s = 0; s < buf.size(); ++s)
        buf[s] = static_cast<short>(8000 * std::sin(0.01 * static_cast<double>(done + s / 2) * (i + 1)));
      sf_writef_short(f, buf.data(), 44100);
    }
    sf_close(f);
  }
  return paths;
}

// A folder beside the cache (the same disk as the sound files).
std::unique_ptr<QTemporaryDir> scratch() {
  auto d = std::make_unique<QTemporaryDir>(bench::cacheFolder() + QStringLiteral("/audiocd-XXXXXX"));
  if (!d->isValid()) throw std::runtime_error("cannot make a scratch folder");
  return d;
}

void BM_FolderRecorderWrite(benchmark::State& state) {
  const QStringList files = soundFiles();
  for (auto _ : state) {
    state.PauseTiming();
    auto out = scratch();
    cdwriter::FolderRecorder w(out->path());
    w.initializeWriter();
    for (const QString& f : files) w.addTrack(f);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&w, &cdwriter::CdWriter::operationEnded, [&](bool success) {
      ok = success;
      loop.quit();
    });
    state.ResumeTiming();
    w.writeDisc(0);
    loop.exec();
    state.PauseTiming();
    if (!ok) state.SkipWithError("the write failed");
    w.uninitializeWriter();
    out.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kFiles * kFramesPerFile * 4);
}
BENCHMARK(BM_FolderRecorderWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

void BM_CopyWithCp(benchmark::State& state) {
  const QStringList files = soundFiles();
  for (auto _ : state) {
    state.PauseTiming();
    auto out = scratch();
    state.ResumeTiming();
    QProcess::execute(QStringLiteral("cp"), QStringList(files) << out->path());
    state.PauseTiming();
    out.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kFiles * kFramesPerFile * 4);
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

// --- a drop from the track list -------------------------------------------------

void BM_AudioCdDrop(benchmark::State& state) {
  const QString data = bench::dataSet(static_cast<int>(state.range(0)));
  bench::ProgramFolder program(data);
  auto recorder = scratch();
  qputenv("QUARNEL_CD_RECORDER", recorder->path().toLocal8Bit());
  // The data set's sound files do not exist: the window says so once per path.
  msg::setTestHandler([](const msg::Asked&) { return msg::Reply{}; });
  defineTrackListWindows();
  auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show(wnd::kList));
  list->resize(1600, 900);
  auto* window = new AudioCdWindow;
  window->show();
  QApplication::processEvents();
  // The track in the middle of the list, as far from its ends as it gets.
  list->grid()->setCurrentRow(list->model()->rowCount() / 2);
  QApplication::processEvents();
  auto* deleteAll = window->controls().DeleteAllBtn;
  for (auto _ : state) {
    window->dropFrom(list->grid());
    QApplication::processEvents();
    state.PauseTiming();
    deleteAll->click();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  delete window;
  WindowRegistry::instance().closeAll();
  msg::clearTestHandler();
  qunsetenv("QUARNEL_CD_RECORDER");
}
BENCHMARK(BM_AudioCdDrop)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::ratio("folder recorder vs cp, ten 3-minute WAV files", "BM_FolderRecorderWrite",
                                  "BM_CopyWithCp", 2.0) &&
                     bench::growthRatio("BM_AudioCdDrop", 1.5);

}  // namespace
