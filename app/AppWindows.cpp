/*
 * Registers windows in the WindowRegistry singleton, each under its key with a kind, a flag and a
 * lambda that builds a new window of its class. defineAllWindows runs the shell's own definitions
 * and then each folder's define function in turn.
 */
#include "app/AppWindows.h"

#include "app/CddbSetupWindow.h"
#include "app/CheckNumWindow.h"
#include "app/SetupWindow.h"
#include "app/SplashWindow.h"
#include "batch/BatchWindows.h"
#include "catalogimport/CatalogImportWindows.h"
#include "editor/EditorWindows.h"
#include "fileimport/AudioImportWindows.h"
#include "reflists/RefListWindows.h"
#include "reports/AudioCdWindows.h"
#include "reports/PrintWindows.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

void defineAppWindows() {
  auto& reg = WindowRegistry::instance();
  reg.define(wnd::kSplash, {WindowKind::TopLevel, false, [] { return new SplashWindow; }});
  // Of the four windows defined here, only the settings window is a child window; the other three
  // are top-level windows.
  reg.define(wnd::kSetup, {WindowKind::Child, false, [] { return new SetupWindow; }});
  reg.define(wnd::kCddbSetup, {WindowKind::TopLevel, false, [] { return new CddbSetupWindow; }});
  reg.define(wnd::kCheckNum, {WindowKind::TopLevel, false, [] { return new CheckNumWindow; }});
}

void defineAllWindows() {
  // The shell's own windows are defined first, then each folder's windows in the order listed.
  defineAppWindows();
  defineTrackListWindows();
  defineEditorWindows();
  defineRefListWindows();
  defineCatalogImportWindows();
  defineAudioImportWindows();
  defineBatchWindows();
  defineAudioCdWindows();
  definePrintWindows();
}
