/*
 * Checks the drives module against temporary folders named in the volumes environment variable,
 * and against the real mounted volumes when that variable is unset. The fixture makes folders a, b
 * and a/nested under a temporary folder. After each test it restores the working folder and clears
 * the variable, so no test carries its settings into the next. The tests cover which roots are
 * listed and in what order, which root holds a path, and how used and free bytes are counted for a
 * folder drive.
 */
#include "core/Drives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture folders in place of mounted volumes, and the current folder in one of them.
class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"a", "b", "a/nested"}) QDir().mkpath(dir_.path() + "/" + v);
    oldCwd_ = QDir::currentPath();
  }
  void TearDown() override {
    QDir::setCurrent(oldCwd_);
    qunsetenv(drives::kVolumesVariable);
  }
  QString vol(const char* name) const { return dir_.path() + "/" + name; }
  // Joins the folders with ':' into the one value of the variable that drives::roots reads.
  void setVolumes(const QStringList& folders) { qputenv(drives::kVolumesVariable, folders.join(':').toUtf8()); }
  static void writeFile(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));  // sparse: its size, not its blocks
  }

  QTemporaryDir dir_;
  QString oldCwd_;
};

TEST_F(Drives, TheEnvironmentGivesExactlyItsExistingFoldersInOrder) {
  setVolumes({vol("b"), vol("missing"), vol("a"), vol("b"), vol("a/nested")});
  // Of the five listed, the missing folder and the second b are dropped, and the order follows the
  // variable rather than the path, so b comes before a.
  EXPECT_EQ(drives::roots(), (QStringList{vol("b"), vol("a"), vol("a/nested")}));
  // Both a and a/nested hold this path, and the deeper root is the answer.
  EXPECT_EQ(drives::rootHolding(vol("a/nested/x/y.mp3")), vol("a/nested"));
  EXPECT_EQ(drives::rootHolding(vol("a/x.mp3")), vol("a"));
  // A path under the temporary folder but under no listed root gives an empty string.
  EXPECT_EQ(drives::rootHolding(dir_.path() + "/elsewhere"), QString());
}

TEST_F(Drives, MountedVolumesAreFoldersOfRealFileSystems) {
  qunsetenv(drives::kVolumesVariable);
  const QStringList roots = drives::roots();
  ASSERT_FALSE(roots.isEmpty());
  for (const QString& r : roots) {
    EXPECT_TRUE(QFileInfo(r).isDir()) << r.toStdString();
    // Kernel pseudo file systems under /proc, /sys and /dev must not be offered as volumes.
    EXPECT_FALSE(r.startsWith("/proc") || r.startsWith("/sys") || r.startsWith("/dev")) << r.toStdString();
  }
  // Whatever folder the test runs in lies on some mounted volume, so some root must hold it.
  EXPECT_FALSE(drives::rootHolding(QDir::currentPath()).isEmpty());
}

TEST_F(Drives, AFolderDriveUsesTheSizesOfItsRegularFiles) {
  setVolumes({vol("a"), vol("b")});
  writeFile(vol("a/one.wav"), 1000);
  QDir().mkpath(vol("a/sub"));
  // A sparse file of 2^40 bytes uses almost no blocks, so the expected sum shows that file sizes
  // are counted, not disk usage.
  writeFile(vol("a/sub/huge.mp2"), qint64(1) << 40);
  // The link to one.wav must not be counted a second time, which is why the expected total is 1000
  // + 2^40 and not 2000 + 2^40.
  QFile::link(vol("a/one.wav"), vol("a/link.wav"));
  EXPECT_EQ(drives::usedBytes(vol("a")), 1000 + (qint64(1) << 40));
  EXPECT_EQ(drives::usedBytes(vol("b")), 0);
  // An empty folder has no used bytes, yet its file system still reports free space.
  EXPECT_GT(drives::freeBytes(vol("b")), 0);
}

}  // namespace
