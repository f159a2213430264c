#pragma once
// Defines the windows of this folder in the window registry.
#include <QString>

void defineEditorWindows();
