#include "PowerCut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <exception>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace powercut {
namespace {

// What was synced lies under the root in a folder of its own, which the
// model leaves out: on the same file system, so that a hard link there keeps
// a synced file's inode number from being given to another file.
const std::string kKept = ".powercut";

struct Armed {
  std::string root;
  int cutAt = 0;
  int count = 0;
  bool on = false;
};
Armed armed;
std::mutex armedLock;

std::string keptOf(const std::string& root) { return root + "/" + kKept; }

// A relative folder path as one file name.
std::string encoded(const std::string& rel) {
  std::string out = "_";
  for (char c : rel) {
    if (c == '%') out += "%25";
    else if (c == '/') out += "%2F";
    else out += c;
  }
  return out;
}

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The path relative to root of a path under it (not under the kept folder).
bool relativeTo(const std::string& root, const std::string& path, std::string& rel) {
  if (path == root) {
    rel.clear();
    return true;
  }
  if (path.compare(0, root.size() + 1, root + "/") != 0) return false;
  rel = path.substr(root.size() + 1);
  return rel != kKept && rel.compare(0, kKept.size() + 1, kKept + "/") != 0;
}

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(120);  // the model cannot hold what it must: the test fails loudly
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Replaces `to` with bytes, never half written.
void writeFile(const std::string& to, const std::string& bytes) {
  const std::string temporary = to + ".new";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) ::_exit(121);
  writeAll(out, bytes.data(), bytes.size());
  ::close(out);
  if (::rename(temporary.c_str(), to.c_str()) != 0) ::_exit(122);
}

std::string readFd(int fd) {
  std::string out;
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

std::string pinOf(const std::string& root, const std::string& ino) { return keptOf(root) + "/pins/" + ino; }

// A hard link under the kept folder holds the inode: its number is never
// given to another file, and the file's content as written stays readable
// after the program deleted it.
void pin(const std::string& root, ino_t ino, int folder, const char* name) {
  const std::string at = pinOf(root, std::to_string(ino));
  if (::access(at.c_str(), F_OK) != 0) ::linkat(folder, name, AT_FDCWD, at.c_str(), AT_SYMLINK_FOLLOW);
}

// The folder's entries as a line each: "d" or "f", the inode, the name.
void keepListing(const std::string& root, const std::string& rel) {
  const std::string folder = rel.empty() ? root : root + "/" + rel;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::string lines;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || (rel.empty() && name == kKept)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    lines += S_ISDIR(st.st_mode) ? "d\t" : "f\t";
    lines += std::to_string(st.st_ino) + "\t" + name + "\n";
    // A listed file keeps its inode number, should it be deleted before its
    // content is ever synced.
    if (S_ISREG(st.st_mode)) pin(root, st.st_ino, ::dirfd(d), e->d_name);
  }
  ::closedir(d);
  writeFile(keptOf(root) + "/dirs/" + encoded(rel), lines);
}

// The file's content as it is now, by inode; linkFrom names the file for its pin.
void keepContent(const std::string& root, int readable, ino_t ino, const std::string& linkFrom) {
  writeFile(keptOf(root) + "/files/" + std::to_string(ino), readFd(readable));
  pin(root, ino, AT_FDCWD, linkFrom.c_str());
}

void keepTree(const std::string& root, const std::string& rel) {
  keepListing(root, rel);
  const std::string folder = rel.empty() ? root : root + "/" + rel;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  for (const std::string& name : names) {
    if (name == "." || name == ".." || (rel.empty() && name == kKept)) continue;
    const std::string childRel = rel.empty() ? name : rel + "/" + name;
    const std::string path = root + "/" + childRel;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      keepTree(root, childRel);
    } else if (S_ISREG(st.st_mode)) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      keepContent(root, fd, st.st_ino, path);
      ::close(fd);
    }
  }
}

using SyncCall = int (*)(int);

// A sync of a file descriptor, seen before the C library does it.
int onSync(int fd, SyncCall real) {
  if (!armed.on) return real(fd);
  const std::lock_guard<std::mutex> hold(armedLock);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(self.c_str(), target, sizeof target - 1);
  if (n <= 0) return real(fd);
  std::string path(target, static_cast<size_t>(n));
  if (endsWith(path, " (deleted)")) path.resize(path.size() - 10);
  std::string rel;
  if (!relativeTo(armed.root, path, rel)) return real(fd);
  const int log = ::open((keptOf(armed.root) + "/log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const std::string line = (rel.empty() ? std::string(".") : rel) + "\n";
  writeAll(log, line.data(), line.size());
  ::close(log);
  if (++armed.count == armed.cutAt) ::_exit(kCut);
  const int rc = real(fd);
  if (rc != 0) return rc;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return rc;
  const int saved = errno;
  if (S_ISDIR(st.st_mode)) {
    keepListing(armed.root, rel);
  } else if (S_ISREG(st.st_mode)) {
    // Opened again for reading: the program's descriptor may be write-only.
    const int readable = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (readable >= 0) {
      keepContent(armed.root, readable, st.st_ino, self);
      ::close(readable);
    }
  }
  errno = saved;
  return rc;
}

SyncCall realCall(const char* name) {
  void* f = ::dlsym(RTLD_NEXT, name);
  if (!f) ::_exit(123);
  return reinterpret_cast<SyncCall>(f);
}

// The root as the system names open files: without links (a temporary
// folder may lie behind one).
std::string absolute(const QString& path) { return QFile::encodeName(QDir(path).canonicalPath()).toStdString(); }

QByteArray readAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// SQLite's files: a database, its write-ahead log, journal or shared memory.
bool sqliteFile(const std::string& name, const QByteArray& content) {
  return endsWith(name, "-wal") || endsWith(name, "-journal") || endsWith(name, "-shm") ||
         content.startsWith(QByteArrayLiteral("SQLite format 3"));
}

// How much of an append not yet synced the disk holds: about half, never
// ending at a line end, so that a log shows a line cut in two.
qsizetype tornLength(const QByteArray& appended) {
  qsizetype n = appended.size() / 2;
  while (n > 0 && appended[n - 1] == '\n') --n;
  return n;
}

struct Rebuild {
  std::string root;
  Unsynced unsynced;
  QStringList torn;
};

// A file's content after the cut: what was synced, and with a torn part of
// an append since when the file is not SQLite's.
QByteArray contentAfter(Rebuild& b, const std::string& rel, const std::string& ino, const QByteArray& synced) {
  if (b.unsynced != Unsynced::Torn) return synced;
  const QByteArray now = readAll(pinOf(b.root, ino));
  if (now.size() <= synced.size() || !now.startsWith(synced) || sqliteFile(rel, now)) return synced;
  const qsizetype keep = tornLength(now.mid(synced.size()));
  if (keep == 0) return synced;
  b.torn << QString::fromStdString(rel);
  return now.left(synced.size() + keep);
}

// One folder of the disk after the cut, built under `into`.
void rebuild(Rebuild& b, const std::string& rel, const std::string& into) {
  QFile listing(QString::fromStdString(keptOf(b.root) + "/dirs/" + encoded(rel)));
  if (!listing.open(QIODevice::ReadOnly)) return;  // a folder whose listing was never synced is empty
  for (const QByteArray& line : listing.readAll().split('\n')) {
    const QList<QByteArray> f = line.split('\t');
    if (f.size() < 3) continue;
    const std::string name = line.mid(f[0].size() + f[1].size() + 2).toStdString();
    if (endsWith(name, "-shm")) continue;
    const std::string childRel = rel.empty() ? name : rel + "/" + name;
    const std::string target = into + "/" + name;
    if (f[0] == "d") {
      ::mkdir(target.c_str(), 0755);
      rebuild(b, childRel, target);
      continue;
    }
    const std::string ino = f[1].toStdString();
    QFile synced(QString::fromStdString(keptOf(b.root) + "/files/" + ino));
    if (!synced.open(QIODevice::ReadOnly)) continue;  // never synced
    writeFile(target, contentAfter(b, childRel, ino, synced.readAll()).toStdString());
  }
}

}  // namespace

void holdAsSynced(const QString& root) {
  const std::string r = absolute(root);
  QDir(QString::fromStdString(keptOf(r))).removeRecursively();
  for (const char* sub : {"/files", "/pins", "/dirs"}) QDir().mkpath(QString::fromStdString(keptOf(r) + sub));
  keepTree(r, {});
}

void arm(const QString& root, int cutAt) {
  const std::lock_guard<std::mutex> hold(armedLock);
  armed.root = absolute(root);
  armed.cutAt = cutAt;
  armed.count = 0;
  armed.on = true;
  ::unlink((keptOf(armed.root) + "/log").c_str());  // the syncs of this process only
}

bool runArmed(const QString& root, int cutAt, const std::function<void()>& work, int* status) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    arm(root, cutAt);
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      ::_exit(5);
    }
    ::_exit(0);
  }
  *status = 0;
  ::waitpid(pid, status, 0);
  return WIFEXITED(*status) && WEXITSTATUS(*status) == (cutAt == 0 ? 0 : kCut);
}

QStringList syncsMade(const QString& root) {
  QFile log(QString::fromStdString(keptOf(absolute(root)) + "/log"));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList cut(const QString& root, Unsynced unsynced) {
  const std::string r = absolute(root);
  const std::string after = keptOf(r) + "/after";
  QDir(QString::fromStdString(after)).removeRecursively();
  ::mkdir(after.c_str(), 0755);
  Rebuild b{r, unsynced, {}};
  rebuild(b, {}, after);
  const QDir top(QString::fromStdString(r));
  for (const QString& name : top.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (name.toStdString() == kKept) continue;
    const QFileInfo info(top.filePath(name));
    if (info.isDir() && !info.isSymLink()) QDir(info.filePath()).removeRecursively();
    else QFile::remove(info.filePath());
  }
  const QDir rebuilt(QString::fromStdString(after));
  for (const QString& name : rebuilt.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    QDir().rename(rebuilt.filePath(name), top.filePath(name));
  QDir(QString::fromStdString(keptOf(r))).removeRecursively();
  return b.torn;
}

}  // namespace powercut

// The test executable's syncs: the program's code and the shared libraries
// it links (SQLite) reach these before the C library's.
extern "C" int fsync(int fd) {
  static const powercut::SyncCall real = powercut::realCall("fsync");
  return powercut::onSync(fd, real);
}

extern "C" int fdatasync(int fd) {
  static const powercut::SyncCall real = powercut::realCall("fdatasync");
  return powercut::onSync(fd, real);
}
