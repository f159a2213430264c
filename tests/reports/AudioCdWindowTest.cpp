// The audio-CD window over a scripted writer: its load, the writer's
// notifications, the disc information and the menus.
#include "AudioCdFixture.h"

#include "core/ProgramEnd.h"
#include "reports/AudioCdRunDialogs.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Binary megabyte, as in the size panels.
constexpr qint64 MB = 1024 * 1024;

// Looks through every widget for a visible one named frmScan. It is called from the scan hook to
// see the notice while the scan is running.
bool scanNoticeVisible() {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == "frmScan" && w->isVisible()) return true;
  return false;
}

// Finds a menu action among the window's children by its object name.
QAction* menuItem(QWidget* window, const char* name) { return window->findChild<QAction*>(name); }

}  // namespace

TEST_F(AudioCdFixture, OpensFromTheExportChooserOnTopWithAnEmptyListAfterScanning) {
  bool scanShown = false;
  script_.onInitialize = [&](cdwriter::CdWriter&) { scanShown = scanNoticeVisible(); };
  ASSERT_NE(openFromChooser(), nullptr);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->windowTitle(), "Audio CD");
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(scanShown);
  EXPECT_FALSE(scanNoticeVisible());
  // A load makes exactly these calls, in this order: initialize, option 1, then refresh.
  EXPECT_EQ(fake_->log, QStringList({"initialize", "option 1", "refresh"}));
  EXPECT_EQ(window_->trackCount(), 0);
  EXPECT_TRUE(listColumn(0).isEmpty());
  EXPECT_TRUE(messages_->asked().empty());
  // Showing it again brings the same window forward without a new scan.
  openFromChooser();
  // The second open reuses the window and makes no second writer.
  EXPECT_EQ(writersMade_, 1);
}

// Each code is emitted as errorEx from the script hook of its phase: the scan (initialize) or the
// first refresh. The messages field lists the expected box texts in order.
struct LoadCase {
  const char* name;
  int scanCode;  // 0: the scan reports nothing
  const char* scanText;
  int readCode;  // 0: the first reading of the disc reports nothing
  const char* readText;
  QStringList messages;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadErrors : public AudioCdFixture, public ::testing::WithParamInterface<LoadCase> {};

// Message text is "Error: <code>. <text>". In the scan, -101 is passed over silently. Any error in
// the first reading ends with the no-recorder message, and -101 and -104 add only that message.
// The no-recorder box has its own title, and every box has no icon and an Ok button.
TEST_P(LoadErrors, ShowTheirOwnMessageAndNoRecorderOnlyAfterTheFirstReading) {
  const LoadCase c = GetParam();
  if (c.scanCode)
    script_.onInitialize = [&](cdwriter::CdWriter& w) { emit w.errorEx(c.scanCode, c.scanText); };
  if (c.readCode)
    script_.onRefresh = [&](cdwriter::CdWriter& w) { emit w.errorEx(c.readCode, c.readText); };
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(messages_->texts(), c.messages);
  for (const msg::Asked& a : messages_->asked()) {
    EXPECT_EQ(a.icon, msg::Icon::None);
    EXPECT_EQ(a.buttons, msg::Buttons::Ok);
    EXPECT_EQ(a.title, a.text.startsWith("No CD/DVD") ? "Scanning IDE/SCSI buses error" : "Quarnel");
  }
  // However many errors the load saw, the flag is back at 0 once the load ends. After the load,
  // any error sets it to -1 (see ErrorWhileOpen).
  EXPECT_EQ(window_->error(), 0);  // cleared again at the end of the load
  EXPECT_TRUE(window_->isVisible());
}

const QString kNoRecorder = QStringLiteral("No CD/DVD readers or recorders found");

INSTANTIATE_TEST_SUITE_P(
    Load, LoadErrors,
    ::testing::Values(LoadCase{"nothing_reported", 0, "", 0, "", {}},
                      LoadCase{"error_in_the_scan_only", 12, "abc", 0, "", {"Error: 12. abc"}},
                      LoadCase{"passed_over_code_in_the_scan", -101, "", 0, "", {}},
                      LoadCase{"error_in_the_first_reading", 0, "", -7, "", {"Error: -7. ", kNoRecorder}},
                      LoadCase{"no_recorder_in_the_first_reading", 0, "", -101, "x", {kNoRecorder}},
                      LoadCase{"busy_in_the_first_reading", 0, "", -104, "x", {kNoRecorder}},
                      LoadCase{"both", 3, "scan", -1, "read", {"Error: 3. scan", "Error: -1. read", kNoRecorder}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  int code;
  const char* text;
  const char* shown;  // empty: no message
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorWhileOpen : public AudioCdFixture, public ::testing::WithParamInterface<ErrorCase> {};

// After the load, every errorEx sets the flag to -1. Codes -104 and -101 show no box. Any other
// code, even one near INT_MIN, is shown as is.
TEST_P(ErrorWhileOpen, ShowsCodeAndTextUnlessPassedOverAndSetsTheFlag) {
  const ErrorCase c = GetParam();
  ASSERT_NE(openWindow(), nullptr);
  emit fake_->errorEx(c.code, c.text);
  // An empty shown text means no box is expected at all.
  EXPECT_EQ(messages_->texts(), QString(c.shown).isEmpty() ? QStringList() : QStringList{c.shown});
  if (!messages_->asked().empty()) {
    EXPECT_EQ(messages_->asked()[0].title, "Quarnel");
    EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::None);
  }
  EXPECT_EQ(window_->error(), -1);
}

INSTANTIATE_TEST_SUITE_P(Notifications, ErrorWhileOpen,
                         ::testing::Values(ErrorCase{"code_and_text", 12, "abc", "Error: 12. abc"},
                                           ErrorCase{"negative_without_text", -7, "", "Error: -7. "},
                                           ErrorCase{"out_of_table", -2147483647, "odd", "Error: -2147483647. odd"},
                                           ErrorCase{"busy", -104, "x", ""},
                                           ErrorCase{"no_recorder", -101, "x", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The routing of a progress notice depends on the writer's operation when it is emitted. During
// kErasing the value goes to eraseProgress and the flag becomes -1. During writing or idle it goes
// to the write dialog's bar, and the erase value stays at 40.
TEST_F(AudioCdFixture, ProgressOfAnEraseIsKeptAndAnyOtherGoesToTheWriteDisplay) {
  ASSERT_NE(openWindow(), nullptr);
  QProgressBar* writeBar = window_->writeDialog()->bar();
  fake_->operation = cdwriter::kErasing;
  emit fake_->operationProgress(40);
  EXPECT_EQ(window_->eraseProgress(), 40);
  EXPECT_EQ(writeBar->value(), 0);
  EXPECT_EQ(window_->operationProgressFlag(), -1);
  fake_->operation = cdwriter::kWriting;
  emit fake_->operationProgress(55);
  EXPECT_EQ(writeBar->value(), 55);
  EXPECT_EQ(window_->eraseProgress(), 40);
  fake_->operation = cdwriter::kIdle;
  emit fake_->operationProgress(70);
  EXPECT_EQ(writeBar->value(), 70);
  EXPECT_EQ(window_->eraseProgress(), 40);
}

// Type and status are the recorder's raw codes, and used and estimate are in bytes. The case list
// shows that with no disc the size panels read a bare "0", and that the out-of-table codes 4 and 3
// show "CD-RW" and "Open".
struct DiscCase {
  const char* name;
  int type;
  int status;
  qint64 used;
  qint64 estimate;
  QStringList panels;  // 1..4
};
void PrintTo(const DiscCase& c, std::ostream* os) { *os << c.name; }

class DiscInfo : public AudioCdFixture, public ::testing::WithParamInterface<DiscCase> {};

// The bar's width in pixels for a size, on the 573-pixel outline of 702 MB.
int expectedBar(qint64 bytes) {
  // 573 pixels stand for 702 MB and the result is clamped to the outline. For example, 300 MB
  // gives 573 × 300 / 702 = 244.87, which rounds to 245.
  const double w = 573.0 * static_cast<double>(bytes) / MB / 702.0;
  return qRound(std::clamp(w, 0.0, 573.0));
}

TEST_P(DiscInfo, PanelsAndBarsShowWhatTheRecorderReports) {
  const DiscCase c = GetParam();
  script_.type = c.type;
  script_.status = c.status;
  script_.used = c.used;
  script_.estimateExtra = c.estimate;
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(QStringList({panel(1), panel(2), panel(3), panel(4)}), c.panels);
  const auto& ctl = window_->controls();
  EXPECT_EQ(ctl.shpDiscSize->width(), 573);
  EXPECT_EQ(ctl.shpUsedSize->width(), expectedBar(c.used));
  EXPECT_EQ(ctl.shpEstWriteSize->width(), expectedBar(c.estimate));
  // Even the 3 GiB estimate must not reach past the disc outline's right edge.
  EXPECT_LE(ctl.shpEstWriteSize->geometry().right(), ctl.shpDiscSize->geometry().right());
}

INSTANTIATE_TEST_SUITE_P(
    Disc, DiscInfo,
    ::testing::Values(
        DiscCase{"cd_r_blank_empty", 1, 0, 0, 0, {"CD-R, CD-ROM", "Blank", "0,000 MB", "0,000 MB"}},
        DiscCase{"no_disc_with_tracks", 0, 0, 0, 20 * MB, {"No Disc", "Blank", "0", "0"}},
        DiscCase{"cd_rw_closed_used", 2, 2, 100 * MB, 300 * MB, {"CD-RW", "Closed", "100,000 MB", "300,000 MB"}},
        DiscCase{"dvd_ram_open", 3, 1, 65536, 123456789, {"DVD-RAM", "Open", "0,063 MB", "117,738 MB"}},
        DiscCase{"codes_outside_the_tables", 4, 3, 0, 0, {"CD-RW", "Open", "0,000 MB", "0,000 MB"}},
        DiscCase{"exactly_702_mb", 1, 0, 0, 702 * MB, {"CD-R, CD-ROM", "Blank", "0,000 MB", "702,000 MB"}},
        DiscCase{"over_2_gib", 1, 2, 3 * 1024 * MB, 3 * 1024 * MB,
                 {"CD-R, CD-ROM", "Closed", "3072,000 MB", "3072,000 MB"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioCdFixture, MenusEjectRefreshAndFollowMediumChanges) {
  ASSERT_NE(openWindow(), nullptr);
  fake_->log.clear();
  // Eject is always followed by a refresh, so the panels follow the new disc.
  menuItem(window_, "mnuCDEject")->trigger();
  EXPECT_EQ(fake_->log, QStringList({"eject", "refresh"}));
  // The script is read at each refresh, so the type set here shows up only after the refresh that
  // follows.
  fake_->script().type = cdwriter::kCdRw;
  fake_->log.clear();
  menuItem(window_, "mnuCDRefresh")->trigger();
  EXPECT_EQ(fake_->log, QStringList({"refresh"}));
  EXPECT_EQ(panel(1), "CD-RW");
  fake_->script().type = cdwriter::kNoDisc;
  // A medium-change notice refreshes and updates the panels without any menu action.
  emit fake_->mediaChange();
  EXPECT_EQ(panel(1), "No Disc");
  EXPECT_EQ(fake_->log, QStringList({"refresh", "refresh"}));
  EXPECT_FALSE(menuItem(window_, "mnuCDRecorderSetBurnMethod")->isEnabled());
  EXPECT_TRUE(messages_->asked().empty());
}

TEST_F(AudioCdFixture, RecorderAndDiscInfoDialogs) {
  script_.recorders = {"First", "Second"};
  ASSERT_NE(openWindow(), nullptr);
  // The recorder list opens with the first entry current. Choosing the second reaches the writer
  // as "choose 1", a zero-based index, and the disc info then names that recorder.
  whenModal("frmRecorder", [](QWidget* d) {
    auto* list = d->findChild<QListWidget*>("lstRecorders");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  });
  menuItem(window_, "mnuCDRecorderChooseRecorder")->trigger();
  EXPECT_TRUE(fake_->log.contains("choose 1"));

  QString info;
  whenModal("frmDiscInfo", [&](QWidget* d) {
    info = d->findChild<QPlainTextEdit*>("txtInfo")->toPlainText();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  menuItem(window_, "mnuCDDiscInfo")->trigger();
  EXPECT_TRUE(info.contains("Recorder: Second")) << info.toStdString();
  EXPECT_TRUE(info.contains("Disc type: CD-R, CD-ROM")) << info.toStdString();
  // Lines the writer supplies itself also appear in the disc info text.
  EXPECT_TRUE(info.contains("Fake line")) << info.toStdString();
}

TEST_F(AudioCdFixture, WriteDialogOffersSpeedsAndCannotCloseDuringItsRun) {
  ASSERT_NE(openWindow(), nullptr);
  bool checked = false;
  whenModal("frmWriteDisc", [&](QWidget* d) {
    auto* combo = d->findChild<QComboBox*>("Combo1");
    QStringList speeds;
    for (int i = 0; i < combo->count(); ++i) speeds << combo->itemText(i);
    EXPECT_EQ(speeds, QStringList({"Max", "16x", "8x"}));
    EXPECT_EQ(combo->currentText(), "Max");
    combo->setFocus();
    // Two Down presses from "Max" select "8x", which reaches the writer as "write 8".
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    auto* write = d->findChild<QPushButton*>("cmdWrite");
    auto* close = d->findChild<QPushButton*>("cmdClose");
    ASSERT_TRUE(write->isEnabled());
    QTest::mouseClick(write, Qt::LeftButton);
    EXPECT_TRUE(fake_->log.contains("write 8"));
    // While the burn runs nothing closes the dialog.
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(write->isEnabled());
    // While a run is going, neither close() nor Escape hides the dialog. Only the end of the run
    // enables the close button again and fills the bar to 100.
    d->close();
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    emit fake_->operationProgress(30);
    EXPECT_EQ(d->findChild<QProgressBar*>("barProgress")->value(), 30);
    fake_->endRun(true);
    EXPECT_EQ(d->findChild<QProgressBar*>("barProgress")->value(), 100);
    EXPECT_TRUE(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    checked = true;
  });
  // "Write" with an empty list still empties the writer's list and shows the dialog.
  click("WriteNowBtn");
  EXPECT_TRUE(checked);
  // Even an empty list makes the writer clear its own list before the dialog opens.
  EXPECT_TRUE(fake_->log.contains("clear"));
  EXPECT_TRUE(fake_->tracks.isEmpty());
  EXPECT_EQ(fake_->log.count("refresh"), 2);  // the load, and the medium change after the run
}

TEST_F(AudioCdFixture, WithoutARecorderTheStartButtonsAreOff) {
  // With no recorders listed, the write and erase dialogs still open, but their start buttons are
  // disabled.
  script_.recorders.clear();
  ASSERT_NE(openWindow(), nullptr);
  bool writeOff = false, eraseOff = false;
  whenModal("frmWriteDisc", [&](QWidget* d) {
    writeOff = !d->findChild<QPushButton*>("cmdWrite")->isEnabled();
    QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
  });
  click("WriteNowBtn");
  whenModal("frmEraseDisc", [&](QWidget* d) {
    eraseOff = !d->findChild<QPushButton*>("cmdErase")->isEnabled();
    QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
  });
  menuItem(window_, "mnuCDErase")->trigger();
  EXPECT_TRUE(writeOff);
  EXPECT_TRUE(eraseOff);
}

TEST_F(AudioCdFixture, EraseDialogStartsAQuickOrFullEraseAndFollowsItsProgress) {
  ASSERT_NE(openWindow(), nullptr);
  for (const char* option : {"optQuick", "optFull"}) {
    whenModal("frmEraseDisc", [&](QWidget* d) {
      // On the first round this passes trivially. On the second round it requires quick to be
      // checked when the dialog opens.
      EXPECT_TRUE(d->findChild<QRadioButton*>("optQuick")->isChecked() || QString(option) == "optQuick");
      QTest::mouseClick(d->findChild<QRadioButton*>(option), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("cmdErase"), Qt::LeftButton);
      // Erase progress reaches the erase dialog's bar and leaves the write bar at 0.
      emit fake_->operationProgress(40);
      EXPECT_EQ(d->findChild<QProgressBar*>("barProgress")->value(), 40);
      EXPECT_EQ(window_->writeDialog()->bar()->value(), 0);
      d->close();
      EXPECT_TRUE(d->isVisible());
      fake_->endRun(true);
      QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    menuItem(window_, "mnuCDErase")->trigger();
  }
  EXPECT_TRUE(fake_->log.contains("erase quick"));
  EXPECT_TRUE(fake_->log.contains("erase full"));
}

TEST_F(AudioCdFixture, ClosingGivesTheRecorderBackAndOpeningAgainScansAnew) {
  addTracks({"/m/a.wav"});
  openList();
  int uninitialized = 0;
  script_.onUninitialize = [&] { ++uninitialized; };
  ASSERT_NE(openWindow(), nullptr);
  dropRow(0);
  QPointer<FakeCdWriter> first = fake_;
  window_->close();
  // The window's deletion is deferred, so deferred deletes are run here before checking that the
  // writer was uninitialized once and destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(uninitialized, 1);
  EXPECT_TRUE(first.isNull());
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmAudioCDWriter"));
  ASSERT_NE(openWindow(), nullptr);
  // Reopening makes a second writer and starts over: an empty list and the full load sequence.
  EXPECT_EQ(writersMade_, 2);
  EXPECT_EQ(window_->trackCount(), 0);
  EXPECT_EQ(fake_->log, QStringList({"initialize", "option 1", "refresh"}));
}

TEST_F(AudioCdFixture, TheProgramsEndGivesTheRecorderBackWithoutClosingTheWindow) {
  int uninitialized = 0;
  script_.onUninitialize = [&] { ++uninitialized; };
  ASSERT_NE(openWindow(), nullptr);
  // The program's end gives the recorder back and sets writer() to null while the window stays
  // open. Closing the window afterwards does not uninitialize a second time.
  programend::run();
  EXPECT_EQ(uninitialized, 1);
  EXPECT_EQ(window_->writer(), nullptr);
  EXPECT_TRUE(window_->isVisible());
  window_->close();
  EXPECT_EQ(uninitialized, 1);
}
