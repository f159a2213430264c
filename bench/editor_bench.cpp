// The track editor on 20,000 and 200,000 tracks: opening it from the list on a
// picked track (load, find by id, show, first paint), a move of its navigation
// bar (also among many equal sort values), and saving a changed and a new
// track (checks, row, TAG code, number, export line, journal row, the list
// refreshed). None of them may cost more on the large table than on the small
// one (ratio under 1.5).
#include "bench/support/BenchData.h"
#include "bench/support/BenchRatios.h"
#include "editor/EditorWindows.h"
#include "editor/TrackEditorWindow.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "tracklist/TrackListWindow.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kExport = QStringLiteral("AutoExport=1\r\nLongExport=1\r\nSynchro=1\r\nShowList=1\r\n");

// A working copy of a data set with the program's settings on it (export and
// journal on) and the track list open, as the user has it before a pick.
struct Session {
  explicit Session(int tracks)
      : copy(bench::dataSet(tracks)), program(copy.folder(), kExport), total(tracks) {
    // A message would stop a real run; here it is counted and the run fails.
    msg::setTestHandler([this](const msg::Asked& a) {
      messages << a.text;
      return msg::Reply{};
    });
    static const bool defined = [] {
      defineTrackListWindows();
      defineEditorWindows();
      return true;
    }();
    (void)defined;
    WindowRegistry::instance().show(wnd::kList);
    QApplication::processEvents();
    soundFile = QDir(program.folder()).filePath(QStringLiteral("nieuw.wav"));
    writeSound(soundFile);
    // Each save ends in a few disk syncs; the copy just written must reach the
    // disk first, or the large copy's write-back is what gets measured.
    ::sync();
  }
  ~Session() {
    msg::clearTestHandler();
    WindowRegistry::instance().closeAll();
    QApplication::processEvents();
  }

  // A pick in the list: the track in the middle of the table.
  TrackEditorWindow* openOn(qint64 id) const { return show(static_cast<qint32>(id)); }
  TrackEditorWindow* openNew() const { return show(std::nullopt); }
  // The editor as the list asks for it: browsing the list's query in its order.
  static TrackEditorWindow* show(std::optional<qint32> id) {
    if (auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList)) showEditor(list->editorRequest(id));
    auto* w = qobject_cast<TrackEditorWindow*>(WindowRegistry::instance().window(wnd::kEditor));
    QApplication::processEvents();  // its first paint
    return w;
  }
  static void closeEditor() {
    WindowRegistry::instance().close(wnd::kEditor);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void writeSound(const QString& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<short> silence(44100 * 3, 0);
    sf_writef_short(f, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(f);
  }

  bench::WorkingCopy copy;
  bench::ProgramFolder program;
  int total;
  QString soundFile;
  QStringList messages;
};

template <class T>
T* child(QWidget* w, const char* name) {
  return w->findChild<T*>(QString::fromLatin1(name));
}

void BM_EditorOpen(benchmark::State& state) {
  Session s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.openOn(s.total / 2);
    state.PauseTiming();
    Session::closeEditor();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditorOpen)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_EditorNext(benchmark::State& state) {
  Session s(static_cast<int>(state.range(0)));
  TrackEditorWindow* w = s.openOn(s.total / 2);
  bool forward = true;
  for (auto _ : state) {
    w->navigate(forward ? TrackEditorWindow::Move::Next : TrackEditorWindow::Move::Previous);
    QApplication::processEvents();
    forward = !forward;
  }
}
BENCHMARK(BM_EditorNext)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

// The same walk with the list sorted on the year, descending: many tracks share
// a year, so most moves step among equal years on the key.
void BM_EditorNextAmongEqualYears(benchmark::State& state) {
  Session s(static_cast<int>(state.range(0)));
  if (auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList)) list->headerClick(4);
  TrackEditorWindow* w = s.openOn(s.total / 2);
  bool forward = true;
  for (auto _ : state) {
    w->navigate(forward ? TrackEditorWindow::Move::Next : TrackEditorWindow::Move::Previous);
    QApplication::processEvents();
    forward = !forward;
  }
}
BENCHMARK(BM_EditorNextAmongEqualYears)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_EditorSaveChanged(benchmark::State& state) {
  Session s(static_cast<int>(state.range(0)));
  TrackEditorWindow* w = s.openOn(s.total / 2);
  auto* title = child<QLineEdit>(w, "txtTitel");
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    title->setText(QStringLiteral("GEWIJZIGD %1").arg(++n));
    state.ResumeTiming();
    w->opslaan();
    QApplication::processEvents();
  }
  if (!s.messages.isEmpty()) state.SkipWithError(qPrintable(s.messages.join(QLatin1Char('|'))));
}
BENCHMARK(BM_EditorSaveChanged)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

void BM_EditorSaveNew(benchmark::State& state) {
  Session s(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TrackEditorWindow* w = s.openNew();
    child<QComboBox>(w, "cobType")->setCurrentIndex(0);
    child<QComboBox>(w, "dbcUitvoerders")->setEditText(QStringLiteral("NIEUWE UITVOERDER"));
    child<QLineEdit>(w, "txtTitel")->setText(QStringLiteral("NIEUWE TITEL %1").arg(++n));
    child<QLineEdit>(w, "txtJaar")->setText(QStringLiteral("1999"));
    child<QComboBox>(w, "cobTaal")->setEditText(QStringLiteral("Engels"));
    child<QComboBox>(w, "cobGenre")->setEditText(QStringLiteral("Pop"));
    child<QComboBox>(w, "cobTempo")->setEditText(QStringLiteral("Snel"));
    child<QLineEdit>(w, "txtPath")->setText(s.soundFile);
    state.ResumeTiming();
    w->opslaan();
    QApplication::processEvents();
    state.PauseTiming();
    if (w->isNewTrack() || !s.messages.isEmpty()) state.SkipWithError("the new track was not stored");
    Session::closeEditor();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditorSaveNew)->Apply(bench::bothSizes)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::growthRatio("BM_EditorOpen", 1.5) && bench::growthRatio("BM_EditorNext", 1.5) &&
                     bench::growthRatio("BM_EditorNextAmongEqualYears", 1.5) &&
                     bench::growthRatio("BM_EditorSaveChanged", 1.5) &&
                     bench::growthRatio("BM_EditorSaveNew", 1.5);

}  // namespace
