#include "editor/EditorWindows.h"

#include "app/WindowRegistry.h"
#include "editor/TrackEditorWindow.h"

#include <QMdiArea>

void defineEditorWindows() {
  // A top-level window of its own, kept beside (above) the main window.
  WindowRegistry::instance().define(wnd::kEditor, {WindowKind::TopLevel, false, [] {
    QMdiArea* mdi = WindowRegistry::instance().mdiArea();
    return new TrackEditorWindow(mdi ? mdi->window() : nullptr);
  }});
}

void requeryEditorList(const QString& table) {
  if (auto* editor = qobject_cast<TrackEditorWindow*>(WindowRegistry::instance().window(wnd::kEditor)))
    editor->reloadList(table);
}
