#pragma once
// The sound files of a folder that an import method lists: regular files
// directly in the folder, and links there that lead to a regular file (read
// through them; a link to a folder or a device, a dangling link and a loop
// are left out), no hidden file, whose extension matches without regard to
// case ("*.wav" for WAV files; "*.mp*" for MPEG files, so .mp2, .mp3, .mpg
// and .mpeg), sorted by name in the program's case-blind order.
//
// Every such file is listed, also one whose name is not UTF-8 (an older
// system's Latin-1) or holds a control character (a line break, a tab): its
// name keeps every byte (core/NativeName.h), and the import shows and
// stores it in its readable spelling, the one the playout side reads in the
// export log.
#include "fileimport/RunSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace audioimport {

bool matchesMethod(const QString& fileName, Method m);
QStringList soundFiles(const QString& folder, Method m);

// The name a listed file is shown and stored under: its readable spelling,
// each byte that is not UTF-8 read as Windows-1252 and each control character
// (a line break, a tab) a blank.
QString storedName(const QString& fileName);

// A file left in its place is imported under its stored name: a name that is
// not its readable spelling is renamed in its folder to it, never over
// another file, so that the track's path opens it. A link is renamed itself,
// its target stays as it is. True when the file is there under that name
// (now); false when it is gone, or another file has its readable name.
bool underStoredName(const QString& source);

// A copied file goes under its stored name as well. True when that name,
// changed from its own, is another file's: one of the source's own folder
// under that name, or one given to an earlier copy of the run (namesGiven);
// the file is then not copied, as it is not renamed when left in place.
bool takesAnotherFilesName(const QString& source, const QSet<QString>& namesGiven);

}  // namespace audioimport
