#pragma once
// Defines the batch window in the window registry.
void defineBatchWindows();
