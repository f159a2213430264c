/*
 * Registers the audio-import window in the window registry as a child window, built on demand by
 * createAudioImportWindow.
 */
#include "fileimport/AudioImportWindows.h"

#include "fileimport/AudioImportWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

void defineAudioImportWindows() {
  WindowRegistry::instance().define(wnd::kAudioImport,
                                    {WindowKind::Child, false, [] { return createAudioImportWindow(); }});
}
