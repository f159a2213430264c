#include "tracklist/TrackListWindows.h"

#include "app/WindowRegistry.h"
#include "tracklist/ListChoosers.h"
#include "tracklist/ListWindowNames.h"
#include "tracklist/TrackListWindow.h"

void defineTrackListWindows() {
  auto& reg = WindowRegistry::instance();
  reg.define(wnd::kList, {WindowKind::Child, true, [] { return new TrackListWindow; }});
  reg.define(wnd::kAddCD, {WindowKind::TopLevel, false, [] { return createImportChooser(); }});
  reg.define(wnd::kExport, {WindowKind::TopLevel, false, [] { return createExportChooser(); }});
}
