#pragma once
// Files a station writes beside a shared file (a new export log beside the
// log) under a name of its own where the file system has no files without a
// name (a network share). A sudden end can leave such a file behind; the
// name says whose it is, so that the same station removes it at its next
// start or its next write there, and never a file another station or
// another of its own processes is still writing.
#include <QString>

namespace stationfiles {

// A new name in folder beside `fileName`, hidden, that names this station,
// its boot and this process: ".<fileName>.<station>-<boot>-<process>.<random>".
QString nameBeside(const QString& folder, const QString& fileName);

// Removes the files of folder named by nameBeside for `fileName` that this
// station left: of an earlier boot, or of one of its processes that has
// ended. Another station's, and one of a process still running (this one
// among them), stay; only regular files go. Returns how many went; a file
// that cannot be removed stays, silently.
int removeLeftovers(const QString& folder, const QString& fileName);

// This station and its boot as nameBeside writes them.
QString stationTag();
QString bootTag();

}  // namespace stationfiles
