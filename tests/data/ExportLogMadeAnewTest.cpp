// The log a delivery makes anew after the playout side took the old one
// away. Between stations of two users who both may write the export folder
// (umask 022): whichever station makes it, the other appends to it at once,
// and nothing is held back. On a local disk the log is made without a name
// and named once it has its rights; on a share, where there are no such
// files, it is made under its name and given its rights at once. And a log
// another station made in the very instant is the one appended to.
#include "CaseNames.h"
#include "CoreTestSupport.h"

#include "core/Settings.h"
#include "core/UnnamedFiles.h"
#include "data/ExportLog.h"

#include <QDir>
#include <QFile>
#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kNobody = 65534;

// How the export folder lets both users write it: open to everyone, or
// root's own (0770) with an ACL that names them.
struct Case {
  bool share;
  const char* folderAcl;  // empty: mode 0777 and no ACL
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << (*c.folderAcl ? "folder whose ACL names both users" : "folder open to everyone")
      << (c.share ? ", network share" : ", local disk");
}

// A station that stores a track with a line of its own and delivers it at
// once ("deliver CODE"): "delivered", or what it holds back.
std::function<QString(const QString&)> station(const QString& tracksPath, const QString& exportFolder) {
  return [tracksPath, exportFolder](const QString& command) {
    return storeAndDeliver(tracksPath, exportFolder, command.section(QLatin1Char(' '), 1));
  };
}

// The line of a station's track, written out by hand.
QByteArray lineOf(const char* code) { return QStringLiteral("%1;Station;%1;/m;s.mp3\r\n").arg(code).toUtf8(); }

class ExportLogBetweenUsers : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    umask_ = ::umask(022);
    if (GetParam().share) {
      network_ = std::make_unique<NetworkFolderMode>();
      unnamedfiles::allowForTests(false);  // a share has no files without a name
    }
  }
  void TearDown() override {
    unnamedfiles::allowForTests(true);
    network_.reset();
    ::umask(umask_);
  }

  mode_t umask_ = 0;
  std::unique_ptr<NetworkFolderMode> network_;
};

TEST_P(ExportLogBetweenUsers, EachStationAppendsAtOnceToTheLogTheOtherMadeAnew) {
  const Case c = GetParam();
  TempInstall inst;
  const QString tracks = inst.dbFolder() + "/quarnel.mdb";
  const QString folder = inst.exportFolder();
  const QString log = exportlog::logPath(folder);
  openToOthers(inst.dbFolder());
  ASSERT_EQ(::chmod(QFile::encodeName(inst.dbFolder()).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(tracks).constData(), 0666), 0);  // both stations may write the tracks
  if (*c.folderAcl) {
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0770), 0);
    acl_t acl = acl_from_text(c.folderAcl);
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl_set_file(QFile::encodeName(folder).constData(), ACL_TYPE_ACCESS, acl), 0);
    acl_free(acl);
  } else {
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  }

  // The log of before, which the playout side takes first.
  const QByteArray before = "TO1;Old;Line;/m;o.mp3\r\n";
  ASSERT_TRUE(putBytes(log, before));

  Station a(kStationUser, station(tracks, folder));
  Station b(kNobody, station(tracks, folder));
  // The playout side takes the log before the first and the fourth line:
  // A makes the first log and B appends, B makes the second and A appends.
  struct Step {
    bool takenBefore;
    Station* by;
    const char* code;
  } steps[] = {{true, &a, "TA1"},  {false, &b, "TB1"}, {false, &a, "TA2"},
               {true, &b, "TB2"}, {false, &a, "TA3"}, {false, &b, "TB3"}};
  QList<QByteArray> logs{before};  // each log's lines, as they were delivered
  QStringList taken;
  for (const Step& s : steps) {
    if (s.takenBefore) {
      taken << folder + QStringLiteral("/taken%1.log").arg(taken.size() + 1);
      ASSERT_TRUE(QFile::rename(log, taken.last()));
      logs << QByteArray();
    }
    const QString told = s.by->run(QStringLiteral("deliver ") + s.code);
    if (told == kNoUnprivilegedUser) GTEST_SKIP() << told.toStdString();
    EXPECT_EQ(told.toStdString(), "delivered") << s.code;
    logs.last() += lineOf(s.code);
  }
  ASSERT_EQ(taken.size(), 2);
  for (int i = 0; i < taken.size(); ++i) EXPECT_EQ(bytesIn(taken[i]).toStdString(), logs[i].toStdString()) << i + 1;
  EXPECT_EQ(bytesIn(log).toStdString(), logs.last().toStdString());
  EXPECT_EQ(Database::open(tracks).scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 0) << "lines held back";
}

INSTANTIATE_TEST_SUITE_P(
    BothUsersMayWriteTheFolder, ExportLogBetweenUsers,
    ::testing::Values(Case{false, ""}, Case{true, ""},
                      Case{false, "user::rwx,user:4242:rwx,user:65534:rwx,group::r-x,mask::rwx,other::---"},
                      Case{true, "user::rwx,user:4242:rwx,user:65534:rwx,group::r-x,mask::rwx,other::---"}),
    ReadableName());

// Another station's line comes in an instant of a delivery that makes the
// log anew: between its look for the log and its making (that station made
// the log), or right before its write into the log it made. Its line stays,
// and the delivery's comes after it.
struct Instant {
  exportlog::Moment moment;
  bool share;
};

void PrintTo(const Instant& c, std::ostream* os) {
  *os << (c.moment == exportlog::Moment::Making ? "another station makes the log first"
                                                : "another station appends right before the write")
      << (c.share ? ", network share" : ", local disk");
}

class ExportLogMadeBesideAnother : public ::testing::TestWithParam<Instant> {
 protected:
  void TearDown() override {
    exportlog::setMomentWatcherForTests(nullptr);
    unnamedfiles::allowForTests(true);
  }
};

TEST_P(ExportLogMadeBesideAnother, TheOtherStationsLineStaysAndTheDeliveredOneComesAfterIt) {
  if (GetParam().share) unnamedfiles::allowForTests(false);
  TempInstall inst;
  const QString log = exportlog::logPath(inst.exportFolder());
  int seen = 0;
  exportlog::setMomentWatcherForTests([&](exportlog::Moment m, const QString& path) {
    if (m == GetParam().moment && seen++ == 0) EXPECT_TRUE(putBytes(path, lineOf("TO1"), true));
  });
  EXPECT_EQ(station(inst.dbFolder() + "/quarnel.mdb", inst.exportFolder())("deliver TS1").toStdString(), "delivered");
  exportlog::setMomentWatcherForTests(nullptr);
  EXPECT_GE(seen, 1) << "the moment never came";
  EXPECT_EQ(bytesIn(log).toStdString(), (lineOf("TO1") + lineOf("TS1")).toStdString());
  EXPECT_EQ(QDir(inst.exportFolder()).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString(), "quarnelexport.log");
}

INSTANTIATE_TEST_SUITE_P(EachInstant, ExportLogMadeBesideAnother,
                         ::testing::Values(Instant{exportlog::Moment::Making, false}, Instant{exportlog::Moment::Making, true},
                                           Instant{exportlog::Moment::Appending, false},
                                           Instant{exportlog::Moment::Appending, true}),
                         ReadableName());

}  // namespace
