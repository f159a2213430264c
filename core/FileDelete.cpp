#include "core/FileDelete.h"

#include "core/NativeName.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fileutil {
namespace {

bool statEntry(const QString& path, struct stat& st) {
  if (path.isEmpty()) return false;
  const QByteArray native = nativeName(path);
  return ::lstat(native.constData(), &st) == 0;
}

// A link's final target; false for a dangling link or a loop.
bool statTarget(const QString& path, struct stat& st) {
  const QByteArray native = nativeName(path);
  return ::stat(native.constData(), &st) == 0;
}

DeleteResult deleteEntry(const QString& path, bool linkToFileToo) {
  struct stat st {};
  if (!statEntry(path, st)) return errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? DeleteResult::Missing
                                                                                         : DeleteResult::Refused;
  if (linkToFileToo && S_ISLNK(st.st_mode) && !statTarget(path, st)) return DeleteResult::Refused;
  if (!S_ISREG(st.st_mode)) return DeleteResult::Refused;
  // Read-only in the stations' sense: nobody may write it. The superuser
  // could delete it regardless; the program must not.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return DeleteResult::Refused;
  // unlink() removes the entry itself: should a link have taken the file's
  // place since the test, the link goes, never what it points to.
  const QByteArray native = nativeName(path);
  if (::unlink(native.constData()) == 0) return DeleteResult::Deleted;
  return errno == ENOENT ? DeleteResult::Missing : DeleteResult::Refused;
}

}  // namespace

PathEntry entryAt(const QString& path) {
  struct stat st {};
  if (!statEntry(path, st)) return PathEntry::Nothing;
  if (S_ISREG(st.st_mode)) return PathEntry::RegularFile;
  if (S_ISLNK(st.st_mode) && statTarget(path, st) && S_ISREG(st.st_mode)) return PathEntry::LinkToRegularFile;
  return PathEntry::Other;
}

DeleteResult deleteRegularFile(const QString& path) { return deleteEntry(path, false); }

DeleteResult deleteFileOrLinkToFile(const QString& path) { return deleteEntry(path, true); }

}  // namespace fileutil
