/*
 * Descriptor helpers for the export log: a write that keeps going until every byte is taken,
 * positional reads that stop where the file ends without moving the descriptor's place, and a
 * backward search for the last line break.
 */
#include "data/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace logfile {

bool writeAll(int fd, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing would loop forever, so it fails with EIO for the caller's
      // message.
      if (n == 0) errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}

qint64 readInto(int fd, qint64 at, char* to, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, to + done, static_cast<size_t>(size - done), at + done);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the file's end and an error stops too; the bytes gathered so far are the answer.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

QByteArray readAt(int fd, qint64 at, qint64 size) {
  QByteArray out(size, Qt::Uninitialized);
  out.truncate(readInto(fd, at, out.data(), size));
  return out;
}

qint64 wholeLinesEnd(int fd, qint64 size) {
  // Back from the end, a block at a time, to the last line break.
  constexpr qint64 kBlock = 4096;
  char block[kBlock];
  qint64 end = size;
  while (end > 0) {
    const qint64 from = std::max<qint64>(0, end - kBlock);
    const ssize_t n = ::pread(fd, block, static_cast<size_t>(end - from), from);
    if (n < 0 && errno == EINTR) continue;
    // A short block would hide bytes from memrchr, so it fails as EIO.
    if (n != end - from) {
      if (n >= 0) errno = EIO;
      return -1;
    }
    if (const char* hit = static_cast<const char*>(::memrchr(block, '\n', static_cast<size_t>(n))))
      return from + (hit - block) + 1;
    end = from;
  }
  return 0;
}

}  // namespace logfile
