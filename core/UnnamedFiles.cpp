#include "core/UnnamedFiles.h"

#include "core/FileUtility.h"
#include "core/NativeName.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace unnamedfiles {
namespace {

std::atomic_bool allowed{true};

// Whether an open file can be given a name later: through its entry in
// /proc (linking by descriptor alone needs a privilege).
bool canNameOpenFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

}  // namespace

int create(const QString& folder, mode_t mode) {
  if (!allowed || !canNameOpenFiles()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = ::open(fileutil::nativeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  // Older kernels take the flag for a plain folder open (EISDIR).
  if (fd < 0 && (errno == EISDIR || errno == EINVAL || errno == ENOSYS)) errno = EOPNOTSUPP;
  return fd;
}

int createFor(const QString& name, mode_t mode, bool* unnamed) {
  int fd = create(fileutil::folderOf(name), mode);
  *unnamed = fd >= 0;
  if (fd >= 0 || errno != EOPNOTSUPP) return fd;
  do fd = ::open(fileutil::nativeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int link(int fd, const QString& to) {
  const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
  if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, fileutil::nativeName(to).constData(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  return errno;
}

void allowForTests(bool allowed_) { allowed = allowed_; }

}  // namespace unnamedfiles
