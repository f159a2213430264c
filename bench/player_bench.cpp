// The editor's preview player as the user hears it: a PulseAudio null sink of
// the benchmark's own, recorded through its monitor (tests/support/SinkRecorder).
// The file plays numbered frames, so every recorded frame says which frame of
// the file the sink played and when.
//
// - From a click on Start, on 10 seconds forward while playing and on a cue
//   point's TEST while stopped, to the first frame of the file's new place at
//   the sink: the worst of five, limit 150 ms on an idle machine and 250 ms
//   with every core busy.
// - 60 seconds of playback with every core busy while the window thread is
//   held in long steps, as a catalogue run's rows hold it: no gap (a silence or
//   a skip in the frames played), limit 0.
// - The position the player shows against the frame the sink plays at that
//   moment, sampled every few milliseconds while the sound plays: limit 30 ms.
// - BEPAAL 0.7 s after Start: the click's handling, printed beside the others.
#include "bench/support/BenchEditor.h"
#include "bench/support/BenchRatios.h"
#include "editor/PreviewPanel.h"
#include "editor/TrackEditorWindow.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "sound/AudioOutput.h"

#include "SinkRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSpinBox>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using sinkrec::Clock;
using sinkrec::framesOfMs;

constexpr int kTrials = 5;
constexpr long kFileMs = 90000;
// From the program's start to the first Start.
constexpr int kProgramRunsMs = 2500;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Every core busy: one spinning process per core while the object lives (and
// never longer than this process).
class BusyCores {
 public:
  BusyCores() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) __asm__ volatile("");
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyCores() {
    for (pid_t p : pids_) ::kill(p, SIGKILL);
    for (pid_t p : pids_) ::waitpid(p, nullptr, 0);
  }

 private:
  std::vector<pid_t> pids_;
};

// The window thread held as a long step of a run holds it.
void holdWindowThread(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < until) {
  }
}

// The editor open on a new track of a data set with a numbered WAV chosen, on
// the benchmark's own null sink, recorded.
struct Session {
  Session() : recorder(sink.name()) {
    settings().playerDevice = static_cast<qint16>(sink.deviceNumber());
    // The program holds the players' device from its start; a user opens a
    // track and presses Start seconds later.
    hold = sound::holdOutput(settings().playerDevice);
    for (const auto until = Clock::now() + std::chrono::milliseconds(kProgramRunsMs); Clock::now() < until;) {
      QApplication::processEvents();
      QThread::msleep(5);
    }
    editor = ed.editor;
    const QString path = ed.program.folder() + "/genummerd.wav";
    if (sinkrec::writeNumberedWav(path, framesOfMs(kFileMs))) ed.choose(path, msg::Answer::No);
  }
  // Why nothing can be measured, or empty.
  std::string problem() const {
    if (!sink.ok()) return "no sound server to load a null sink into";
    if (settings().playerDevice < 0) return "Qt does not list the null sink";
    if (!recorder.ok()) return "the sink's monitor records nothing";
    if (player().length() < kFileMs - 1) return "the file was not loaded";
    return {};
  }

  QAbstractButton* button(const char* name) const { return editor->findChild<QAbstractButton*>(name); }
  sound::Player& player() const { return editor->preview().player(); }

  struct Shown {
    Clock::time_point at;
    qint64 ms;
  };
  // Lets the window run for `ms`, noting the position shown every few milliseconds.
  void run(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) step();
  }
  void step() {
    QApplication::processEvents();
    if (player().playing()) {
      // A sample whose reading was held up by the scheduler says nothing.
      const auto before = Clock::now();
      const qint64 pos = player().position();
      const auto after = Clock::now();
      if (after - before < std::chrono::milliseconds(1)) shown.push_back({before + (after - before) / 2, pos});
    }
    QThread::msleep(2);
  }
  // A click and the first frame of the file's new place that the sink played after it.
  struct Reaction {
    Clock::time_point clicked;
    long heard;  // recorded frame
  };
  // Clicks a button and waits until the sink plays a frame of [lowMs, highMs]
  // of the file; nullopt when it never came.
  std::optional<Reaction> clickAndHear(const char* name, qint64 lowMs, qint64 highMs) {
    const auto clicked = Clock::now();
    const long from = recorder.indexAt(clicked);
    button(name)->click();
    const auto until = clicked + std::chrono::seconds(5);
    while (Clock::now() < until) {
      if (auto i = recorder.find(from, framesOfMs(lowMs), framesOfMs(highMs))) {
        heardFrom.push_back(*i);
        return Reaction{clicked, *i};
      }
      step();
    }
    return std::nullopt;
  }
  // From the click to the frame at the sink (ms); asked once the recording
  // has gone on past it, as the time of a frame is told by what came in after it.
  double msOf(const Reaction& r) const { return msBetween(r.clicked, recorder.timeOf(r.heard)); }
  // The end of what plays since the last clickAndHear (a stop or a jump follows).
  void segmentEnds() { segmentEnd.push_back(Clock::now()); }

  // The largest distance between the position shown and the frame heard at
  // that moment, over every sample taken while a segment played.
  double worstPositionError() const {
    double worst = 0;
    for (size_t s = 0; s < heardFrom.size() && s < segmentEnd.size(); ++s) {
      const auto begin = recorder.timeOf(heardFrom[s]);
      // Up to a little before the click that ends the segment: the sound of
      // the next one may follow that click within the recording's own error.
      const auto end = segmentEnd[s] - std::chrono::milliseconds(15);
      for (const Shown& p : shown) {
        if (p.at < begin || p.at > end) continue;
        const long heard = recorder.heard(recorder.indexAt(p.at));
        if (heard < 0) continue;  // the end of the recording
        worst = std::max(worst, std::abs(double(p.ms) - sinkrec::msOfFrames(heard)));
      }
    }
    return worst;
  }

  // As the sound server loads a sink (scripts/test.sh's, a sound card's).
  sinkrec::NullSink sink{sinkrec::Rewinds::AsTheServerDoes};
  std::shared_ptr<void> hold;
  bench::EditorSession ed{bench::kSmall};
  sinkrec::Recorder recorder;
  TrackEditorWindow* editor = nullptr;
  std::vector<Shown> shown;
  std::vector<long> heardFrom;                  // first frame heard of each segment
  std::vector<Clock::time_point> segmentEnd;    // when each segment stopped counting
};

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Start, BEPAAL, 10 s forward, stop, TEST of the cue point: five times.
void BM_PlayerReaction(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  for (auto _ : state) {
    Session s;
    if (const std::string why = s.problem(); !why.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
    std::optional<BusyCores> cores;
    if (busy) {
      cores.emplace();
      s.run(1000);  // the spinners under way (and this process's pages copied after the forks)
    }
    auto* cue = s.editor->findChild<QSpinBox*>(QStringLiteral("ledCue"));
    std::vector<Session::Reaction> start, jump, test;
    std::vector<double> bepaal;
    bool missed = false;
    auto note = [&](std::vector<Session::Reaction>& into, std::optional<Session::Reaction> r) {
      if (r) into.push_back(*r);
      else missed = true;
    };
    for (int trial = 0; trial < kTrials && !missed; ++trial) {
      note(start, s.clickAndHear("cmdStart", 0, 2000));
      if (missed) break;
      s.run(700 - static_cast<int>(msBetween(start.back().clicked, Clock::now())));
      const auto before = Clock::now();
      s.button("cmdStartCue")->click();  // BEPAAL
      bepaal.push_back(msBetween(before, Clock::now()));
      s.run(500);
      const qint64 at = s.player().position();
      s.segmentEnds();
      note(jump, s.clickAndHear("cmdFFW", at + 10000 - 50, at + 12000));
      s.run(1000);
      s.segmentEnds();
      s.button("cmdStop")->click();
      s.run(300);
      const int point = 40000 + trial * 3000;
      cue->setValue(point);
      note(test, s.clickAndHear("cmdTestCue", point, point + 1000));
      s.run(1000);
      s.segmentEnds();
      s.button("cmdStop")->click();
      s.run(300);
    }
    if (missed) {
      state.SkipWithError("the sink never played the file's new place");
      return;
    }
    auto ms = [&](const std::vector<Session::Reaction>& rs) {
      std::vector<double> out;
      for (const Session::Reaction& r : rs) out.push_back(s.msOf(r));
      return out;
    };
    state.counters["start_ms"] = worst(ms(start));
    state.counters["start_median_ms"] = median(ms(start));
    state.counters["jump_ms"] = worst(ms(jump));
    state.counters["test_ms"] = worst(ms(test));
    state.counters["bepaal_ms"] = worst(bepaal);
    state.counters["position_error_ms"] = s.worstPositionError();
  }
}
BENCHMARK(BM_PlayerReaction)->ArgName("busy")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// 60 seconds from Start with every core busy, the window thread held for
// 150 ms out of every 250.
void BM_PlayerSixtySecondsBusy(benchmark::State& state) {
  for (auto _ : state) {
    Session s;
    if (const std::string why = s.problem(); !why.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
    BusyCores cores;
    s.run(1000);
    if (!s.clickAndHear("cmdStart", 0, 2000)) {
      state.SkipWithError("the sink never played the file");
      return;
    }
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until) {
      s.run(100);
      holdWindowThread(150);
    }
    s.segmentEnds();
    const auto stopped = Clock::now();
    s.button("cmdStop")->click();
    s.run(200);

    // Every frame from the first one heard up to the stop must follow the one
    // before: a gap is a silence, frames skipped, or both.
    const std::vector<long> heard = s.recorder.heard(s.heardFrom.front(), s.recorder.indexAt(stopped) - framesOfMs(20));
    long gaps = 0, longest = 0;
    for (size_t i = 1; i < heard.size(); ++i) {
      if (heard[i] == heard[i - 1] + 1) continue;
      ++gaps;
      const long last = heard[i - 1];
      size_t j = i;
      while (j < heard.size() && heard[j] < 0) ++j;
      const long silent = static_cast<long>(j - i);
      const long skipped = j < heard.size() ? std::abs(heard[j] - last - 1) : 0;
      longest = std::max(longest, silent + skipped);
      i = j;
    }
    state.counters["gaps"] = static_cast<double>(gaps);
    state.counters["longest_gap_ms"] = sinkrec::msOfFrames(longest);
    state.counters["played_s"] = sinkrec::msOfFrames(static_cast<long>(heard.size())) / 1000;
    state.counters["position_error_ms"] = s.worstPositionError();
  }
}
BENCHMARK(BM_PlayerSixtySecondsBusy)->Iterations(1)->Unit(benchmark::kMillisecond);

const bool kFigures =
    bench::figure("player Start to first sample, idle (worst of 5)", "BM_PlayerReaction/busy:0", "start_ms", 150, "ms") &&
    bench::figure("player jump to first sample, idle (worst of 5)", "BM_PlayerReaction/busy:0", "jump_ms", 150, "ms") &&
    bench::figure("player TEST to first sample, idle (worst of 5)", "BM_PlayerReaction/busy:0", "test_ms", 150, "ms") &&
    bench::figure("player position shown vs heard, idle", "BM_PlayerReaction/busy:0", "position_error_ms", 30, "ms") &&
    bench::figure("player Start to first sample, cores busy (worst of 5)", "BM_PlayerReaction/busy:1", "start_ms", 250, "ms") &&
    bench::figure("player jump to first sample, cores busy (worst of 5)", "BM_PlayerReaction/busy:1", "jump_ms", 250, "ms") &&
    bench::figure("player TEST to first sample, cores busy (worst of 5)", "BM_PlayerReaction/busy:1", "test_ms", 250, "ms") &&
    bench::figure("player position shown vs heard, cores busy", "BM_PlayerReaction/busy:1", "position_error_ms", 30, "ms") &&
    bench::figure("player BEPAAL 0.7 s after Start, idle", "BM_PlayerReaction/busy:0", "bepaal_ms", -1, "ms") &&
    bench::figure("player BEPAAL 0.7 s after Start, cores busy", "BM_PlayerReaction/busy:1", "bepaal_ms", -1, "ms") &&
    bench::figure("player gaps in 60 s, cores busy, window thread held", "BM_PlayerSixtySecondsBusy", "gaps", 0, "gaps") &&
    bench::figure("player position shown vs heard over 60 s, cores busy", "BM_PlayerSixtySecondsBusy", "position_error_ms", 30, "ms");

}  // namespace
