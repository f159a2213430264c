#include "widgets/EditorAccess.h"

#include "widgets/WindowRegistry.h"

void requeryEditorList(const QString& table) {
  if (auto* editor = WindowRegistry::instance().find<EditorAccess>(wnd::kEditor)) editor->reloadList(table);
}
