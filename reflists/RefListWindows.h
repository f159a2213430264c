#pragma once
// Defines the windows of this folder in the window registry: the six
// maintenance windows of the reference lists and their find windows, the
// conflict pairs window and its finder.
void defineRefListWindows();
