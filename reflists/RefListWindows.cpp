/*
 * Registers a factory in the window registry for each reference list's maintenance and find
 * windows, under their names, and one each for the conflict window and its finder. Lists marked
 * topLevel get the main window as parent; the others are made without a parent.
 */
#include "reflists/RefListWindows.h"

#include "reflists/ConflictFinder.h"
#include "reflists/ConflictNames.h"
#include "reflists/ConflictWindow.h"
#include "reflists/FindWindow.h"
#include "reflists/MaintenanceWindow.h"
#include "reflists/RefLists.h"
#include "widgets/WindowRegistry.h"

#include <QMdiArea>

namespace {

// A window of its own stays beside (above) the main window, without a task-bar button of its own.
QWidget* mainWindow() {
  // Before any MDI area is registered, the top-level windows are made without a parent.
  QMdiArea* mdi = WindowRegistry::instance().mdiArea();
  return mdi ? mdi->window() : nullptr;
}

}  // namespace

void defineRefListWindows() {
  auto& reg = WindowRegistry::instance();
  for (const reflists::RefList& list : reflists::all()) {
    const WindowKind kind = list.topLevel ? WindowKind::TopLevel : WindowKind::Child;
    // Points into the static vector of all(), which lives as long as the program, so each factory
    // may keep the pointer.
    const reflists::RefList* l = &list;
    reg.define(list.window, {kind, false, [l] { return new MaintenanceWindow(*l, l->topLevel ? mainWindow() : nullptr); }});
    reg.define(list.findWindow, {kind, false, [l] { return new FindWindow(*l, l->topLevel ? mainWindow() : nullptr); }});
  }
  reg.define(wnd::kConflict, {WindowKind::Child, false, [] { return new ConflictWindow; }});
  reg.define(wnd::kConflictFinder, {WindowKind::TopLevel, false, [] { return new ConflictFinder(mainWindow()); }});
}
