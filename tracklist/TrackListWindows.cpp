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
  // Not owned by the main window: closing that leaves the check's window open
  // and the program running until it closes too.
  reg.define(wnd::kDatabaseCheck, {WindowKind::TopLevel, false, [] { return new DatabaseCheckWindow(nullptr); }});
}
