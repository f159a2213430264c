#pragma once
// Writes MPEG audio files of a chosen length for tests: the audio frames of a
// small fixture file repeated in their order (a tag frame of an encoder left
// out, so the decoded length is exactly frames x 1152 samples).
#include <QString>

// Writes `frames` frames taken in turn from the fixture; false when the
// fixture cannot be read or the file written.
bool writeMpegFrames(const QString& fixture, const QString& path, int frames);
