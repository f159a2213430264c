/*
 * Both calls reach the editor through the window registry; a reload happens only when an editor
 * exists.
 */
#include "widgets/EditorAccess.h"

#include "widgets/WindowRegistry.h"

void showEditor(const EditorRequest& request) { WindowRegistry::instance().show(wnd::kEditor, std::any(request)); }

void requeryEditorList(const QString& table) {
  if (auto* editor = WindowRegistry::instance().find<EditorAccess>(wnd::kEditor)) editor->reloadList(table);
}
