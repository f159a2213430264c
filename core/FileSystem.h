#pragma once
// What kind of file system a path lies on. SQLite's write-ahead log works only
// where every program that opens the file runs on the same machine; a
// database on a network file system is opened with a rollback journal.
#include <QString>
#include <functional>

namespace filesystem {

// The name of a network file system for a file-system type as statfs()
// reports it ("nfs", "cifs", "smb2", ...); empty for a local one.
QString networkTypeName(unsigned long statfsType);

// The network file system the path (a file or folder) lies on; empty when it
// is local or the path cannot be examined.
QString networkFileSystemOf(const QString& path);

// Tests put a network file system where the machine has none: the probe
// answers for every path while set (an empty function restores the real one).
void setNetworkProbeForTests(std::function<QString(const QString& path)> probe);

}  // namespace filesystem
