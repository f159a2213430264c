/*
 * Defines the audio-CD writer window in the registry as a top-level window that its factory builds
 * as a new AudioCdWindow.
 */
#include "reports/AudioCdWindows.h"

#include "reports/AudioCdWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

void defineAudioCdWindows() {
  WindowRegistry::instance().define(wnd::kAudioCdWriter,
                                    {WindowKind::TopLevel, false, [] { return new AudioCdWindow; }});
}
