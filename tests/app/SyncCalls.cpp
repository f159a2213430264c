/*
 * Stands in for fsync in this test executable. Each call records the descriptor's path from
 * /proc/self/fd, whether it is a folder, and whether it was opened for writing. It then forwards
 * to the next fsync that dlsym(RTLD_NEXT) finds. A path set by failFor instead fails with its
 * errno and never reaches the real fsync. The three state variables are shared under one mutex.
 */
#include "SyncCalls.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace synccalls {
namespace {

std::mutex guard;
std::vector<Call> recorded;
QString failing;
int failure = 0;

// readlink does not null-terminate, so only its n bytes are used; a failed lookup yields an empty
// path.
QString pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? QFile::decodeName(QByteArray(target, static_cast<int>(n))) : QString();
}

}  // namespace

void reset() {
  std::lock_guard<std::mutex> lock(guard);
  recorded.clear();
  failing.clear();
  failure = 0;
}

std::vector<Call> calls() {
  std::lock_guard<std::mutex> lock(guard);
  return recorded;
}

void failFor(const QString& path, int err) {
  std::lock_guard<std::mutex> lock(guard);
  // Made absolute so it can match the absolute target that readlink gives.
  failing = QFileInfo(path).absoluteFilePath();
  failure = err;
}

}  // namespace synccalls

extern "C" int fsync(int fd) {
  using Real = int (*)(int);
  // Looked up once, on the first call.
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
  {
    using namespace synccalls;
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    const QString path = pathOf(fd);
    std::lock_guard<std::mutex> lock(guard);
    recorded.push_back({path, folder, mode == O_WRONLY || mode == O_RDWR});
    // A failure of 0 means no path fails.
    if (failure != 0 && path == failing) {
      errno = failure;
      return -1;
    }
  }
  return real(fd);
}
