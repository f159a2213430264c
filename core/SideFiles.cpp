#include "core/SideFiles.h"

#include "core/FileCopy.h"
#include "core/FileRights.h"
#include "core/FileSystem.h"
#include "core/FileUtility.h"
#include "core/HeldBy.h"
#include "core/NativeName.h"
#include "core/StationFiles.h"
#include "core/SystemText.h"
#include "core/UnnamedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sidefiles {
namespace {

const char* const kSuffixes[] = {"-wal", "-shm"};
const QString kLog = QStringLiteral("-wal");

// A connection to the database that reads nothing of it: the database file
// through SQLite's own VFS, for its header and for the lock that proves that
// no connection uses the log. A descriptor of the program's own on the file
// could do neither: closing it would drop every lock this process holds on
// the file (POSIX locks belong to the process), SQLite's among them; SQLite
// keeps a descriptor it closes open until its locks are let go.
class Probe {
 public:
  Probe(const QString& path, bool forWriting) {
    const int flags = forWriting ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(fileutil::nativeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK ||
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file_) != SQLITE_OK || !file_ ||
        !file_->pMethods)
      file_ = nullptr;
    writes_ = file_ && sqlite3_db_readonly(db_, "main") == 0;
  }
  ~Probe() {
    if (file_ && locked_) file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
    sqlite3_close(db_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // The header's file format numbers: 2 and 2 in WAL mode.
  bool inWalMode() const {
    unsigned char header[20] = {};
    return file_ && file_->pMethods->xRead(file_, header, sizeof header, 0) == SQLITE_OK && header[18] == 2 &&
           header[19] == 2;
  }
  // The exclusive lock, which every connection that has the log open keeps
  // from it (each holds a shared lock for its whole life); false at once
  // when it cannot be had.
  bool lockExclusive() {
    if (!writes_) return false;
    if (file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) != SQLITE_OK) return false;
    locked_ = true;
    return file_->pMethods->xLock(file_, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_file* file_ = nullptr;
  bool writes_ = false;
  bool locked_ = false;
};

bool lstatOf(const QString& path, struct stat& st) { return ::lstat(fileutil::nativeName(path).constData(), &st) == 0; }

int writeRefusalOf(const QString& file) {
  return ::access(fileutil::nativeName(file).constData(), W_OK) == 0 ? 0 : errno;
}

Refusal refusal(const QString& file, int err, const QString& more) {
  QString reason = systemtext::ofErrno(err);
  const QString rights = filerights::ownerAndRights(file);
  if (!rights.isEmpty()) reason += QStringLiteral("; ") + rights;
  return {file, reason + QStringLiteral("; ") + more};
}

Refusal notAFile(const QString& side, const struct stat& st) {
  const QString what = S_ISLNK(st.st_mode) ? QStringLiteral("een symbolische koppeling") : QStringLiteral("een map of apparaat");
  return {side,
          QStringLiteral("het is %1 en geen gewoon bestand; verwijder het terwijl geen programma de database open heeft")
              .arg(what),
          true};
}

// Who keeps the take-over out: another program, or this one's own
// connections (a window that still has the database open, named where it
// is one that keeps it between the user's steps).
QString inUse(const QString& database) {
  if (usedByAnotherProgram(database)) return QStringLiteral("in gebruik door een ander programma of werkstation");
  QStringList titles = heldby::titlesHolding(database);
  if (titles.isEmpty())
    return QStringLiteral("in gebruik door dit programma zelf (een ander venster heeft de database nog open)");
  for (QString& t : titles) t = QStringLiteral("\"%1\"").arg(t);
  if (titles.size() == 1)
    return QStringLiteral("in gebruik door dit programma zelf (het venster %1 heeft de database nog open: sluit het "
                          "en probeer opnieuw)")
        .arg(titles[0]);
  const QString last = titles.takeLast();
  return QStringLiteral("in gebruik door dit programma zelf (de vensters %1 en %2 hebben de database nog open: sluit "
                        "ze en probeer opnieuw)")
      .arg(titles.join(QStringLiteral(", ")), last);
}

// Side files another user left in a folder with the sticky bit cannot be
// taken over by this station: the refusal names every one of them, in the
// one command the administrator can give.
Refusal keptByStickyFolder(const QStringList& sides, int err, const filerights::StickyFolder& sticky) {
  const QString which = sides.size() == 1 ? QStringLiteral("het bestand") : QStringLiteral("de bestanden");
  return refusal(sides[0], err,
                 QStringLiteral("%1: neem het sticky bit weg (chmod -t %2) of laat de beheerder %3 aan %4 geven "
                                "(chown %4 %5) terwijl geen programma de database open heeft")
                     .arg(sticky.said(), sticky.folder, which, sticky.user, sides.join(QLatin1Char(' '))));
}

// As SQLite makes its side files for the superuser: owned by the database
// file's owner.
void ownedLikeTheDatabase(int fd, const QString& database) {
  struct stat st {};
  if (::geteuid() == 0 && ::stat(fileutil::nativeName(database).constData(), &st) == 0)
    (void)::fchown(fd, st.st_uid, st.st_gid);
}

// A new file at `name`, or without a name where the file system has such
// files (it gets its name by `named` once its rights are set, so that no
// other program opens it before): open for writing, with the database
// file's rights. -1 with errno on failure.
int newFileLike(const QString& database, const QString& name, bool* unnamed) {
  const int fd = unnamedfiles::createFor(name, 0600, unnamed);
  if (fd < 0) return -1;
  ownedLikeTheDatabase(fd, database);
  // Without ACLs the mode bits are set as near as they go; nothing better.
  (void)filerights::giveLike(database, fd);
  return fd;
}

// A missing side file, made before SQLite makes it. Another process that
// makes it first wins; that is no error.
void make(const QString& database, const QString& side) {
  bool unnamed = false;
  const int fd = newFileLike(database, side, &unnamed);
  if (fd < 0) return;
  if (unnamed) (void)unnamedfiles::link(fd, side);
  ::close(fd);
}

// The rights of a side file this user owns, through a descriptor that takes
// no lock and drops none (O_PATH): SQLite holds its locks on the index file.
void giveOwnRights(const QString& database, const QString& side) {
  const int fd = ::open(fileutil::nativeName(side).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) (void)filerights::giveLike(database, fd);
  ::close(fd);
}

// Replaces a side file this user may not write by one it owns, with the
// database file's rights: the log by a copy of its bytes, synced before it
// takes the old one's place, the index by an empty file. Only while no
// connection uses the database. Errno-style result.
int takeOver(const QString& database, const QString& side, bool copyBytes) {
  const QString folder = fileutil::folderOf(side);
  const QString temporary = stationfiles::nameBeside(folder, fileutil::fileNameOf(side));
  bool unnamed = false;
  const int fd = newFileLike(database, temporary, &unnamed);
  if (fd < 0) return errno;
  int err = 0;
  if (copyBytes) {
    // No connection has the log open: closing this descriptor drops no lock.
    const int in = ::open(fileutil::nativeName(side).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    err = in < 0 ? errno : filecopy::copyContents(in, fd);
    if (in >= 0) ::close(in);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
  }
  if (err == 0 && unnamed) err = unnamedfiles::link(fd, temporary);
  ::close(fd);
  if (err == 0 && ::rename(fileutil::nativeName(temporary).constData(), fileutil::nativeName(side).constData()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(fileutil::nativeName(temporary).constData());  // where it got its name
    return err;
  }
  return fileutil::syncFolder(folder);
}

}  // namespace

QString databaseFileOf(const QString& path) {
  const QString real = QFileInfo(path).canonicalFilePath();
  return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

bool usedByAnotherProgram(const QString& path) {
  struct stat st {};
  if (::stat(fileutil::nativeName(path).constData(), &st) != 0) return false;
  // Every lock of the system, one a line: "1: POSIX  ADVISORY  READ 4711
  // fd:01:1234 1073741826 1073742335" (a waiter's line has "->" after the
  // number). The process is -1 for a lock of an open file description.
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return true;  // no way to tell: as SQLite's lock said
  const QByteArray file = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(qulonglong(st.st_ino));
  const QByteArray self = QByteArray::number(::getpid());
  for (const QByteArray& line : locks.readAll().split('\n')) {
    QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() > 1 && f[1] == "->") f.removeAt(1);
    if (f.size() >= 6 && f[5] == file && f[4] != self) return true;
  }
  return false;
}

Refusal prepare(const QString& databasePath, bool toWrite) {
  // SQLite keeps the side files beside the file itself, where the path is a
  // symbolic link.
  const QString path = databaseFileOf(databasePath);
  std::optional<Probe> probe;
  const auto probed = [&]() -> Probe& {
    if (!probe) probe.emplace(path, toWrite);
    return *probe;
  };
  QStringList unwritable, keptBySticky;
  QList<int> reasons;
  std::optional<filerights::StickyFolder> sticky;
  int stickyReason = 0;
  for (const char* suffix : kSuffixes) {
    const QString side = path + QLatin1String(suffix);
    struct stat st {};
    if (!lstatOf(side, st) && errno == ENOENT && probed().inWalMode()) make(path, side);
    if (!lstatOf(side, st)) continue;
    // SQLite will not open a side file through a link (another file would
    // take the log's bytes): the opening fails, for reading too.
    if (!S_ISREG(st.st_mode)) return notAFile(side, st);
    if (!toWrite) continue;
    if (const int err = writeRefusalOf(side)) {
      if (const std::optional<filerights::StickyFolder> kept = filerights::keptByStickyFolder(side)) {
        if (!sticky) stickyReason = err;
        sticky = kept;
        keptBySticky << side;
        continue;
      }
      unwritable << side;
      reasons << err;
    }
  }
  if (sticky) return keptByStickyFolder(keptBySticky, stickyReason, *sticky);
  if (unwritable.isEmpty()) return {};
  // What a sudden end left of an earlier take-over, under a name of this station's.
  for (const char* suffix : kSuffixes)
    stationfiles::removeLeftovers(fileutil::folderOf(path), fileutil::fileNameOf(path) + QLatin1String(suffix));
  if (!probed().lockExclusive()) return refusal(unwritable[0], reasons[0], inUse(path));
  for (int i = 0; i < unwritable.size(); ++i) {
    const QString& side = unwritable[i];
    if (const int err = takeOver(path, side, side.endsWith(kLog)))
      return refusal(side, reasons[i],
                     QStringLiteral("het kan niet overgenomen worden: %1").arg(systemtext::ofErrno(err)));
  }
  return {};
}

Refusal journalNotAFile(const QString& databasePath) {
  const QString side = databaseFileOf(databasePath) + QStringLiteral("-journal");
  struct stat st {};
  if (!lstatOf(side, st) || S_ISREG(st.st_mode)) return {};
  return notAFile(side, st);
}

bool lettingGoCouldHelp(const QString& databasePath) {
  const QString path = databaseFileOf(databasePath);
  // On a network folder a reader makes no side files: a connection opened
  // again writes beside the others.
  if (!filesystem::networkFileSystemOf(fileutil::folderOf(path)).isEmpty()) return false;
  if (writeRefusalOf(path) != 0 || ::access(fileutil::nativeName(fileutil::folderOf(path)).constData(), W_OK | X_OK) != 0)
    return false;
  for (const char* suffix : kSuffixes) {
    const QString side = path + QLatin1String(suffix);
    struct stat st {};
    if (!lstatOf(side, st)) continue;
    if (!S_ISREG(st.st_mode)) return false;
    if (writeRefusalOf(side) != 0 && filerights::keptByStickyFolder(side)) return false;
  }
  return !usedByAnotherProgram(path);
}

QString refusalNow(const QString& databasePath, const QString& side, const QString& then) {
  const QString path = databaseFileOf(databasePath);
  const int err = writeRefusalOf(side);
  if (err == 0) return then;  // this process's own hold (an index it keeps for reading)
  if (const std::optional<filerights::StickyFolder> sticky = filerights::keptByStickyFolder(side)) {
    QStringList kept;
    for (const char* suffix : kSuffixes) {
      const QString other = path + QLatin1String(suffix);
      if (writeRefusalOf(other) != 0 && filerights::keptByStickyFolder(other)) kept << other;
    }
    return keptByStickyFolder(kept, err, *sticky).reason;
  }
  return refusal(side, err, inUse(path)).reason;
}

Refusal settle(const QString& databasePath, bool toWrite) {
  const QString path = databaseFileOf(databasePath);
  for (const char* suffix : kSuffixes) {
    const QString side = path + QLatin1String(suffix);
    giveOwnRights(path, side);
    struct stat st {};
    if (!toWrite || !lstatOf(side, st)) continue;
    if (const int err = writeRefusalOf(side))
      return refusal(side, err, inUse(path));
  }
  return {};
}

Refusal heldForReading(const QString& path) {
  return {databaseFileOf(path) + QStringLiteral("-shm"), QStringLiteral("dit programma heeft het nog open om alleen te lezen")};
}

}  // namespace sidefiles
