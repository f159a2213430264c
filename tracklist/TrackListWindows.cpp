#include "tracklist/TrackListWindows.h"

#include "app/WindowRegistry.h"
#include "tracklist/TrackListWindow.h"

void defineTrackListWindows() {
  WindowRegistry::instance().define(wnd::kList, {WindowKind::Child, true, [] { return new TrackListWindow; }});
}
