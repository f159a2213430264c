#pragma once
// Defines the windows of this folder in the window registry.
#include <QString>

void defineEditorWindows();

// A maintenance window of a reference table closes: the editor reads that
// table's list again, in name order, when the editor is open; a closed
// editor is left closed (it reads every list when it next loads).
void requeryEditorList(const QString& table);
