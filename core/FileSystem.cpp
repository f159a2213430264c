/*
 * Tells whether a path lies on a network or cluster file system: networkTypeName looks the statfs
 * type up in a fixed table, and networkFileSystemOf asks statfs for the path unless a probe set by
 * tests answers instead.
 */
#include "core/FileSystem.h"

#include <QFile>
#include <cstdint>
#include <sys/vfs.h>

namespace filesystem {
namespace {

// Empty until a test sets a probe.
std::function<QString(const QString&)>& probeOverride() {
  static std::function<QString(const QString&)> p;
  return p;
}

struct NetworkType {
  std::uint32_t magic;
  const char* name;
};

// The statfs magic numbers of the network and cluster file systems Linux
// mounts (linux/magic.h and the file systems' own headers).
constexpr NetworkType kNetworkTypes[] = {
    {0x00006969, "nfs"},    {0x0000517B, "smb"},    {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"},
    {0x0000564C, "ncp"},    {0x73757245, "coda"},   {0x5346414F, "afs"},  {0x6B414653, "afs"},
    {0x01021997, "9p"},     {0x00C36400, "ceph"},   {0x01161970, "gfs2"}, {0x7461636F, "ocfs2"},
    {0x0BD00BD0, "lustre"}, {0x47504653, "gpfs"},
};

}  // namespace

QString networkTypeName(unsigned long statfsType) {
  // The table holds 32-bit values, so the type is compared on its low 32 bits only.
  const auto magic = static_cast<std::uint32_t>(statfsType);
  for (const NetworkType& t : kNetworkTypes) {
    if (t.magic == magic) return QString::fromLatin1(t.name);
  }
  return {};
}

QString networkFileSystemOf(const QString& path) {
  if (probeOverride()) return probeOverride()(path);
  struct statfs info {};
  // A path that cannot be examined reads as local, with an empty name.
  if (::statfs(QFile::encodeName(path).constData(), &info) != 0) return {};
  return networkTypeName(static_cast<unsigned long>(info.f_type));
}

void setNetworkProbeForTests(std::function<QString(const QString&)> probe) { probeOverride() = std::move(probe); }

}  // namespace filesystem
