/*
 * Lists drive roots either from QUARNEL_VOLUMES or from mounted volumes, after dropping virtual
 * file systems and system mount points, and answers which root holds a path and how many bytes are
 * free or used there. Every public function reads the variable again, so a change takes effect on
 * the next call.
 */
#include "core/Drives.h"

#include "core/FileUtility.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace drives {
namespace {

// File systems that hold no files of a user: kernel interfaces, memory, images.
const QSet<QByteArray>& virtualFileSystems() {
  static const QSet<QByteArray> types = {
      "proc",     "sysfs",     "devtmpfs",   "devpts",     "tmpfs",      "ramfs",   "cgroup",
      "cgroup2",  "securityfs", "pstore",    "debugfs",    "tracefs",    "configfs", "fusectl",
      "mqueue",   "hugetlbfs", "bpf",        "autofs",     "binfmt_misc", "nsfs",    "efivarfs",
      "rpc_pipefs", "squashfs", "overlayfs_internal", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal",
      "fuse.lxcfs", "nfsd"};
  return types;
}

// Mount points of the system's own machinery; removable media under /run/media stay.
bool systemMountPoint(const QString& root) {
  for (const char* prefix : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
    const QString p = QString::fromLatin1(prefix);
    if (root == p || root.startsWith(p + QLatin1Char('/'))) {
      // A path under /run/media also starts with /run/, so it must be let through here before the
      // /run prefix excludes it.
      if (root.startsWith(QLatin1String("/run/media/"))) return false;
      return true;
    }
  }
  return false;
}

QStringList environmentRoots() {
  QStringList out;
  const QString value = qEnvironmentVariable(kVolumesVariable);
  // Parts that are not existing folders are dropped, and a part that cleans to a root already
  // listed keeps only its first position, so a:./a gives one entry.
  for (const QString& part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QFileInfo i(part);
    if (!i.isDir()) continue;
    const QString root = QDir::cleanPath(i.absoluteFilePath());
    if (!out.contains(root)) out << root;
  }
  return out;
}

QStringList mountedRoots() {
  QStringList out;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    if (virtualFileSystems().contains(v.fileSystemType())) continue;
    const QString root = v.rootPath();
    if (systemMountPoint(root) || out.contains(root) || !QFileInfo(root).isDir()) continue;
    out << root;
  }
  std::sort(out.begin(), out.end());  // "/" first, then by path
  return out;
}

}  // namespace

bool volumesFromEnvironment() { return !qEnvironmentVariable(kVolumesVariable).isEmpty(); }

QStringList roots() { return volumesFromEnvironment() ? environmentRoots() : mountedRoots(); }

QString rootHolding(const QString& path) {
  if (path.isEmpty()) return {};
  const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString canonical = QFileInfo(p).canonicalFilePath();
  QString best;
  for (const QString& r : roots()) {
    // Both the cleaned path and its resolved form are tried, so a path reached through a link
    // still finds its drive; the longest matching root wins, so /media/x beats /.
    const bool holds = fileutil::isWithin(r, p) || (!canonical.isEmpty() && fileutil::isWithin(r, canonical));
    if (holds && r.size() > best.size()) best = r;
  }
  return best;
}

qint64 freeBytes(const QString& root) {
  QStorageInfo s(root);
  return s.isValid() && s.isReady() ? s.bytesAvailable() : 0;
}

qint64 usedBytes(const QString& root) {
  // A fixture folder shares its disk with others, so its use is summed from its own files rather
  // than taken from the volume; links are skipped both by the iterator filter and by the check.
  if (volumesFromEnvironment()) {
    qint64 total = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo i = it.fileInfo();
      if (i.isFile() && !i.isSymLink()) total += i.size();
    }
    return total;
  }
  QStorageInfo s(root);
  return s.isValid() && s.isReady() ? s.bytesTotal() - s.bytesFree() : 0;
}

}  // namespace drives
