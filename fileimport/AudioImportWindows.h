#pragma once
// Defines the audio-file import window in the window registry.
void defineAudioImportWindows();
