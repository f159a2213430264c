#include "editor/EditorWindows.h"

#include "app/WindowRegistry.h"
#include "editor/TrackEditorWindow.h"

void defineEditorWindows() {
  // A top-level window of its own, beside the main window and not owned by
  // it: closing the main window leaves the editor open, with what it holds,
  // and the program runs on until the editor closes too.
  WindowRegistry::instance().define(wnd::kEditor,
                                    {WindowKind::TopLevel, false, [] { return new TrackEditorWindow(nullptr); }});
}

void requeryEditorList(const QString& table) {
  if (auto* editor = qobject_cast<TrackEditorWindow*>(WindowRegistry::instance().window(wnd::kEditor)))
    editor->reloadList(table);
}
