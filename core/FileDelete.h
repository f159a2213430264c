#pragma once
// Deleting one sound file at a stored path, and nothing else: only a regular
// file at exactly that path goes (never the target of a link, never a folder,
// nothing recursively), and a file marked read-only stays, as the stations'
// files expect. A source that an import read through a link goes as that
// link, never as the file it leads to.
#include <QString>

namespace fileutil {

// What stands at a path, without following a link at its end.
enum class PathEntry {
  Nothing,      // no entry (a Null or empty path included)
  RegularFile,
  LinkToRegularFile,  // a symbolic link that leads (through others too) to a regular file
  Other,        // a folder, a device, a link to anything else, a dangling link or a loop, ...
};
PathEntry entryAt(const QString& path);

enum class DeleteResult {
  Deleted,
  Missing,  // nothing at the path (any more)
  Refused,  // not a regular file, read-only, or the system refused
};
DeleteResult deleteRegularFile(const QString& path);
// The same for a file that a run read through a link: a regular file, or a
// symbolic link to one, which goes itself (its target stays as it is); the
// target's read-only mark keeps the link, as it would keep the file.
DeleteResult deleteFileOrLinkToFile(const QString& path);

}  // namespace fileutil
