#pragma once
// File and folder helpers the windows share. Paths are Linux paths, split at
// '/' only: a file name may hold a '\' ("AC\DC - Live.wav"). A path read from
// a catalogue database (Windows form) is converted before it gets here.
#include <QString>

namespace fileutil {

bool folderExists(const QString& path);
bool fileExists(const QString& path);  // a regular file (or a link to one)

QString fileNameOf(const QString& path);  // the last component
QString folderOf(const QString& path);    // everything before it, without a trailing separator

// True when path is root itself or lies below it; both are taken as clean
// absolute paths (no "..", no doubled separators).
bool isWithin(const QString& root, const QString& path);

// Joins a folder and a name with exactly one '/'.
QString join(const QString& folder, const QString& name);

// Has the disk hold the entries of a folder (a file's name made, renamed or
// deleted there); errno-style result. A file system that cannot sync a folder
// (EINVAL, ENOTSUP: some network shares) keeps its entries its own way: 0.
int syncFolder(const QString& folder);

// The folder of the executable: settings file, temp/ and rep/ live there.
// Tests point it elsewhere.
QString programFolder();
void setProgramFolder(const QString& folder);

}  // namespace fileutil
