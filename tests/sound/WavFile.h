#pragma once
// Writes small WAV files for tests with libsndfile: a quiet tone of a given
// number of frames.
#include <QString>

// Returns false when the file could not be written.
bool writeWav(const QString& path, long frames, int sampleRate = 44100, int channels = 2);
// A WAV file of the given length in milliseconds at 44100 Hz.
bool writeWavMs(const QString& path, long milliseconds);
