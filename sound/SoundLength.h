#pragma once
// The decoded length of a sound file: libmpg123 with a full scan for MPEG
// files (MP1, MP2, MP3), the sample count for WAV. Never an estimate from a
// header: a file that cannot be decoded has no length.
#include <QString>
#include <optional>

namespace sound {

// Length in whole milliseconds, or nothing when the file is missing, is not a
// regular file, or cannot be read as WAV or MPEG audio.
std::optional<qint64> lengthMs(const QString& path);

// A length split as the editor shows it: whole minutes (hours included), the
// seconds beyond them and the milliseconds beyond those.
struct TimeSplit {
  qint64 minutes = 0;
  qint64 seconds = 0;
  qint64 milliseconds = 0;
};
TimeSplit split(qint64 ms);

}  // namespace sound
