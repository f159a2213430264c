#pragma once
// A folder of small sound files for import measurements: short mono WAV
// tones named "PERFORMER - TITLE.wav" (the import's file-name split), with
// artist, title and year in the file's RIFF INFO tags.
#include <QString>
#include <cstdint>

namespace benchgen {

// Writes count files into dir (created when missing). Refuses (GeneratorError)
// a folder that holds anything already, so no file of the user is replaced.
// Returns the number of files written.
int writeSoundFiles(const QString& dir, int count, std::uint64_t seed);

}  // namespace benchgen
