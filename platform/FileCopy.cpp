/*
 * Copies a file into a target folder tree so that the target name only ever shows a complete copy:
 * the data goes to a new hidden temporary file beside the target, which is then renamed over it.
 * copyToTemporary does everything but the rename and returns a Staged; place renames it, discard
 * deletes it, and stage followed by one of the two lets a caller decide in between. copy does both
 * steps at once, and copyAside runs them on another thread while the calling thread polls a
 * callback that can stop it.
 */
#include "platform/FileCopy.h"

#include "platform/FileUtility.h"
#include "platform/NativeName.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace filecopy {
namespace {

// The most one kernel copy call or one round of plain reads moves before progress is reported and
// cancel is looked at.
constexpr qint64 kChunk = 4 * 1024 * 1024;

QByteArray native(const QString& p) { return fileutil::nativeName(p); }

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
  // Hands the descriptor over, so the destructor then closes nothing.
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Makes the folders between root and folder that are missing, one at a time.
int makeFolders(const QString& root, const QString& folder) {
  const QString r = QDir::cleanPath(root);
  // rest is folder relative to root; a root of "/" drops only the slash. For root /data and folder
  // /data/a/b, rest is "a/b", and /data/a and then /data/a/b are made.
  const QString rest = QDir::cleanPath(folder).mid(r == QLatin1String("/") ? 1 : r.size() + 1);
  QString at = r;
  for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    at = at == QLatin1String("/") ? at + name : at + QLatin1Char('/') + name;
    if (::mkdir(native(at).constData(), 0777) == 0) continue;
    // A name that exists already is accepted only when stat, which follows links, finds a
    // directory there; otherwise the result is ENOTDIR or the errno.
    if (errno != EEXIST) return errno;
    struct stat st {};
    if (::stat(native(at).constData(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  return 0;
}

// A new file in folder that did not exist before: created exclusively, so an
// existing name or link is never opened.
int createTemporary(const QString& folder, const QString& fileName, mode_t mode, QByteArray* path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A dot, at most the first 32 characters of the file name and eight hex digits, as in
    // ".song.mp3.1a2b3c4d.part".
    const QString name = QStringLiteral(".%1.%2.part")
                             .arg(fileName.left(32))
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    *path = native(folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name);
    const int fd = ::open(path->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a name clash tries again with another random part; any other failure returns -1 at once
    // with its errno. After 100 clashes errno is EEXIST. path holds the last name tried either
    // way.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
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
      // Falls back to read and write only when the very first call says this pair of files cannot
      // be copied that way; once data has moved, an error is returned instead.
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
      // Sized to the file but kept between 64 KiB and 1 MiB: a 200 KiB file gets a 200 KiB buffer,
      // an empty one 64 KiB.
      if (buffer.isEmpty()) buffer.resize(static_cast<int>(qBound(qint64(64 * 1024), total, qint64(1024 * 1024))));
      qint64 chunkDone = 0;
      while (chunkDone < kChunk) {
        const ssize_t r = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (r < 0) {
          if (errno == EINTR) continue;
          return errno;
        }
        if (r == 0) break;
        // write may take only part of the buffer, so this goes on until all r bytes are out.
        for (ssize_t w = 0; w < r;) {
          const ssize_t k = ::write(out, buffer.constData() + w, static_cast<size_t>(r - w));
          if (k < 0) {
            if (errno == EINTR) continue;
            return errno;
          }
          w += k;
        }
        chunkDone += r;
        // Ends the round once the expected size is reached; the next round's read then meets the
        // end of the file.
        if (total > 0 && done + chunkDone >= total) break;
      }
      n = static_cast<ssize_t>(chunkDone);
    }
    // A round that moved nothing means end of file: the copy is complete.
    if (n == 0) return 0;
    done += n;
    if (progress) progress(done, total);
    if (cancel && cancel->load()) return ECANCELED;
  }
}

}  // namespace

namespace {

// Everything of a copy but the rename: checked, folders made when asked, the
// data under a new temporary name.
Staged copyToTemporary(const QString& source, const QString& target, const QString& targetRoot, bool makeMissing,
                       const Progress& progress, const std::atomic_bool* cancel) {
  const QString what = QStringLiteral("Kopiëren van %1 naar %2 mislukt: %3");
  Staged st;
  st.source = source;
  st.target = target;
  // Each failure sets the outcome to the message with its reason and errno and returns the Staged
  // with no temporary.
  auto fail = [&](const QString& reason, int err = 0) {
    st.outcome = failed(what.arg(source, target, reason), err);
    return st;
  };
  auto failWith = [&](int err) { return fail(systemError(err), err); };
  if (source.isEmpty() || target.isEmpty() || !fileutil::isWithin(QDir::cleanPath(targetRoot), QDir::cleanPath(target)) ||
      QDir::cleanPath(targetRoot) == QDir::cleanPath(target))
    return fail(QStringLiteral("doel buiten de doelmap"));

  Fd in;
  in.fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (in.fd < 0) return failWith(errno);
  struct stat src {};
  // fstat on the open descriptor, so the checks apply to the very file that is read.
  if (::fstat(in.fd, &src) != 0) return failWith(errno);
  if (!S_ISREG(src.st_mode)) return fail(QStringLiteral("geen gewoon bestand"));
  ::fcntl(in.fd, F_SETFL, 0);  // blocking reads again (the only status flag set at open)

  struct stat dst {};
  // stat follows links: a target that is the source itself, or a link to it, counts as the same
  // file and nothing is copied.
  if (::stat(native(target).constData(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
    st.outcome.kind = Outcome::Kind::SameFile;
    return st;
  }

  const QString cleanTarget = QDir::cleanPath(target);
  // The folder is the cleaned target up to its last slash; "/x" gives an empty one, which becomes
  // "/".
  QString folder = cleanTarget.section(QLatin1Char('/'), 0, -2);
  if (folder.isEmpty()) folder = QStringLiteral("/");
  const QString fileName = cleanTarget.section(QLatin1Char('/'), -1);
  if (makeMissing) {
    if (const int err = makeFolders(targetRoot, folder)) return failWith(err);
  }

  QByteArray temporary;
  Fd out;
  // The temporary takes the source's read and write bits, without execute or special bits, plus
  // owner write; umask may narrow them at open.
  out.fd = createTemporary(folder, fileName, (src.st_mode & 0666) | S_IWUSR, &temporary);
  if (out.fd < 0) return failWith(errno);

  auto abandon = [&](int err) {
    ::close(out.release());
    ::unlink(temporary.constData());
    return failWith(err);
  };
  if (const int err = copyData(in.fd, out.fd, src.st_size, progress, cancel)) return abandon(err);
  struct stat made {};
  if (::fstat(out.fd, &made) != 0) return abandon(errno);
  // Owner write is added again when umask took it away.
  if (!(made.st_mode & S_IWUSR) && ::fchmod(out.fd, made.st_mode | S_IWUSR) != 0) return abandon(errno);
  if (::close(out.release()) != 0) {  // network file systems report write errors here
    const int err = errno;
    ::unlink(temporary.constData());
    return failWith(err);
  }
  // The temporary is kept for place or discard; the target itself is not touched yet.
  st.temporary = temporary;
  st.outcome.kind = Outcome::Kind::Copied;
  return st;
}

}  // namespace

// No folders are made and no progress is reported; the caller follows with place or discard.
Staged stage(const QString& source, const QString& target, const QString& targetRoot, const std::atomic_bool* cancel) {
  return copyToTemporary(source, target, targetRoot, false, {}, cancel);
}

Outcome place(Staged& staged) {
  if (staged.outcome.kind != Outcome::Kind::Copied || staged.temporary.isEmpty()) return staged.outcome;
  // Emptied before the rename, so a second place, or a discard afterwards, does nothing.
  const QByteArray temporary = std::exchange(staged.temporary, {});
  if (::rename(temporary.constData(), native(staged.target).constData()) != 0) {
    const int err = errno;
    ::unlink(temporary.constData());
    staged.outcome = failed(
        QStringLiteral("Kopiëren van %1 naar %2 mislukt: %3").arg(staged.source, staged.target, systemError(err)), err);
  }
  return staged.outcome;
}

void discard(Staged& staged) {
  const QByteArray temporary = std::exchange(staged.temporary, {});
  if (!temporary.isEmpty()) ::unlink(temporary.constData());
}

Outcome copy(const QString& source, const QString& target, const QString& targetRoot, const Progress& progress) {
  // Missing folders between targetRoot and the target are made; there is no cancel.
  Staged st = copyToTemporary(source, target, targetRoot, true, progress, nullptr);
  return place(st);
}

Outcome copyAside(const QString& source, const QString& target, const QString& targetRoot,
                  const std::function<bool(qint64 copied, qint64 total)>& whileWaiting) {
  std::atomic_bool cancel{false};
  std::atomic<qint64> copied{0}, total{0};
  // The copy stores its progress in atomics, which this thread hands to whileWaiting; the lambdas
  // hold references to these locals, which the wait below keeps alive until the thread ends.
  std::future<Outcome> copying = std::async(std::launch::async, [&] {
    Staged st = copyToTemporary(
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
  // A copy stopped while its data was still moving comes back as a failure with ECANCELED, its
  // temporary removed.
  return copying.get();
}

}  // namespace filecopy
