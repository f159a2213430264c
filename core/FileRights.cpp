/*
 * Makes a file's rights match a model file's, and describes owners and rights for messages.
 * grantsOf reads the model's mode bits and access ACL into Grants, wantedFor turns them into what
 * a file with its own owner and group should get, aclOf builds that as an ACL, and giveLike writes
 * it only when the file's current ACL differs. Where ACLs are off (aclsAvailable) or the file
 * system refuses them, giveModeLike sets the nearest mode bits instead. The rest reads owner
 * names, formats mode bits and checks whether a sticky folder keeps this user from replacing a
 * file.
 */
#include "core/FileRights.h"

#include "core/FileUtility.h"
#include "core/NativeName.h"

#include <acl/libacl.h>
#include <atomic>
#include <cerrno>
#include <map>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace filerights {
namespace {

// Only setAclsForTests clears it; while false, grantsOf reads no ACL and giveLike goes straight to
// the mode bits.
std::atomic_bool aclsAvailable{true};

// The values of the read and write bits in a mode triple, so rights taken from the mode bits and
// from an ACL combine alike; execute is never carried over.
constexpr int kRead = 4;
constexpr int kWrite = 2;

// An ACL that frees itself.
class Acl {
 public:
  explicit Acl(acl_t acl = nullptr) : acl_(acl) {}
  ~Acl() {
    if (acl_) acl_free(acl_);
  }
  Acl(const Acl&) = delete;
  Acl& operator=(const Acl&) = delete;
  acl_t get() const { return acl_; }
  acl_t* place() { return &acl_; }

 private:
  acl_t acl_;
};

// The descriptor's file by a path: an O_PATH descriptor takes no other call,
// and this one leaves the file's locks alone.
QByteArray pathOf(int fd) { return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd); }

// A permset that cannot be read counts as no rights.
int readWriteOf(acl_entry_t e) {
  acl_permset_t set = nullptr;
  if (acl_get_permset(e, &set) != 0) return 0;
  return (acl_get_perm(set, ACL_READ) == 1 ? kRead : 0) | (acl_get_perm(set, ACL_WRITE) == 1 ? kWrite : 0);
}

// acl_get_qualifier hands back an allocated copy: its id is taken and the copy freed; an entry
// without one gives -1.
template <typename Id>
Id qualifierOf(acl_entry_t e) {
  void* q = acl_get_qualifier(e);
  const Id id = q ? *static_cast<Id*>(q) : Id(-1);
  if (q) acl_free(q);
  return id;
}

// What the model lets each kind of user do, as far as it takes effect (the
// mask limits the named entries and the group). An entry without rights is
// kept: it refuses its user or group what everyone else may.
struct Grants {
  uid_t owner = 0;
  gid_t group = 0;
  // The model group's rights; group above is its gid.
  int group_ = 0;
  int other = 0;
  std::map<uid_t, int> users;
  std::map<gid_t, int> groups;
};

bool grantsOf(const QString& model, Grants& g) {
  struct stat st {};
  const QByteArray native = fileutil::nativeName(model);
  if (::stat(native.constData(), &st) != 0) return false;
  g.owner = st.st_uid;
  g.group = st.st_gid;
  // Group read and write bits: mode 0664 shifted by 3 gives 066, and & 06 leaves 6 (read and
  // write); for other, 0664 & 06 is 4 (read).
  g.group_ = static_cast<int>((st.st_mode >> 3) & 06);
  g.other = static_cast<int>(st.st_mode & 06);
  Acl acl(aclsAvailable ? acl_get_file(native.constData(), ACL_TYPE_ACCESS) : nullptr);
  if (!acl.get()) return true;  // no ACLs here: the mode bits say it all
  // The mask is found in a pass of its own, as it may come after the entries it limits; with no
  // mask entry nothing is limited.
  int mask = kRead | kWrite;
  acl_entry_t e = nullptr;
  for (int at = ACL_FIRST_ENTRY; acl_get_entry(acl.get(), at, &e) == 1; at = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(e, &tag) == 0 && tag == ACL_MASK) mask = readWriteOf(e);
  }
  for (int at = ACL_FIRST_ENTRY; acl_get_entry(acl.get(), at, &e) == 1; at = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_get_tag_type(e, &tag);
    if (tag == ACL_GROUP_OBJ) g.group_ = readWriteOf(e) & mask;
    // The mask does not limit the other entry.
    if (tag == ACL_OTHER) g.other = readWriteOf(e);
    if (tag == ACL_USER) g.users[qualifierOf<uid_t>(e)] = readWriteOf(e) & mask;
    if (tag == ACL_GROUP) g.groups[qualifierOf<gid_t>(e)] = readWriteOf(e) & mask;
  }
  return true;
}

// The rights a file owned by user:group gets beside the model.
struct Wanted {
  int group = 0;
  int other = 0;
  std::map<uid_t, int> users;
  std::map<gid_t, int> groups;
  bool plain() const { return users.empty() && groups.empty(); }
  // The owner always reads and writes; group 6 and other 4 give 0664.
  mode_t mode() const { return static_cast<mode_t>(0600 | (group << 3) | other); }
};

// Example: a model owned by alice:radio with mode 0660, and a file made by bob:bob, gives group
// and other 0, alice read and write as a named user, and radio read and write as a named group.
Wanted wantedFor(const Grants& g, uid_t user, gid_t group) {
  Wanted w;
  w.other = g.other;
  // A file in another group gives that group only what everyone gets; the model's group is then
  // named below.
  w.group = group == g.group ? g.group_ : g.other;
  if (user != g.owner) w.users[g.owner] = kRead | kWrite;
  for (const auto& [uid, rights] : g.users)
    if (uid != user && uid != g.owner) w.users[uid] = rights;
  if (group != g.group) w.groups[g.group] = g.group_;
  // A named group that is the file's own group adds to the group's rights instead of getting an
  // entry of its own.
  for (const auto& [gid, rights] : g.groups) {
    if (gid == group)
      w.group |= rights;
    else
      w.groups[gid] |= rights;
  }
  return w;
}

bool addEntry(acl_t* acl, acl_tag_t tag, const void* qualifier, int rights) {
  acl_entry_t e = nullptr;
  acl_permset_t set = nullptr;
  if (acl_create_entry(acl, &e) != 0 || acl_set_tag_type(e, tag) != 0) return false;
  if (qualifier && acl_set_qualifier(e, qualifier) != 0) return false;
  if (acl_get_permset(e, &set) != 0 || acl_clear_perms(set) != 0) return false;
  if ((rights & kRead) && acl_add_perm(set, ACL_READ) != 0) return false;
  if ((rights & kWrite) && acl_add_perm(set, ACL_WRITE) != 0) return false;
  return acl_set_permset(e, set) == 0;
}

acl_t aclOf(const Wanted& w) {
  // Room for the three base entries, a mask and every named entry.
  acl_t acl = acl_init(static_cast<int>(4 + w.users.size() + w.groups.size()));
  bool made = acl && addEntry(&acl, ACL_USER_OBJ, nullptr, kRead | kWrite) &&
              addEntry(&acl, ACL_GROUP_OBJ, nullptr, w.group) && addEntry(&acl, ACL_OTHER, nullptr, w.other);
  for (const auto& [uid, rights] : w.users) made = made && addEntry(&acl, ACL_USER, &uid, rights);
  for (const auto& [gid, rights] : w.groups) made = made && addEntry(&acl, ACL_GROUP, &gid, rights);
  // Named entries need a mask; acl_calc_mask sets it to the union of the group class, so no named
  // right is cut. A plain ACL holds only the three base entries.
  if (made && !w.plain()) made = acl_calc_mask(&acl) == 0;
  // On any failure nothing is returned, and errno is left as the failing call set it, for
  // giveLike.
  if (!made && acl) {
    acl_free(acl);
    return nullptr;
  }
  return acl;
}

bool noAcls(int err) { return err == EOPNOTSUPP || err == ENOTSUP; }

// Without ACLs: the mode bits, after the file has gone to the model's group
// where its owner belongs to that group (the group's bits then are the
// model's group's).
int giveModeLike(const Grants& g, const QByteArray& file, const struct stat& st) {
  // chown with uid -1 changes only the group; it works only where the owner may take that group,
  // and a refusal leaves the file in its own group. The new stat lets wantedFor see the group the
  // file actually has.
  struct stat now = st;
  if (st.st_gid != g.group && ::chown(file.constData(), static_cast<uid_t>(-1), g.group) == 0) ::stat(file.constData(), &now);
  const Wanted w = wantedFor(g, now.st_uid, now.st_gid);
  // The mask 07777 takes in the setuid, setgid and sticky bits, so a file carrying any of them
  // differs from w.mode() and has them cleared.
  if ((now.st_mode & 07777) != w.mode() && ::chmod(file.constData(), w.mode()) != 0) return errno;
  // Named users or groups cannot be said in mode bits: the bits are set, yet EOPNOTSUPP reports
  // the shortfall.
  return w.plain() ? 0 : EOPNOTSUPP;
}

}  // namespace

int giveLike(const QString& model, int fd) {
  // Every later call works on the file through this path.
  const QByteArray file = pathOf(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  Grants g;
  if (!grantsOf(model, g)) return errno;
  if (!aclsAvailable) return giveModeLike(g, file, st);
  const Wanted w = wantedFor(g, st.st_uid, st.st_gid);
  Acl wanted(aclOf(w));
  // A failure that left errno at 0 still reports an error.
  if (!wanted.get()) return errno ? errno : EINVAL;
  Acl now(acl_get_file(file.constData(), ACL_TYPE_ACCESS));
  // A file with setuid, setgid or sticky bits set is written anew even when its ACL already
  // matches.
  if (now.get() && (st.st_mode & 07000) == 0 && acl_cmp(now.get(), wanted.get()) == 0) return 0;
  if (acl_set_file(file.constData(), ACL_TYPE_ACCESS, wanted.get()) == 0) return 0;
  const int err = errno;
  // Only a file system without ACLs falls back to mode bits; any other error is returned as it is.
  return noAcls(err) ? giveModeLike(g, file, st) : err;
}

void setAclsForTests(bool available) { aclsAvailable = available; }

QString userName(uid_t uid) {
  // A buffer too small for the entry makes getpwuid_r fail, and the number is shown.
  std::vector<char> buffer(16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(uid);
}

QString ownerOf(const QString& file) {
  struct stat st {};
  // lstat: for a link, the link's own owner.
  return ::lstat(fileutil::nativeName(file).constData(), &st) == 0 ? userName(st.st_uid) : QString();
}

QString ownerAndRights(const QString& file) {
  struct stat st {};
  if (::lstat(fileutil::nativeName(file).constData(), &st) != 0) return {};
  const QString owner = userName(st.st_uid);
  QString rights;
  // Shifts 6, 3 and 0 give owner, group and other: mode 0664 reads "rw-rw-r--".
  for (int shift = 6; shift >= 0; shift -= 3) {
    rights += (st.st_mode >> shift) & 4 ? QLatin1Char('r') : QLatin1Char('-');
    rights += (st.st_mode >> shift) & 2 ? QLatin1Char('w') : QLatin1Char('-');
    rights += (st.st_mode >> shift) & 1 ? QLatin1Char('x') : QLatin1Char('-');
  }
  return QStringLiteral("eigenaar %1, rechten %2").arg(owner, rights);
}

QString StickyFolder::said() const {
  if (folderOwnedByRoot)
    return QStringLiteral("de map %1 heeft het sticky bit, waardoor alleen de eigenaar van een bestand of root het daar "
                          "kan vervangen")
        .arg(folder);
  return QStringLiteral("de map %1 heeft het sticky bit, waardoor alleen de eigenaar van een bestand, de eigenaar van "
                        "de map (%2) of root het daar kan vervangen")
      .arg(folder, folderOwner);
}

std::optional<StickyFolder> keptByStickyFolder(const QString& file) {
  // A bare file name lies in the current folder.
  const QString folder = file.contains(QLatin1Char('/')) ? fileutil::folderOf(file) : QStringLiteral(".");
  const uid_t me = ::geteuid();
  struct stat dir {}, st {};
  // Nothing to report when this user is the superuser, the folder cannot be examined or lacks the
  // sticky bit, the folder or the file is this user's own, or the file is not there.
  if (me == 0 || ::stat(fileutil::nativeName(folder).constData(), &dir) != 0 || !(dir.st_mode & S_ISVTX) ||
      dir.st_uid == me || ::lstat(fileutil::nativeName(file).constData(), &st) != 0 || st.st_uid == me)
    return std::nullopt;
  return StickyFolder{folder, userName(dir.st_uid), userName(st.st_uid), userName(me), dir.st_uid == 0};
}

}  // namespace filerights
