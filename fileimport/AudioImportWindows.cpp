#include "fileimport/AudioImportWindows.h"

#include "widgets/WindowRegistry.h"
#include "fileimport/AudioImportWindow.h"
#include "widgets/WindowNames.h"

void defineAudioImportWindows() {
  WindowRegistry::instance().define(wnd::kAudioImport,
                                    {WindowKind::Child, false, [] { return createAudioImportWindow(); }});
}
