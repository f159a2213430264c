#pragma once
// Defines every window the program has so far in the window registry.
void defineAppWindows();
