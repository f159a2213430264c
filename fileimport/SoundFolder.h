#pragma once
// The sound files of a folder that an import method lists: regular files
// directly in the folder (no link, no hidden file), whose extension matches
// without regard to case ("*.wav" for WAV files; "*.mp*" for MPEG files, so
// .mp2, .mp3, .mpg and .mpeg), sorted by name in the program's case-blind
// order.
#include "fileimport/RunSettings.h"

#include <QString>
#include <QStringList>

namespace audioimport {

bool matchesMethod(const QString& fileName, Method m);
QStringList soundFiles(const QString& folder, Method m);

}  // namespace audioimport
