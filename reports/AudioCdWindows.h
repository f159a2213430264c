#pragma once
// Registers the audio-CD window with the window registry.
void defineAudioCdWindows();
