/*
 * Support for the fuzz targets: one per-process scratch folder, which is created lazily and
 * preferably under /dev/shm. Raw POSIX writes put input bytes into it. require() prints to stderr
 * and aborts, so a broken property counts as a crash.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

const QString& scratchFolder() {
  // Created on first call and deleted through atexit, so a normal exit removes the folder. After
  // an abort it stays.
  static QTemporaryDir* dir = [] {
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    auto* d = new QTemporaryDir(base + QStringLiteral("/quarnel-fuzz-XXXXXX"));
    require(d->isValid(), "scratch folder");
    std::atexit([] { delete dir; });
    return d;
  }();
  static const QString path = dir->path();
  return path;
}

QString writeScratch(const QString& name, const uint8_t* data, size_t size) {
  const QString path = scratchFolder() + QLatin1Char('/') + name;
  const QByteArray native = QFile::encodeName(path);
  // O_TRUNC replaces an earlier file of the same name.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  require(fd >= 0, "scratch file opens");
  size_t done = 0;
  // Loops over short writes; a write returning 0 or −1, an EINTR included, aborts.
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    require(n > 0, "scratch file written");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  // abort() rather than exit(), so that the fuzzer reports the input as a crash.
  std::abort();
}

void require(bool holds, const char* what, const QString& detail) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s: %s\n", what, detail.toUtf8().constData());
  std::abort();
}

}  // namespace fuzz
