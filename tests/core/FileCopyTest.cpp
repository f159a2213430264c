/*
 * Exercises filecopy in three forms. copy writes a file into place under a root and reports
 * progress. stage, place and discard split that copy into making the data and then putting it at
 * its name. copyAside can be stopped through its callback. Each test gets a source holding "sound
 * data" under src and an empty dest root. The tests check that failures, stops and dropped staged
 * copies leave no .part file or other entry behind, that a link at the target is replaced rather
 * than written through, and that a staged copy shows only through copiesWaitingIn until it is
 * placed.
 */
#include "CaseNames.h"
#include "CoreTestSupport.h"
#include "core/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/dest";
    QDir().mkpath(root_);
    source_ = dir_.path() + "/src/a.mp2";
    // Ten bytes, the size the staged copy tests expect.
    write(source_, "sound data");
  }
  static void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as a marker string, so a comparison fails with a visible
    // reason instead of an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Temporary files left in a folder.
  static QStringList leftovers(const QString& folder) {
    // Hidden and System are included so that a temporary file whose name starts with a dot is
    // found too.
    return QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden | QDir::System);
  }
  QTemporaryDir dir_;
  QString root_;
  QString source_;
};

TEST_F(FileCopy, LandsInPlaceThroughMissingFoldersWithOwnerWrite) {
  ::chmod(QFile::encodeName(source_).constData(), 0444);
  // Neither pop nor new exists yet, so copy has to make both under root_.
  const QString target = root_ + "/pop/new/a.mp2";
  const filecopy::Outcome o = filecopy::copy(source_, target, root_);
  ASSERT_EQ(o.kind, filecopy::Outcome::Kind::Copied) << o.error.toStdString();
  EXPECT_EQ(read(target), "sound data");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // No temporary .part file is left beside the placed copy.
  EXPECT_TRUE(leftovers(root_ + "/pop/new").isEmpty());
}

TEST_F(FileCopy, ReplacesALinkAtTheTargetInsteadOfWritingThroughIt) {
  const QString victim = dir_.path() + "/victim.txt";
  write(victim, "keep me");
  const QString target = root_ + "/a.mp2";
  // The target name is a link to a file outside the root, and copying through it would overwrite
  // victim.
  ASSERT_TRUE(QFile::link(victim, target));
  ASSERT_TRUE(filecopy::copy(source_, target, root_).ok());
  EXPECT_EQ(read(victim), "keep me");
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  EXPECT_EQ(read(target), "sound data");
}

TEST_F(FileCopy, OntoItsOwnSourceCopiesNothing) {
  const QString link = dir_.path() + "/src/same.mp2";
  // same.mp2 leads to the source, so copying onto it, as onto the source itself, must be seen as
  // the same file and must not truncate the source.
  ASSERT_TRUE(QFile::link(source_, link));
  for (const QString& target : {source_, link}) {
    const filecopy::Outcome o = filecopy::copy(source_, target, dir_.path() + "/src");
    EXPECT_EQ(o.kind, filecopy::Outcome::Kind::SameFile) << target.toStdString();
  }
  EXPECT_EQ(read(source_), "sound data");
  EXPECT_TRUE(leftovers(dir_.path() + "/src").isEmpty());
}

TEST_F(FileCopy, FailuresLeaveNoHalfFileAndSayWhy) {
  write(root_ + "/file", "a file, not a folder");
  QDir().mkpath(root_ + "/folder.mp2");
  ::mkfifo(QFile::encodeName(dir_.path() + "/fifo").constData(), 0644);
  struct Case {
    const char* name;
    QString source;
    QString target;
  } cases[] = {
      {"missing source", dir_.path() + "/src/none.mp2", root_ + "/x.mp2"},
      {"source is a FIFO", dir_.path() + "/fifo", root_ + "/x.mp2"},
      {"folder is a file", source_, root_ + "/file/x.mp2"},
      {"target is a folder", source_, root_ + "/folder.mp2"},
      {"target outside its root", source_, dir_.path() + "/x.mp2"},
  };
  // Every failure message has to name its target, so the user can tell which copy went wrong.
  for (const Case& c : cases) {
    const filecopy::Outcome o = filecopy::copy(c.source, c.target, root_);
    EXPECT_EQ(o.kind, filecopy::Outcome::Kind::Failed) << c.name;
    EXPECT_TRUE(o.error.contains(c.target)) << c.name << ": " << o.error.toStdString();
  }
  EXPECT_TRUE(leftovers(root_).isEmpty()) << leftovers(root_).join(",").toStdString();
  // The target outside its root was refused before anything was written there.
  EXPECT_FALSE(QFileInfo::exists(dir_.path() + "/x.mp2"));
  // The folder standing where the file should go is neither removed nor replaced.
  EXPECT_TRUE(QFileInfo(root_ + "/folder.mp2").isDir());
}

TEST_F(FileCopy, ReportsProgressBetweenChunks) {
  // 9 MiB with a distinct last byte, enough to need several chunks; the 'y' catches a copy that
  // drops or repeats the tail.
  QByteArray big(9 * 1024 * 1024, 'x');
  big[big.size() - 1] = 'y';
  write(source_, big);
  QList<qint64> steps;
  const filecopy::Outcome o =
      filecopy::copy(source_, root_ + "/big.mp2", root_, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, big.size());
        steps << done;
      });
  ASSERT_TRUE(o.ok());
  // Three or more reports show that progress arrives between chunks and not only at the end.
  ASSERT_GE(steps.size(), 3);
  EXPECT_EQ(steps.last(), big.size());
  // The done counts never go backwards, and the last one equals the full size.
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  EXPECT_EQ(read(root_ + "/big.mp2"), big);
}

// The copy in two steps: nothing under the final name before it is placed,
// nothing at all after it is thrown away. Where the file system has files
// without a name the copy waits as one, else under a hidden temporary name.
enum class Waiting { Unnamed, Named };
void PrintTo(Waiting w, std::ostream* os) { *os << (w == Waiting::Unnamed ? "without a name" : "under a temporary name"); }

class StagedCopy : public FileCopy, public ::testing::WithParamInterface<Waiting> {
 protected:
  void SetUp() override {
    FileCopy::SetUp();
    // Turning unnamed files off forces the named temporary file even where the file system could
    // do without a name.
    filecopy::allowUnnamedFiles(GetParam() == Waiting::Unnamed);
  }
  // Restores the default so that later tests get unnamed files again.
  void TearDown() override { filecopy::allowUnnamedFiles(true); }
  QStringList everything(const QString& folder) const {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
  }
};

TEST_P(StagedCopy, WaitsUntilPlacedAndReplacesTheOldFile) {
  const QString target = root_ + "/a.mp2";
  write(target, "old");
  filecopy::Staged st = filecopy::stage(source_, target, root_);
  ASSERT_EQ(st.outcome.kind, filecopy::Outcome::Kind::Copied) << st.outcome.error.toStdString();
  EXPECT_TRUE(st.waiting());
  // 10 is the length of "sound data" written in SetUp.
  EXPECT_EQ(st.size, 10);
  // While the copy waits, the old file is untouched.
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(copiesWaitingIn(root_), 1);
  // A waiting copy shows as a .part file only when it has a temporary name; without a name it has
  // no entry in the folder.
  EXPECT_EQ(leftovers(root_).size(), GetParam() == Waiting::Named ? 1 : 0);
  ASSERT_TRUE(filecopy::place(st).ok());
  EXPECT_FALSE(st.waiting());
  EXPECT_EQ(read(target), "sound data");
  // After placing, only the target remains, so the temporary name is gone as well.
  EXPECT_EQ(everything(root_), QStringList{"a.mp2"});
  EXPECT_EQ(copiesWaitingIn(root_), 0);
}

TEST_P(StagedCopy, ThrownAwayOrGoneItLeavesTheFolderAsItWas) {
  filecopy::Staged st = filecopy::stage(source_, root_ + "/a.mp2", root_);
  ASSERT_TRUE(st.outcome.ok());
  filecopy::discard(st);
  EXPECT_TRUE(everything(root_).isEmpty());
  EXPECT_EQ(copiesWaitingIn(root_), 0);
  // Placing a discarded copy must not bring the file back.
  EXPECT_FALSE(filecopy::place(st).ok() && QFileInfo::exists(root_ + "/a.mp2")) << "nothing left to place";
  {
    // This staged copy is dropped without place or discard, so its destructor has to remove the
    // waiting copy.
    const filecopy::Staged dropped = filecopy::stage(source_, root_ + "/b.mp2", root_);
    ASSERT_TRUE(dropped.waiting());
  }
  EXPECT_TRUE(everything(root_).isEmpty()) << "a staged copy that goes unplaced is thrown away";
  EXPECT_EQ(copiesWaitingIn(root_), 0);
}

TEST_P(StagedCopy, MakesItsFoldersOnlyAsItIsPlaced) {
  const QString target = root_ + "/pop/new/a.mp2";
  filecopy::Staged st = filecopy::stage(source_, target, root_);
  ASSERT_EQ(st.outcome.kind, filecopy::Outcome::Kind::Copied) << st.outcome.error.toStdString();
  // No folder is made at staging, so a dropped copy leaves none behind.
  EXPECT_FALSE(QFileInfo::exists(root_ + "/pop")) << "no folder before it is placed";
  // The copy waits in root_, the nearest existing folder above the target.
  EXPECT_EQ(copiesWaitingIn(root_), 1) << "it waits in the folder above";
  ASSERT_TRUE(filecopy::place(st).ok());
  EXPECT_EQ(read(target), "sound data");
  EXPECT_EQ(everything(root_ + "/pop/new"), QStringList{"a.mp2"});
  EXPECT_EQ(copiesWaitingIn(root_), 0);
}

TEST_P(StagedCopy, AFolderAtTheTargetOrAStopEndsItWithNothingLeft) {
  QDir().mkpath(root_ + "/folder.mp2");
  filecopy::Staged folder = filecopy::stage(source_, root_ + "/folder.mp2", root_);
  EXPECT_FALSE(folder.outcome.ok()) << "a folder is never replaced";
  // The failure carries the error number as well as a message.
  EXPECT_EQ(folder.outcome.errorNumber, EISDIR);
  // Cancel is already set before stage begins, so the copy stops at once.
  const std::atomic_bool cancel{true};
  filecopy::Staged cancelled = filecopy::stage(source_, root_ + "/a.mp2", root_, &cancel);
  EXPECT_FALSE(cancelled.outcome.ok());
  EXPECT_FALSE(cancelled.waiting());
  // Only the folder made at the start of the test remains.
  EXPECT_EQ(everything(root_), QStringList{"folder.mp2"});
  EXPECT_EQ(copiesWaitingIn(root_), 0);
}

// Runs each staged copy test twice, once for each way of waiting.
INSTANTIATE_TEST_SUITE_P(Ways, StagedCopy, ::testing::Values(Waiting::Unnamed, Waiting::Named), ReadableName());

// A copy without a name leaves nothing behind however the program ends: a
// process killed while its copy waits leaves the folder empty.
TEST_F(FileCopy, ACopyWaitingWithoutANameLeavesNothingWhenTheProgramIsKilled) {
  // The copy runs in a child process so that SIGKILL ends only that process, and the parent then
  // inspects the folder.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    filecopy::Staged st = filecopy::stage(source_, root_ + "/a.mp2", root_);
    // Exit code 3 tells the parent to skip the test.
    if (st.unnamed < 0) ::_exit(3);  // this file system has no files without a name
    ::raise(SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no files without a name here";
  // Any other ending, such as exit code 4, means raise did not kill the child.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // The killed child made no entry, because its copy never had a name in the folder.
  EXPECT_TRUE(QDir(root_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty());
}

// The copy a window makes beside its own thread: the whole file when left
// alone; when stopped, either the whole file (it had ended) or nothing.
TEST_F(FileCopy, ACopyAsideEndsWholeOrLeavesNothingWhenStopped) {
  // 24 MiB, so that a stop request can come before the copy ends.
  const QByteArray big(24 << 20, 'q');
  write(source_, big);
  qint64 copied = -1, total = -1;
  const filecopy::Outcome whole = filecopy::copyAside(source_, root_ + "/a.mp2", root_, [&](qint64 c, qint64 t) {
    copied = c;
    total = t;
    // Returning true lets the copy go on.
    return true;
  });
  ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
  EXPECT_EQ(read(root_ + "/a.mp2"), big);
  // The callback may never have run, so its values are checked only when total was set.
  if (total >= 0) {
    EXPECT_EQ(total, big.size());
    EXPECT_LE(copied, total);
  }

  const filecopy::Outcome stopped =
      filecopy::copyAside(source_, root_ + "/b.mp2", root_, [](qint64, qint64) { return false; });
  if (stopped.ok()) {
    EXPECT_EQ(read(root_ + "/b.mp2"), big);
  } else {
    // A stop gives ECANCELED and leaves no file at b.mp2.
    EXPECT_EQ(stopped.errorNumber, ECANCELED) << stopped.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root_ + "/b.mp2"));
  }
  EXPECT_TRUE(leftovers(root_).isEmpty());
}

}  // namespace
