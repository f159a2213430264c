#pragma once
// Deleting one sound file at a stored path, and nothing else: only a regular
// file at exactly that path goes (never the target of a link, never a folder,
// nothing recursively), and a file marked read-only stays, as the stations'
// files expect.
#include <QString>

namespace fileutil {

// What stands at a path, without following a link at its end.
enum class PathEntry {
  Nothing,      // no entry (a Null or empty path included)
  RegularFile,
  Other,        // a folder, a link, a device, ...
};
PathEntry entryAt(const QString& path);

enum class DeleteResult {
  Deleted,
  Missing,  // nothing at the path (any more)
  Refused,  // not a regular file, read-only, or the system refused
};
DeleteResult deleteRegularFile(const QString& path);

}  // namespace fileutil
