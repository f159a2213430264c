#include "fileimport/AudioImportWindows.h"

#include "app/WindowRegistry.h"
#include "fileimport/AudioImportWindow.h"
#include "tracklist/ListWindowNames.h"

void defineAudioImportWindows() {
  WindowRegistry::instance().define(wnd::kAudioImport,
                                    {WindowKind::Child, false, [] { return createAudioImportWindow(); }});
}
