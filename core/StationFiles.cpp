/*
 * Builds hidden per-process file names beside a shared file, and deletes the ones its own station
 * left behind. Each name carries a hash of the station (machine id plus host name), a hash of the
 * boot id, the process id and a random number. removeLeftovers parses the boot and pid parts back
 * out to decide which files may go. Both tags are computed once per process and cached, so the
 * names it writes and the names it matches agree for the whole run.
 */
#include "core/StationFiles.h"

#include "core/FileUtility.h"
#include "core/NativeName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace stationfiles {
namespace {

// SHA-1 cut to `digits` hex digits; toHex writes lowercase, which is what the [0-9a-f] groups in
// removeLeftovers expect.
QString hexOf(const QByteArray& bytes, int digits) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(digits));
}

// A process of this boot that still runs (one of another user included).
bool running(qint64 pid) {
  // A pid of zero or below counts as not running; this process's own pid counts as running without
  // sending any signal.
  if (pid <= 0 || pid == ::getpid()) return pid > 0;
  // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
  // user, so it still counts as running.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

QString stationTag() {
  // The machine's own id where it has one; its name as well, so that two
  // stations cloned from one image are still told apart.
  static const QString tag =
      hexOf(QSysInfo::machineUniqueId() + '\n' + QSysInfo::machineHostName().toUtf8(), 12);
  return tag;
}

QString bootTag() {
  static const QString tag = hexOf(QSysInfo::bootUniqueId(), 8);
  return tag;
}

QString nameBeside(const QString& folder, const QString& fileName) {
  // The random part is padded to eight hex digits (0x1a2b gives "00001a2b"), matching the fixed
  // eight-digit group of the leftover pattern.
  return fileutil::join(folder, QStringLiteral(".%1.%2-%3-%4.%5")
                                    .arg(fileName, stationTag(), bootTag())
                                    .arg(::getpid())
                                    .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
}

int removeLeftovers(const QString& folder, const QString& fileName) {
  const QRegularExpression own(QStringLiteral("^\\.%1\\.%2-([0-9a-f]{8})-([0-9]+)\\.[0-9a-f]{8}$")
                                   .arg(QRegularExpression::escape(fileName), stationTag()));
  int removed = 0;
  const QStringList names = QDir(folder).entryList({QStringLiteral(".") + fileName + QStringLiteral(".*")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    const QRegularExpressionMatch m = own.match(name);
    if (!m.hasMatch()) continue;
    // A file of this boot is kept while its pid runs. A different boot tag removes the file even
    // if its pid is running now, since that pid may belong to a new process.
    if (m.captured(1) == bootTag() && running(m.captured(2).toLongLong())) continue;
    const QByteArray path = fileutil::nativeName(fileutil::join(folder, name));
    struct stat st {};
    // lstat keeps a symbolic link or folder with a matching name from being unlinked; a failed
    // unlink is simply not counted.
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.constData()) == 0) ++removed;
  }
  return removed;
}

}  // namespace stationfiles
