// The rights a file beside a database gets, given by the user who owns it:
// its owner and the database's owner read and write it, everyone else what
// they may do with the database, reading and writing only. The same with a
// folder as the model (the export log made anew in the export folder):
// whoever may write the folder may write the file; its execute rights give
// nothing.
#include "CoreTestSupport.h"
#include "CaseNames.h"

#include "core/FileRights.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <acl/libacl.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kNobody = 65534;

// The model (a database file): its owner 4242:4242, its mode, and the
// entries of an ACL when it has more than its mode; the file beside it:
// its owner's user and group. The expected ACL is written out by hand, in
// the order the system keeps it, with numbers for users and groups.
struct RightsCase {
  const char* name;
  mode_t modelMode;
  const char* modelAcl;  // empty: none beyond the mode
  unsigned fileUser;
  bool withoutAcls;
  const char* expected;
  bool modelIsFolder = false;
};
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class BesideAModel : public ::testing::TestWithParam<RightsCase> {};

TEST_P(BesideAModel, TheFileGetsTheModelsRightsForItsUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "two users need root";
  const RightsCase c = GetParam();
  QTemporaryDir dir;
  openToOthers(dir.path());
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const QString model = dir.filePath(c.modelIsFolder ? "export" : "quarnel.mdb");
  const QString file = dir.filePath(c.modelIsFolder ? "export/quarnelexport.log" : "quarnel.mdb-wal");
  if (c.modelIsFolder) ASSERT_TRUE(QDir().mkdir(model));
  for (const QString& f : {model, file})
    if (f != model || !c.modelIsFolder) QFile(f).open(QIODevice::WriteOnly);
  ASSERT_EQ(::chown(QFile::encodeName(model).constData(), kStationUser, kStationUser), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(model).constData(), c.modelMode), 0);
  if (*c.modelAcl) {
    acl_t acl = acl_from_text(c.modelAcl);
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl_set_file(QFile::encodeName(model).constData(), ACL_TYPE_ACCESS, acl), 0);
    acl_free(acl);
  }
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), c.fileUser, c.fileUser), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);

  filerights::setAclsForTests(!c.withoutAcls);
  Station owner(c.fileUser, [&](const QString&) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const int err = filerights::giveLike(model, fd);
    ::close(fd);
    return QString::number(err);
  });
  const QString result = owner.run("give");
  filerights::setAclsForTests(true);
  EXPECT_EQ(result, c.withoutAcls && c.fileUser != kStationUser ? QString::number(EOPNOTSUPP) : QStringLiteral("0"));
  EXPECT_EQ(aclOf(file).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BesideAModel,
    ::testing::Values(
        RightsCase{"a_reader_beside_664", 0664, "", kNobody, false,
                   "user::rw-,user:4242:rw-,group::r--,group:4242:rw-,mask::rw-,other::r--"},
        RightsCase{"a_reader_beside_640", 0640, "", kNobody, false,
                   "user::rw-,user:4242:rw-,group::---,group:4242:r--,mask::rw-,other::---"},
        RightsCase{"the_owner_beside_664", 0664, "", kStationUser, false, "user::rw-,group::rw-,other::r--"},
        RightsCase{"the_owner_beside_444_may_still_write", 0444, "", kStationUser, false,
                   "user::rw-,group::r--,other::r--"},
        RightsCase{"the_owner_beside_775_nothing_to_execute", 0775, "", kStationUser, false,
                   "user::rw-,group::rw-,other::r--"},
        RightsCase{"a_reader_beside_an_acl_its_mask_taking_effect", 0660,
                   "user::rw-,user:1000:rw-,user:65534:r--,user:1001:---,group::r--,group:100:rw-,mask::r--,other::---",
                   kNobody, false,
                   "user::rw-,user:1000:r--,user:1001:---,user:4242:rw-,group::---,group:100:r--,group:4242:r--,"
                   "mask::rw-,other::---"},
        RightsCase{"a_reader_without_acls_gets_the_mode_bits_only", 0664, "", kNobody, true,
                   "user::rw-,group::r--,other::r--"},
        RightsCase{"the_owner_without_acls", 0664, "", kStationUser, true, "user::rw-,group::rw-,other::r--"},
        RightsCase{"a_station_in_a_folder_open_to_all", 0777, "", kNobody, false,
                   "user::rw-,user:4242:rw-,group::rw-,group:4242:rw-,mask::rw-,other::rw-", true},
        RightsCase{"a_station_in_a_folder_whose_acl_names_it", 0770,
                   "user::rwx,user:65534:rwx,user:1000:r-x,group::r-x,mask::rwx,other::--x", kNobody, false,
                   "user::rw-,user:1000:r--,user:4242:rw-,group::---,group:4242:r--,mask::rw-,other::---", true},
        RightsCase{"the_owner_in_a_setgid_folder_2775", 02775, "", kStationUser, false,
                   "user::rw-,group::rw-,other::r--", true},
        RightsCase{"a_station_in_a_folder_without_acls", 0777, "", kNobody, true, "user::rw-,group::rw-,other::rw-",
                   true}),
    ReadableName());

// A folder with the sticky bit keeps a user from replacing a file in it
// unless the file or the folder is the user's, or the user is root: the rule
// tells so exactly where the system refuses a rename over the file.
struct StickyCase {
  const char* name;
  mode_t folderMode;
  unsigned folderOwner, fileOwner, user;
  bool kept;
};
void PrintTo(const StickyCase& c, std::ostream* os) { *os << c.name; }

class ReplacingAFile : public ::testing::TestWithParam<StickyCase> {};

TEST_P(ReplacingAFile, IsKeptOutByAStickyFolderWhereTheSystemRefusesTheRename) {
  if (::geteuid() != 0) GTEST_SKIP() << "two users need root";
  const StickyCase c = GetParam();
  QTemporaryDir dir;
  openToOthers(dir.path());
  const QString folder = dir.filePath("export");
  const QString file = folder + "/quarnelexport.log";
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
  ASSERT_TRUE(giveTo(file, c.fileOwner, 0666));
  ASSERT_TRUE(giveTo(folder, c.folderOwner, c.folderMode));
  const auto tried = [folder, file]() -> QString {
    const std::optional<filerights::StickyFolder> kept = filerights::keptByStickyFolder(file);
    const QString told =
        kept ? QStringList{kept->folder, kept->folderOwner, kept->fileOwner, kept->user}.join(" | ") : "not kept";
    const QByteArray beside = QFile::encodeName(folder + "/new.log");
    const int fd = ::open(beside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return told + " / not made";
    ::close(fd);
    const int renamed = ::rename(beside.constData(), QFile::encodeName(file).constData()) == 0 ? 0 : errno;
    return told + " / " + QString::number(renamed);
  };
  const QString said = c.user == 0 ? tried() : Station(c.user, [&](const QString&) { return tried(); }).run("try");
  const QString expected = c.kept ? QStringList{folder, userNameOf(c.folderOwner), userNameOf(c.fileOwner),
                                                userNameOf(c.user)}.join(" | ") + " / " + QString::number(EPERM)
                                  : QStringLiteral("not kept / 0");
  EXPECT_EQ(said.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Owners, ReplacingAFile,
    ::testing::Values(StickyCase{"another users file in a sticky folder", 01777, 0, kStationUser, kNobody, true},
                      StickyCase{"the users own file", 01777, 0, kNobody, kNobody, false},
                      StickyCase{"a sticky folder of the users own", 01777, kNobody, kStationUser, kNobody, false},
                      StickyCase{"root", 01777, kNobody, kStationUser, 0, false},
                      StickyCase{"a folder without the sticky bit", 0777, 0, kStationUser, kNobody, false}),
    ReadableName());

TEST(OwnerAndRights, AreSaidAsLsShowsThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  QTemporaryDir dir;
  const QString file = dir.filePath("quarnel.mdb-shm");
  QFile(file).open(QIODevice::WriteOnly);
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kNobody, kNobody), 0);
  EXPECT_EQ(filerights::ownerAndRights(file), "eigenaar " + userNameOf(kNobody) + ", rechten rw-rw-r--");
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kStationUser, kStationUser), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
  EXPECT_EQ(filerights::ownerAndRights(file), "eigenaar " + userNameOf(kStationUser) + ", rechten rw-r-----");
  // A user without a name, by number.
  unsigned nameless = 54321;
  while (::getpwuid(nameless)) ++nameless;
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nameless, nameless), 0);
  EXPECT_EQ(filerights::ownerAndRights(file), QStringLiteral("eigenaar %1, rechten rw-r-----").arg(nameless));
  EXPECT_EQ(filerights::ownerAndRights(dir.filePath("none")), "");
}

}  // namespace
