#include "reports/AudioCdWindows.h"

#include "app/WindowRegistry.h"
#include "reports/AudioCdWindow.h"
#include "tracklist/ListWindowNames.h"

void defineAudioCdWindows() {
  WindowRegistry::instance().define(wnd::kAudioCdWriter,
                                    {WindowKind::TopLevel, false, [] { return new AudioCdWindow; }});
}
