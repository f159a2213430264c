#include "widgets/DriveList.h"
#include "core/Drives.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture folders in place of mounted volumes, and the current folder in one of them.
class DriveListTest : public ::testing::Test {
 protected:
  void SetUp() override { oldCwd_ = QDir::currentPath(); }
  void TearDown() override {
    QDir::setCurrent(oldCwd_);
    qunsetenv(drives::kVolumesVariable);
  }
  QString vol(const char* name) const { return dir_.path() + "/" + name; }
  void setVolumes(const QStringList& folders) {
    for (const QString& f : folders) QDir().mkpath(f);
    qputenv(drives::kVolumesVariable, folders.join(':').toUtf8());
  }

  QTemporaryDir dir_;
  QString oldCwd_;
};

TEST_F(DriveListTest, AListStartsOnTheCurrentFoldersDriveAndReportsEachChangeOnce) {
  setVolumes({vol("a"), vol("b")});
  QDir().mkpath(vol("b/work"));
  QDir::setCurrent(vol("b/work"));
  DriveList list;
  QSignalSpy changes(&list, &DriveList::driveChanged);
  EXPECT_EQ(list.root(), vol("b"));
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.itemText(0), vol("a"));
  EXPECT_TRUE(list.setRoot(vol("a")));
  EXPECT_TRUE(list.setRoot(vol("a")));
  EXPECT_FALSE(list.setRoot(vol("missing")));
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0][0].toString(), vol("a"));
  // The keyboard moves through the drives without opening the list.
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(list.root(), vol("b"));
  EXPECT_EQ(changes.size(), 2);

  QDir::setCurrent(dir_.path());  // no drive holds it: the first drive
  DriveList other;
  EXPECT_EQ(other.root(), vol("a"));
}

}  // namespace
