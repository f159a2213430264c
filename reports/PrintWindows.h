#pragma once
// Registers the print window and the statistics window with the window registry.
void definePrintWindows();
