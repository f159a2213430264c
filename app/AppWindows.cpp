#include "app/AppWindows.h"

#include "app/SplashWindow.h"
#include "app/WindowRegistry.h"
#include "editor/EditorWindows.h"
#include "reflists/RefListWindows.h"
#include "tracklist/TrackListWindows.h"

void defineAppWindows() {
  auto& reg = WindowRegistry::instance();
  reg.define(wnd::kSplash, {WindowKind::TopLevel, false, [] { return new SplashWindow; }});
}

void defineAllWindows() {
  defineAppWindows();
  defineTrackListWindows();
  defineEditorWindows();
  defineRefListWindows();
}
