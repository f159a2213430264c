// quarnel-sinkrec SOURCE: records a PulseAudio source (a sink's monitor) to
// standard output as raw 16-bit stereo 44.1 kHz, block by block as the sound
// server hands it over, until the output is closed or the source goes.
//
// Unlike parec, it asks the server for no latency: a recorder that asks for a
// short one makes the monitored sink play in short blocks, and a player that
// is only quick on such a sink would then look quick. Small fragments are
// asked for all the same, so that each block is handed over as soon as the
// sink played it.
#include <pulse/pulseaudio.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFragmentMs = 4;

pa_mainloop* loop = nullptr;
const char* sourceName = nullptr;

void quit(int code) { pa_mainloop_quit(loop, code); }

bool writeAll(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void onRead(pa_stream* s, size_t, void*) {
  const void* data = nullptr;
  size_t n = 0;
  while (pa_stream_readable_size(s) > 0) {
    if (pa_stream_peek(s, &data, &n) < 0) return quit(1);
    if (n == 0) return;
    // A hole in the recording is silence: the count of frames stays the time.
    const bool ok = data ? writeAll(data, n) : writeAll(std::vector<char>(n, 0).data(), n);
    pa_stream_drop(s);
    if (!ok) return quit(0);  // the reader went
  }
}

void onStreamState(pa_stream* s, void*) {
  const pa_stream_state_t st = pa_stream_get_state(s);
  if (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) quit(1);
}

void onContextState(pa_context* c, void*) {
  switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
      const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, kChannels};
      pa_stream* s = pa_stream_new(c, "quarnel-sinkrec", &spec, nullptr);
      if (!s) return quit(1);
      pa_stream_set_state_callback(s, onStreamState, nullptr);
      pa_stream_set_read_callback(s, onRead, nullptr);
      pa_buffer_attr attr;
      std::memset(&attr, 0xff, sizeof attr);  // the server's defaults ...
      attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentMs * PA_USEC_PER_MSEC, &spec));  // ... but small fragments
      // No PA_STREAM_ADJUST_LATENCY and no early requests: the source keeps
      // the latency the others ask for.
      if (pa_stream_connect_record(s, sourceName, &attr, PA_STREAM_DONT_MOVE) < 0) quit(1);
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: quit(1); break;
    default: break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOURCE\n", argv[0]);
    return 2;
  }
  sourceName = argv[1];
  std::signal(SIGPIPE, SIG_IGN);
  loop = pa_mainloop_new();
  pa_context* c = pa_context_new(pa_mainloop_get_api(loop), "quarnel-sinkrec");
  pa_context_set_state_callback(c, onContextState, nullptr);
  if (pa_context_connect(c, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return 1;
  int code = 1;
  pa_mainloop_run(loop, &code);
  pa_context_disconnect(c);
  pa_context_unref(c);
  pa_mainloop_free(loop);
  return code;
}
