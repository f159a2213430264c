#include "widgets/DriveList.h"
#include "core/Drives.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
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

// The user's choices as the list reports them: the drive that was current
// already, chosen from the open list (also right after the load, or after
// the program set it), is a choice again and no change; another drive is a
// change only, from the list or the keyboard; a list opened and left says
// nothing.
TEST_F(DriveListTest, ChoosingTheCurrentDriveAgainIsToldApartFromAChange) {
  setVolumes({vol("a"), vol("b"), vol("c")});
  QDir::setCurrent(dir_.path());  // the list starts on a
  DriveList list;
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QStringList said;
  QObject::connect(&list, &DriveList::driveChanged,
                   [&](const QString& root) { said << "changed " + QFileInfo(root).fileName(); });
  QObject::connect(&list, &DriveList::driveChosenAgain,
                   [&](const QString& root) { said << "again " + QFileInfo(root).fileName(); });
  // Opens the list and clicks the drive.
  const auto pick = [&](int row) {
    list.showPopup();
    QAbstractItemView* view = list.view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list.model()->index(row, 0)).center());
    QApplication::processEvents();
  };
  pick(0);
  list.setRoot(vol("b"));
  pick(1);
  pick(2);
  QTest::keyClick(&list, Qt::Key_Up);
  list.showPopup();
  QTest::keyClick(list.view(), Qt::Key_Escape);
  QApplication::processEvents();
  pick(1);
  EXPECT_EQ(said.join(", ").toStdString(), "again a, changed b, again b, changed c, changed b, again b");
}

}  // namespace
