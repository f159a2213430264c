#include "tracklist/TrackListWindows.h"

#include "app/WindowRegistry.h"
#include "tracklist/DatabaseCheckWindow.h"
#include "tracklist/ListChoosers.h"
#include "tracklist/ListWindowNames.h"
#include "tracklist/SearchWindow.h"
#include "tracklist/TrackListWindow.h"

void defineTrackListWindows() {
  auto& reg = WindowRegistry::instance();
  reg.define(wnd::kList, {WindowKind::Child, true, [] { return new TrackListWindow; }});
  reg.define(wnd::kAddCD, {WindowKind::TopLevel, false, [] { return createImportChooser(); }});
  reg.define(wnd::kExport, {WindowKind::TopLevel, false, [] { return createExportChooser(); }});
  reg.define(wnd::kSearch, {WindowKind::Child, false, [] { return new SearchWindow; }});
  reg.define(wnd::kDatabaseCheck, {WindowKind::TopLevel, false, [] {
               auto* area = WindowRegistry::instance().mdiArea();
               return new DatabaseCheckWindow(area ? area->window() : nullptr);
             }});
}
