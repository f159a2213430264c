#include "editor/EditorWindows.h"

#include "app/WindowRegistry.h"

void defineEditorWindows() {}
