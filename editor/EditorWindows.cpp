#include "editor/EditorWindows.h"

#include "editor/TrackEditorWindow.h"
#include "widgets/WindowRegistry.h"

void defineEditorWindows() {
  // A top-level window of its own, beside the main window and not owned by
  // it: closing the main window leaves the editor open, with what it holds,
  // and the program runs on until the editor closes too.
  // It loads on what the list asks (the track and the query to browse); shown
  // without a request it starts a new track.
  WindowRegistry::instance().define(
      wnd::kEditor, {WindowKind::TopLevel, false, [] { return new TrackEditorWindow(); },
                     [](const std::any& request) {
                       return new TrackEditorWindow(std::any_cast<const EditorRequest&>(request));
                     }});
}
