#pragma once
// A folder of sound files for import measurements: mono WAV tones, a few
// seconds long unless asked longer, named "PERFORMER - TITLE.wav" (the
// import's file-name split), with artist, title and year in the file's RIFF
// INFO tags.
#include <QString>
#include <cstdint>

namespace benchgen {

// Writes count files into dir (created when missing), each shortest seconds
// long plus up to two seconds more. Refuses (GeneratorError) a folder that
// holds anything already, so no file of the user is replaced. Returns the
// number of files written.
int writeSoundFiles(const QString& dir, int count, std::uint64_t seed, double shortest = 1.0);

}  // namespace benchgen
