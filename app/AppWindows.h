#pragma once
// Defines every window of the program in the window registry: the shell's own
// and, through each folder's own function, those of the other parts.
void defineAppWindows();
void defineAllWindows();
