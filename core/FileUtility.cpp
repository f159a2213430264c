/*
 * Helpers for Linux paths, split at '/' only, plus a folder sync and the program's folder, which
 * tests may replace through an override.
 */
#include "core/FileUtility.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fileutil {
namespace {
QString& programFolderOverride() {
  static QString f;
  return f;
}

int lastSeparator(const QString& path) { return path.lastIndexOf(QLatin1Char('/')); }
}  // namespace

int syncFolder(const QString& folder) {
  // O_DIRECTORY makes the open fail for anything but a folder; reading access is enough to fsync
  // it.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err == EINVAL || err == ENOTSUP ? 0 : err;
}

bool folderExists(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo i(path);
  return i.exists() && i.isDir();
}

bool fileExists(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo i(path);
  return i.exists() && i.isFile();
}

// With no separator the whole path is the name; a path ending in '/' gives an empty one.
QString fileNameOf(const QString& path) { return path.mid(lastSeparator(path) + 1); }

// "/a.wav" gives "/"; "x//a.wav" gives "x"; a bare name gives a null QString.
QString folderOf(const QString& path) {
  int i = lastSeparator(path);
  if (i < 0) return QString();
  QString f = path.left(i);
  if (f.isEmpty()) return path.left(1);  // a file in the root folder
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  return f;
}

bool isWithin(const QString& root, const QString& path) {
  if (root.isEmpty() || path.isEmpty()) return false;
  if (root == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
  // The separator check keeps "/srv/dbx" out of root "/srv/db".
  return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

QString join(const QString& folder, const QString& name) {
  // An empty folder stands for the root folder: "a.wav" becomes "/a.wav".
  if (folder.isEmpty()) return QLatin1Char('/') + name;
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

QString programFolder() {
  if (!programFolderOverride().isEmpty()) return programFolderOverride();
  return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { programFolderOverride() = folder; }

}  // namespace fileutil
