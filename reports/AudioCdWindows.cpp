#include "reports/AudioCdWindows.h"

#include "widgets/WindowRegistry.h"
#include "reports/AudioCdWindow.h"
#include "widgets/WindowNames.h"

void defineAudioCdWindows() {
  WindowRegistry::instance().define(wnd::kAudioCdWriter,
                                    {WindowKind::TopLevel, false, [] { return new AudioCdWindow; }});
}
