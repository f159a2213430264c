#pragma once
// The sound files of a folder that an import method lists: regular files
// directly in the folder (no link, no hidden file), whose extension matches
// without regard to case ("*.wav" for WAV files; "*.mp*" for MPEG files, so
// .mp2, .mp3, .mpg and .mpeg), sorted by name in the program's case-blind
// order.
//
// Every such file is listed, also one whose name is not UTF-8 (an older
// system's Latin-1): its name keeps every byte (platform/NativeName.h), and
// the import shows and stores it in its readable spelling.
#include "fileimport/RunSettings.h"

#include <QString>
#include <QStringList>

namespace audioimport {

bool matchesMethod(const QString& fileName, Method m);
QStringList soundFiles(const QString& folder, Method m);

// The name a listed file is shown and stored under: its readable spelling.
QString storedName(const QString& fileName);

// A file left in its place is imported under its stored name: a name that is
// not UTF-8 is renamed in its folder to its readable spelling, never over
// another file, so that the track's path opens it. True when the file is
// there under that name (now); false when it is gone, or another file has
// its readable name.
bool underStoredName(const QString& source);

}  // namespace audioimport
