#include "core/FileCopy.h"

#include "core/FileUtility.h"
#include "core/NativeName.h"
#include "core/SystemText.h"
#include "core/UnnamedFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace filecopy {
namespace {

constexpr qint64 kChunk = 4 * 1024 * 1024;

QByteArray native(const QString& p) { return fileutil::nativeName(p); }

std::mutex sourceWatcherMutex;
std::function<void(const QString&)>& sourceWatcher() {
  static std::function<void(const QString&)> w;
  return w;
}

// A test's hold on the source, as a slow medium would hold the copy.
void watchSource(const QString& source) {
  std::function<void(const QString&)> w;
  {
    const std::lock_guard<std::mutex> lock(sourceWatcherMutex);
    w = sourceWatcher();
  }
  if (w) w(source);
}

QString systemError(int err) { return systemtext::ofErrno(err); }

Outcome failed(const QString& text, int err = 0) {
  Outcome o;
  o.error = text;
  o.errorNumber = err;
  return o;
}

// Closes a descriptor when it leaves scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Makes the folders between root and folder that are missing, one at a time;
// *firstMade becomes the first one made (the highest), unless it is set.
int makeFolders(const QString& root, const QString& folder, QString* firstMade) {
  const QString r = QDir::cleanPath(root);
  const QString rest = QDir::cleanPath(folder).mid(r == QLatin1String("/") ? 1 : r.size() + 1);
  QString at = r;
  for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    at = at == QLatin1String("/") ? at + name : at + QLatin1Char('/') + name;
    if (::mkdir(native(at).constData(), 0777) == 0) {
      if (firstMade->isEmpty()) *firstMade = at;
      continue;
    }
    if (errno != EEXIST) return errno;
    struct stat st {};
    if (::stat(native(at).constData(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  return 0;
}

// The nearest folder of folder and those above it, up to root, that is
// there; empty when none is (or a file stands in the way).
QString existingFolder(const QString& root, const QString& folder) {
  const QString r = QDir::cleanPath(root);
  QString at = QDir::cleanPath(folder);
  for (;;) {
    struct stat st {};
    if (::stat(native(at).constData(), &st) == 0) return S_ISDIR(st.st_mode) ? at : QString();
    if (errno != ENOENT || at == r || at.size() <= r.size()) return {};
    at = at.section(QLatin1Char('/'), 0, -2);
    if (at.isEmpty()) at = QStringLiteral("/");
  }
}

QByteArray temporaryName(const QString& folder, const QString& fileName) {
  const QString name = QStringLiteral(".%1.%2.part")
                           .arg(fileName.left(32))
                           .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  return native(folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name);
}

// A new file in folder that did not exist before: created exclusively, so an
// existing name or link is never opened.
int createTemporary(const QString& folder, const QString& fileName, mode_t mode, QByteArray* path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = temporaryName(folder, fileName);
    const int fd = ::open(path->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The folder and the file name of a target.
std::pair<QString, QString> split(const QString& target) {
  const QString clean = QDir::cleanPath(target);
  QString folder = clean.section(QLatin1Char('/'), 0, -2);
  if (folder.isEmpty()) folder = QStringLiteral("/");
  return {folder, clean.section(QLatin1Char('/'), -1)};
}

// Gives the unnamed file open at fd the name target, replacing whatever is
// there (a link is replaced, not followed); errno-style result.
int nameUnnamed(int fd, const QString& target) {
  const QByteArray to = native(target);
  if (const int err = unnamedfiles::link(fd, target); err != EEXIST) return err;
  // Something is there: a new name beside it first, then renamed over it.
  const auto [folder, fileName] = split(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray temporary = temporaryName(folder, fileName);
    if (const int err = unnamedfiles::link(fd, fileutil::fromNativeName(temporary))) {
      if (err == EEXIST) continue;
      return err;
    }
    if (::rename(temporary.constData(), to.constData()) == 0) return 0;
    const int err = errno;
    ::unlink(temporary.constData());
    return err;
  }
  return EEXIST;
}

// Has the disk hold a placed file's name: its folder, and the folders made
// for it up to the one that held the highest of them.
int syncPlaced(const QString& target, const QString& firstMade) {
  QString folder = split(target).first;
  for (;;) {
    if (const int err = fileutil::syncFolder(folder)) return err;
    if (firstMade.isEmpty() || !fileutil::isWithin(firstMade, folder)) return 0;
    folder = split(folder).first;
  }
}

// Copies everything from in to out; errno-style result.
int copyData(int in, int out, qint64 total, const Progress& progress, const std::atomic_bool* cancel) {
  qint64 done = 0;
  bool kernelCopy = true;
  QByteArray buffer;
  for (;;) {
    ssize_t n = 0;
    if (kernelCopy) {
      n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
      if (n < 0 && done == 0 &&
          (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)) {
        kernelCopy = false;  // not between these file systems: plain reads and writes
        continue;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
    } else {
      if (buffer.isEmpty()) buffer.resize(static_cast<int>(qBound(qint64(64 * 1024), total, qint64(1024 * 1024))));
      qint64 chunkDone = 0;
      while (chunkDone < kChunk) {
        const ssize_t r = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (r < 0) {
          if (errno == EINTR) continue;
          return errno;
        }
        if (r == 0) break;
        for (ssize_t w = 0; w < r;) {
          const ssize_t k = ::write(out, buffer.constData() + w, static_cast<size_t>(r - w));
          if (k < 0) {
            if (errno == EINTR) continue;
            return errno;
          }
          w += k;
        }
        chunkDone += r;
        if (total > 0 && done + chunkDone >= total) break;
      }
      n = static_cast<ssize_t>(chunkDone);
    }
    if (n == 0) return 0;
    done += n;
    if (progress) progress(done, total);
    if (cancel && cancel->load()) return ECANCELED;
  }
}

}  // namespace

namespace {

// Everything of a copy but the placing: checked, folders made when asked,
// the data in a new file of the target folder (without a name, or under a
// new temporary one).
void copyToTemporary(Staged& st, const QString& targetRoot, bool makeMissing, const Progress& progress,
                     const std::atomic_bool* cancel) {
  const QString what = QStringLiteral("Kopiëren van %1 naar %2 mislukt: %3");
  const QString& source = st.source;
  const QString& target = st.target;
  auto fail = [&](const QString& reason, int err = 0) { st.outcome = failed(what.arg(source, target, reason), err); };
  auto failWith = [&](int err) { return fail(systemError(err), err); };
  if (source.isEmpty() || target.isEmpty() || !fileutil::isWithin(QDir::cleanPath(targetRoot), QDir::cleanPath(target)) ||
      QDir::cleanPath(targetRoot) == QDir::cleanPath(target))
    return fail(QStringLiteral("doel buiten de doelmap"));

  Fd in;
  in.fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (in.fd < 0) return failWith(errno);
  struct stat src {};
  if (::fstat(in.fd, &src) != 0) return failWith(errno);
  if (!S_ISREG(src.st_mode)) return fail(QStringLiteral("geen gewoon bestand"));
  ::fcntl(in.fd, F_SETFL, 0);  // blocking reads again (the only status flag set at open)

  // The source itself at the target (through a link too): nothing to copy.
  // A folder under the target's name is never replaced: no copy for it.
  const QByteArray nativeTarget = native(target);
  struct stat dst {};
  if (::lstat(nativeTarget.constData(), &dst) == 0) {
    if (S_ISDIR(dst.st_mode)) return failWith(EISDIR);
    if (S_ISLNK(dst.st_mode) && ::stat(nativeTarget.constData(), &dst) != 0) dst = {};
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
      st.outcome.kind = Outcome::Kind::SameFile;
      return;
    }
  }

  const auto [folder, fileName] = split(target);
  // The copy waits in the target's folder, or while that is not there yet in
  // the nearest folder above it: the folders are made as it is placed.
  QString into = folder;
  if (makeMissing) {
    if (const int err = makeFolders(targetRoot, folder, &st.firstMade)) return failWith(err);
  } else {
    into = existingFolder(targetRoot, folder);
    if (into.isEmpty()) return failWith(ENOENT);
    st.root = targetRoot;
    st.foldersMissing = into != QDir::cleanPath(folder);
  }

  const mode_t mode = (src.st_mode & 0666) | S_IWUSR;
  QByteArray temporary;
  Fd out;
  out.fd = unnamedfiles::create(into, mode);
  if (out.fd < 0 && errno == EOPNOTSUPP) out.fd = createTemporary(into, fileName, mode, &temporary);
  if (out.fd < 0) return failWith(errno);

  auto abandon = [&](int err) {
    ::close(out.release());
    if (!temporary.isEmpty()) ::unlink(temporary.constData());
    return failWith(err);
  };
  watchSource(source);
  if (const int err = copyData(in.fd, out.fd, src.st_size, progress, cancel)) return abandon(err);
  // The data is on disk before the copy has a name: a power cut leaves the
  // old file or the whole new one, never a name without its data.
  if (::fdatasync(out.fd) != 0) return abandon(errno);
  struct stat made {};
  if (::fstat(out.fd, &made) != 0) return abandon(errno);
  if (!(made.st_mode & S_IWUSR) && ::fchmod(out.fd, made.st_mode | S_IWUSR) != 0) return abandon(errno);
  st.size = made.st_size;
  st.outcome.kind = Outcome::Kind::Copied;
  if (temporary.isEmpty()) {
    st.unnamed = out.release();  // closed once it has its name (or is thrown away)
    return;
  }
  if (::close(out.release()) != 0) {  // network file systems report write errors here
    const int err = errno;
    ::unlink(temporary.constData());
    return failWith(err);
  }
  st.temporary = temporary;
}

Staged makeStaged(const QString& source, const QString& target, const QString& targetRoot, bool makeMissing,
                  const Progress& progress, const std::atomic_bool* cancel) {
  Staged st;
  st.source = source;
  st.target = target;
  copyToTemporary(st, targetRoot, makeMissing, progress, cancel);
  return st;
}

}  // namespace

Staged stage(const QString& source, const QString& target, const QString& targetRoot, const std::atomic_bool* cancel) {
  return makeStaged(source, target, targetRoot, false, {}, cancel);
}

Outcome place(Staged& staged) {
  if (staged.outcome.kind != Outcome::Kind::Copied || !staged.waiting()) return staged.outcome;
  int err = staged.foldersMissing ? makeFolders(staged.root, split(staged.target).first, &staged.firstMade) : 0;
  if (err != 0) {
    discard(staged);
  } else if (staged.unnamed >= 0) {
    const int fd = std::exchange(staged.unnamed, -1);
    err = nameUnnamed(fd, staged.target);
    ::close(fd);
  } else {
    const QByteArray temporary = std::exchange(staged.temporary, {});
    if (::rename(temporary.constData(), native(staged.target).constData()) != 0) {
      err = errno;
      ::unlink(temporary.constData());
    }
  }
  // The name is on disk before the run stores what depends on the file.
  if (err == 0) err = syncPlaced(staged.target, staged.firstMade);
  if (err != 0)
    staged.outcome = failed(
        QStringLiteral("Kopiëren van %1 naar %2 mislukt: %3").arg(staged.source, staged.target, systemError(err)), err);
  return staged.outcome;
}

void discard(Staged& staged) {
  if (staged.unnamed >= 0) ::close(std::exchange(staged.unnamed, -1));
  const QByteArray temporary = std::exchange(staged.temporary, {});
  if (!temporary.isEmpty()) ::unlink(temporary.constData());
}

Staged::Staged(Staged&& other) noexcept
    : outcome(std::move(other.outcome)),
      source(std::move(other.source)),
      target(std::move(other.target)),
      size(other.size),
      root(std::move(other.root)),
      foldersMissing(other.foldersMissing),
      firstMade(std::move(other.firstMade)),
      unnamed(std::exchange(other.unnamed, -1)),
      temporary(std::exchange(other.temporary, {})) {}

Staged& Staged::operator=(Staged&& other) noexcept {
  if (this != &other) {
    discard(*this);
    outcome = std::move(other.outcome);
    source = std::move(other.source);
    target = std::move(other.target);
    size = other.size;
    root = std::move(other.root);
    foldersMissing = other.foldersMissing;
    firstMade = std::move(other.firstMade);
    unnamed = std::exchange(other.unnamed, -1);
    temporary = std::exchange(other.temporary, {});
  }
  return *this;
}

Staged::~Staged() { discard(*this); }

void allowUnnamedFiles(bool allowed) { unnamedfiles::allowForTests(allowed); }

int copyContents(int in, int out) { return copyData(in, out, 0, {}, nullptr); }

void setSourceWatcherForTests(std::function<void(const QString& source)> watcher) {
  const std::lock_guard<std::mutex> lock(sourceWatcherMutex);
  sourceWatcher() = std::move(watcher);
}

Outcome copy(const QString& source, const QString& target, const QString& targetRoot, const Progress& progress) {
  Staged st = makeStaged(source, target, targetRoot, true, progress, nullptr);
  return place(st);
}

Outcome copyAside(const QString& source, const QString& target, const QString& targetRoot,
                  const std::function<bool(qint64 copied, qint64 total)>& whileWaiting) {
  std::atomic_bool cancel{false};
  std::atomic<qint64> copied{0}, total{0};
  std::future<Outcome> copying = std::async(std::launch::async, [&] {
    Staged st = makeStaged(
        source, target, targetRoot, true,
        [&](qint64 done, qint64 size) {
          copied = done;
          total = size;
        },
        &cancel);
    return place(st);
  });
  // Until the copy has ended, also after a stop (it ends between chunks).
  while (copying.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready)
    if (whileWaiting && !whileWaiting(copied, total)) cancel = true;
  return copying.get();
}

}  // namespace filecopy
