// A tag export killed in the middle (kill -9) leaves the log as it was and
// nothing of itself beside it: nothing at all where the file system has
// files without a name; elsewhere (a network share) its hidden file, which
// the same station's next start or next export removes. Another station's
// file, and one of an export still running, stay.
#include "CaseNames.h"
#include "CoreTestSupport.h"

#include "core/Settings.h"
#include "core/StationFiles.h"
#include "core/UnnamedFiles.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "tracklist/TagExport.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tagexport::Moment;

enum class Next { Start, Export };

struct Case {
  Moment killedAt;
  bool unnamedFiles;
  Next next;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "killed "
      << (c.killedAt == Moment::BeforeTheRead                 ? "as its new log is made"
          : c.killedAt == Moment::NewLogWritten               ? "once its new log is written"
          : c.killedAt == Moment::LockedAndLinkedBesideTheLog ? "once its new log is linked beside the log"
                                                              : "right before the rename")
      << (c.unnamedFiles ? ", files without a name" : ", named files only")
      << (c.next == Next::Start ? ", then the next start" : ", then the next export");
}

const QByteArray kOldLog = "TX9;Gone;Not in the list;/m;gone.mp3\r\n";

// A hidden file beside the log under a name of the form the export gives it.
QString besideTheLog(const QString& folder, const QString& station, const QString& boot, qint64 pid) {
  return QStringLiteral("%1/.quarnelexport.log.%2-%3-%4.0badf00d").arg(folder, station, boot).arg(pid);
}

class TagExportSuddenEnd : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    unnamedfiles::allowForTests(GetParam().unnamedFiles);
    inst_.writeDefaultIni();
    inst_.loadSettings();
    const Database tracks = inst_.open("quarnel.mdb");
    tracks.transaction([&] {
      for (int i = 1; i <= 500; ++i)
        tracks.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", QString::number(i)}, {"TrackID", QString("TA%1").arg(i)},
                                   {"path", "/m/a.mp3"}});
    });
    ASSERT_TRUE(putBytes(log(), kOldLog));
  }
  void TearDown() override {
    unnamedfiles::allowForTests(true);
    if (running_ > 0) {
      ::kill(running_, SIGKILL);
      ::waitpid(running_, nullptr, 0);
    }
  }

  QString log() const { return exportlog::logPath(inst_.exportFolder()); }
  QStringList exportFolder() const {
    return QDir(inst_.exportFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  // The export in a process of its own, killed at the moment; true when it
  // died of that kill.
  bool exportKilledAt(Moment at) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      tagexport::setMomentWatcherForTests([at](Moment m) {
        if (m == at) ::kill(::getpid(), SIGKILL);
      });
      try {
        const Database tracks = inst_.open("quarnel.mdb");
        tagexport::writeLog(tracks, Query{"Audio", {}, {}, "[Titel]"}, inst_.exportFolder(), false);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // A process of this station that goes on running (an export in progress).
  qint64 aRunningProcess() {
    running_ = ::fork();
    if (running_ == 0) {
      ::pause();
      ::_exit(0);
    }
    return running_;
  }

  TempInstall inst_;
  pid_t running_ = -1;
};

TEST_P(TagExportSuddenEnd, LeavesTheLogAsItWasAndNothingOfItselfForLong) {
  const Case c = GetParam();
  ASSERT_TRUE(exportKilledAt(c.killedAt)) << "the export did not die where the case means";
  EXPECT_EQ(bytesIn(log()), kOldLog);
  const QStringList afterTheKill = exportFolder();
  // A file without a name is gone with the process, until it is linked to
  // a hidden name beside the log on its way to the log's place.
  if (c.unnamedFiles && c.killedAt != Moment::LockedAndLinkedBesideTheLog) {
    EXPECT_EQ(afterTheKill, QStringList{"quarnelexport.log"});
  } else {
    ASSERT_EQ(afterTheKill.size(), 2) << afterTheKill.join(' ').toStdString();
    EXPECT_TRUE(afterTheKill[0].startsWith(".quarnelexport.log." + stationfiles::stationTag() + "-"))
        << afterTheKill[0].toStdString();
  }

  // Beside it: another station's export and one of this station's still at
  // work (they stay), and one this station left before its last boot (it goes).
  const QString folder = inst_.exportFolder();
  const QString otherStation = besideTheLog(folder, "0123456789ab", stationfiles::bootTag(), 4242);
  const QString stillRunning = besideTheLog(folder, stationfiles::stationTag(), stationfiles::bootTag(), aRunningProcess());
  const QString earlierBoot = besideTheLog(folder, stationfiles::stationTag(), "00000000", ::getpid());
  for (const QString& f : {otherStation, stillRunning, earlierBoot}) ASSERT_TRUE(putBytes(f, "a line\r\n"));

  if (c.next == Next::Start) {
    outbox::completeAtStart(settings());
    EXPECT_EQ(bytesIn(log()), kOldLog);
  } else {
    const Database tracks = inst_.open("quarnel.mdb");
    EXPECT_EQ(tagexport::writeLog(tracks, Query{"Audio", "[TrackID] = ?", {"TA7"}, {}}, folder, false), 1);
    EXPECT_EQ(bytesIn(log()), "TA7;Abba;7;/m;a.mp3\r\n");
  }
  const QStringList kept{QFileInfo(otherStation).fileName(), QFileInfo(stillRunning).fileName(), "quarnelexport.log"};
  QStringList expected = kept;
  expected.sort();
  EXPECT_EQ(exportFolder(), expected);
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (bool unnamed : {true, false})
    for (Moment m : {Moment::BeforeTheRead, Moment::NewLogWritten, Moment::LockedBeforeTheRename})
      for (Next n : {Next::Start, Next::Export}) out.push_back({m, unnamed, n});
  // Only a file without a name is linked beside the log first.
  for (Next n : {Next::Start, Next::Export}) out.push_back({Moment::LockedAndLinkedBesideTheLog, true, n});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EachMoment, TagExportSuddenEnd, ::testing::ValuesIn(allCases()), ReadableName());

}  // namespace
