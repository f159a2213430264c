// The audio-CD window on the folder recorder, from the drop to the burnt
// files and back to a blank disc, as a user does it.
#include "AudioCdFixture.h"

#include "WavFile.h"
#include "reports/AudioCdRunDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs a dialog's start button and waits for its run to end.
void runAndClose(QWidget* dialog, const char* start, cdwriter::CdWriter* writer) {
  // The spy is made before the click so a quickly emitted end cannot be missed. The first argument
  // of operationEnded is read as the run's success flag.
  QSignalSpy ended(writer, &cdwriter::CdWriter::operationEnded);
  QTest::mouseClick(dialog->findChild<QPushButton*>(start), Qt::LeftButton);
  // Waits up to 10 s. A failing ASSERT here returns only from this helper, and the caller goes on.
  ASSERT_TRUE(ended.wait(10000));
  EXPECT_TRUE(ended.at(0).at(0).toBool());
  QTest::mouseClick(dialog->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
}

}  // namespace

TEST_F(AudioCdFixture, WritesDroppedTracksToTheFolderRecorderAndErasesThem) {
  const QString recorder = install_->path("recorder");
  QDir().mkpath(recorder);
  // With this variable pointing at an existing folder and useFake_ cleared, the window is expected
  // to treat the folder as a CD-RW recorder.
  qputenv("QUARNEL_CD_RECORDER", recorder.toLocal8Bit());
  useFake_ = false;
  const QString one = install_->path("one.wav"), two = install_->path("two.wav");
  // One second of CD audio is 44100 frames of 4 bytes = 176400 bytes, which is 75 sectors of 2352
  // bytes.
  ASSERT_TRUE(writeWav(one, 44100, 44100, 2));  // 1 s: 75 sectors
  ASSERT_TRUE(writeWav(two, 11025, 22050, 1));  // 0.5 s: 22050 frames at 44.1 kHz, 37.5 -> 38 sectors
  addTracks({one, two});
  openList();
  ASSERT_NE(openFromChooser(), nullptr);
  // Panels 1 to 4 are disc type, disc status, used size and write estimate. Sizes use a comma as
  // the decimal separator.
  EXPECT_EQ(QStringList({panel(1), panel(2), panel(3), panel(4)}),
            QStringList({"CD-RW", "Blank", "0,000 MB", "0,000 MB"}));
  // The disc-info dialog's lines, from its menu item.
  auto discInfo = [&] {
    QStringList lines;
    whenModal("frmDiscInfo", [&](QWidget* d) {
      lines = d->findChild<QPlainTextEdit*>("txtInfo")->toPlainText().split('\n');
      QTest::keyClick(d, Qt::Key_Escape);
    });
    window_->findChild<QAction*>("mnuCDDiscInfo")->trigger();
    return lines;
  };
  // A blank 80-minute disc: 359,849 sectors of 2048 bytes, all free.
  EXPECT_TRUE(discInfo().contains("Free space: 702,830 MB"));
  dropRow(0);
  dropRow(1);
  // (75 + 150 + 38 + 150) sectors of 2048 bytes = 845,824 bytes
  EXPECT_EQ(panel(4), "0,807 MB");

  whenModal("frmWriteDisc", [&](QWidget* d) { runAndClose(d, "cmdWrite", window_->writer()); });
  click("WriteNowBtn");
  QDir folder(recorder);
  // Hidden files are listed too, so the exact list proves that nothing else was written to the
  // recorder folder.
  EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList({"01.wav", "02.wav", "toc.txt"}));
  // Each written file is a 44-byte header plus whole 2352-byte sectors. The half-second track is
  // padded up to 38 sectors.
  EXPECT_EQ(QFileInfo(folder.filePath("01.wav")).size(), 44 + 75 * 2352);
  EXPECT_EQ(QFileInfo(folder.filePath("02.wav")).size(), 44 + 38 * 2352);
  QFile toc(folder.filePath("toc.txt"));
  ASSERT_TRUE(toc.open(QIODevice::ReadOnly));
  // Each toc line holds a two-digit track number, the sector count and the source path.
  EXPECT_EQ(QString::fromUtf8(toc.readAll()), QStringLiteral("01 75 %1\n02 38 %2\n").arg(one, two));
  EXPECT_EQ(panel(2), "Closed");
  EXPECT_EQ(panel(3), "0,807 MB");
  // Once the disc is closed, the used size equals the earlier estimate and no free space is left.
  const QStringList closed = discInfo();
  EXPECT_TRUE(closed.contains("Disc status: Closed")) << closed.join("|").toStdString();
  EXPECT_TRUE(closed.contains("Free space: 0,000 MB")) << closed.join("|").toStdString();
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();

  whenModal("frmEraseDisc", [&](QWidget* d) { runAndClose(d, "cmdErase", window_->writer()); });
  window_->findChild<QAction*>("mnuCDErase")->trigger();
  // The erase empties the folder and the panels go back to a blank disc.
  EXPECT_TRUE(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(panel(2), "Blank");
  EXPECT_EQ(panel(3), "0,000 MB");
  qunsetenv("QUARNEL_CD_RECORDER");
}

TEST_F(AudioCdFixture, AMissingRecorderFolderIsNoRecorder) {
  // A recorder folder that does not exist counts as no recorder: one message, "No Disc" in panel
  // 1, and -1 as the current recorder.
  qputenv("QUARNEL_CD_RECORDER", install_->path("no-such-folder").toLocal8Bit());
  useFake_ = false;
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(messages_->texts(), QStringList({"No CD/DVD readers or recorders found"}));
  EXPECT_EQ(panel(1), "No Disc");
  EXPECT_EQ(window_->writer()->currentRecorder(), -1);
  qunsetenv("QUARNEL_CD_RECORDER");
}
