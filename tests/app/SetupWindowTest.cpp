/*
 * Checks the setup window against a known settings file: the fixture writes the file and loads it
 * into the settings record, and each test opens the window through the window registry, drives its
 * controls by object name and reads back three places. Those places are the controls, the
 * in-memory record from settings(), and the file itself through ini() or iniBytes(). Spin arrows
 * and keys change the record at once, while only cmdSave writes the file and then asks for a
 * restart. Message boxes are not shown but recorded in msgs, which also supplies answers to folder
 * prompts. The keyboard fixtures open the window inside a shown and active main window so that
 * focus and key events behave as in use.
 */
#include "AppTestSupport.h"

#include "app/MainWindow.h"
#include "app/SetupWindow.h"
#include "app/WaveOut.h"
#include "core/IniFile.h"
#include "widgets/LedWidgets.h"
#include "widgets/WindowRegistry.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture whose file holds every key the window shows, each with a distinct value, so that a
// control showing the wrong key or a default is caught.
class SetupTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The file must exist before loadSettings(), because the record is filled from it. The values
    // to remember are Buffers 12, Buffer_Size 4096, Card 1, Callback 0, ClassHour 5 and HitsHour
    // 3.
    inst.writeIni(QStringLiteral(
                      "[Files]\r\nDatabasepath=%1\r\nExportPath=%2\r\n"
                      "[Audio Players]\r\nBuffers=12\r\nBuffer_Size=4096\r\nCard=1\r\nCallback=0\r\n"
                      "[Defaults]\r\nClassHour=5\r\nHitsHour=3\r\n"
                      "[Export]\r\nAutoExport=1\r\nLongExport=0\r\nSynchro=1\r\nShowList=0\r\nSyncLoc=/srv/sync\r\n")
                      .arg(inst.dbFolder(), inst.exportFolder()));
    inst.loadSettings();
  }
  // qobject_cast yields nullptr when the registry shows something other than a SetupWindow, which
  // the tests catch with ASSERT_NE.
  SetupWindow* open() { return qobject_cast<SetupWindow*>(WindowRegistry::instance().show(wnd::kSetup)); }
  // The arrow is looked up by its object name, so a spin's buttons must be named exactly "up" and
  // "down" for these tests to reach them.
  static void step(QWidget* spin, const char* direction) {
    QWidget* arrow = spin ? spin->findChild<QToolButton*>(QString::fromLatin1(direction)) : nullptr;
    click(arrow);
  }
  // Reads the file anew on every call, so it shows what is on disk and never the record in memory.
  QString ini(const char* section, const char* key) const { return IniFile(inst.iniPath()).read(section, key); }
};

TEST_F(SetupTest, LoadShowsTheSettingsRecord) {
  SetupWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Programmainstellingen");
  auto* tabs = child<QTabWidget>(w, "tabSetup");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->currentIndex(), 0);
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  EXPECT_EQ(captions, (QStringList{"Bestandslocaties", "Defaults/Synchro", "Geluid", "Tools 1", "Tools 2", "MP3-Encoder"}));
  EXPECT_EQ(child<QLineEdit>(w, "txtDataBasePath")->text(), inst.dbFolder());
  EXPECT_EQ(child<QLineEdit>(w, "txtExportPath")->text(), inst.exportFolder());
  // Displays are padded on the left: 12 shows as " 12" and 3 as "  3".
  EXPECT_EQ(child<LedSpin>(w, "ledBuffers")->displayText(), " 12");
  EXPECT_EQ(child<LedSpin>(w, "ledBuffSize")->value(), 4096);
  // Card 1 is the second test device and Callback 0 is the first mode name; the spin tests below
  // walk the full lists.
  EXPECT_EQ(child<QLabel>(w, "ledCard")->text(), "Headphones");
  EXPECT_EQ(child<QLabel>(w, "ledCallback")->text(), "Windows");
  EXPECT_EQ(child<LedSpin>(w, "ledClas")->value(), 5);
  EXPECT_EQ(child<LedSpin>(w, "ledHits")->displayText(), "  3");
  EXPECT_TRUE(child<QCheckBox>(w, "chkExport")->isChecked());
  EXPECT_FALSE(child<QCheckBox>(w, "chkLongExport")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(w, "chkSync")->isChecked());
  EXPECT_FALSE(child<QCheckBox>(w, "chkLijst")->isChecked());
  EXPECT_EQ(child<QLineEdit>(w, "txtSync")->text(), "/srv/sync");
  for (const char* name : {"cmdPath", "cmdExportPath", "cmdSync", "cmdSave", "cmdExit", "cmdWis", "cmdIndex", "cmdTAG",
                           "cmdResetAantal", "cmdResetLaatst", "barStat", "updCard", "updCallBack"})
    EXPECT_NE(child<QWidget>(w, name), nullptr) << name;
  EXPECT_EQ(child<QWidget>(w, "cmdSave")->toolTip(), "Wijzigingen bewaren");
  EXPECT_EQ(child<QWidget>(w, "cmdTAG")->toolTip(), "TAG-Database heropbouwen ");
  // Loading a valid file raises no message box at all.
  EXPECT_TRUE(msgs.asked().empty());
}

// With an empty device list the window warns once and still opens, and the record's -1 survives a
// save unchanged.
TEST_F(SetupTest, NoSoundDeviceSaysSoAndTheWindowGoesOn) {
  waveout::setTestDevices(QStringList{});
  settings().playerDevice = -1;
  SetupWindow* w = open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(msgs.texts(), QStringList{"Kan geen geluidskaart vinden !"});
  EXPECT_EQ(msgs.asked()[0].title, "Foutmelding");
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_EQ(child<QLabel>(w, "ledCard")->text(), waveout::name(-1));
  click(child<QWidget>(w, "cmdSave"));
  EXPECT_EQ(ini("Audio Players", "Card"), "-1");
}

// Starting from device 1, three downs reach -1 and stop there, and four ups reach 2 and stop
// there. Each step changes the record at once, with no save.
TEST_F(SetupTest, CardSpinStartsAtTheStoredDeviceAndChangesTheRecordAtOnce) {
  SetupWindow* w = open();
  auto* spin = child<QWidget>(w, "updCard");
  const struct {
    const char* arrow;
    int device;
    const char* name;
  } steps[] = {{"down", 0, "Speakers"}, {"down", -1, "Standaard geluidskaart"}, {"down", -1, "Standaard geluidskaart"},
               {"up", 0, "Speakers"},   {"up", 1, "Headphones"},               {"up", 2, "HDMI"},
               {"up", 2, "HDMI"}};
  for (const auto& s : steps) {
    step(spin, s.arrow);
    EXPECT_EQ(settings().playerDevice, s.device) << s.arrow;
    EXPECT_EQ(child<QLabel>(w, "ledCard")->text(), s.name) << s.arrow;
  }
}

// The callback mode runs from 0 to 2 and clamps at both ends, so the second up at 2 leaves
// "Thread"; a save then writes the record's 2.
TEST_F(SetupTest, CallbackSpinChangesTheRecordAndSaveWritesIt) {
  SetupWindow* w = open();
  auto* spin = child<QWidget>(w, "updCallBack");
  const struct {
    const char* arrow;
    int mode;
    const char* name;
  } steps[] = {{"down", 0, "Windows"}, {"up", 1, "Callback"}, {"up", 2, "Thread"}, {"up", 2, "Thread"}};
  for (const auto& s : steps) {
    step(spin, s.arrow);
    EXPECT_EQ(settings().playerCallbackMode, s.mode) << s.arrow;
    EXPECT_EQ(child<QLabel>(w, "ledCallback")->text(), s.name) << s.arrow;
  }
  click(child<QWidget>(w, "cmdSave"));
  EXPECT_EQ(ini("Audio Players", "Callback"), "2");
}

// Starting values traced: ClassHour 5 with two ups gives 7, HitsHour 3 with one down gives 2,
// Callback 0 with one up gives 1, and Card 1 with one down gives 0.
TEST_F(SetupTest, LiveChangesReachTheRecordButNotTheFile) {
  const QByteArray before = iniBytes();
  SetupWindow* w = open();
  step(child<LedSpin>(w, "ledClas")->spin(), "up");
  step(child<LedSpin>(w, "ledClas")->spin(), "up");
  step(child<LedSpin>(w, "ledHits")->spin(), "down");
  step(child<LedSpin>(w, "ledBuffers")->spin(), "up");
  step(child<QWidget>(w, "updCallBack"), "up");
  step(child<QWidget>(w, "updCard"), "down");
  retype(child<QLineEdit>(w, "txtDataBasePath"), "/elsewhere");
  child<QCheckBox>(w, "chkLijst")->click();
  EXPECT_EQ(settings().classicsGapHours, 7);
  EXPECT_EQ(settings().hitsGapHours, 2);
  EXPECT_EQ(settings().playerCallbackMode, 1);
  EXPECT_EQ(settings().playerDevice, 0);
  // The buffer step shows in the window, but the record keeps 12, as the trailing comment says.
  EXPECT_EQ(settings().playerBufferCount, 12);  // only at the next start after a save
  // A typed database folder does not reach the record live, unlike the spins.
  EXPECT_EQ(settings().databaseFolder, inst.dbFolder());
  click(child<QWidget>(w, "cmdExit"));
  // Leaving through cmdExit writes nothing, even after changes.
  EXPECT_EQ(iniBytes(), before);
  EXPECT_TRUE(msgs.asked().empty());

  // Shown again after closing: the window shows the record's new values.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The deferred delete above is needed so that the closed window is really gone and open() builds
  // a new one that reads the record.
  w = open();
  EXPECT_EQ(child<LedSpin>(w, "ledClas")->value(), 7);
  EXPECT_EQ(child<LedSpin>(w, "ledHits")->value(), 2);
  EXPECT_EQ(child<QLabel>(w, "ledCallback")->text(), "Callback");
  EXPECT_EQ(child<QLabel>(w, "ledCard")->text(), "Speakers");
  // The box shows the record's folder again, not the "/elsewhere" typed before closing.
  EXPECT_EQ(child<QLineEdit>(w, "txtDataBasePath")->text(), inst.dbFolder());
}

// The sync folder is created first because a save keeps the stored sync folder when the typed one
// is missing, as the second half of this test shows.
TEST_F(SetupTest, SaveWritesTheFileAndAsksForARestart) {
  QDir().mkpath(inst.path("sync here"));
  SetupWindow* w = open();
  retype(child<QLineEdit>(w, "txtDataBasePath"), "  /new/db  ");
  retype(child<QLineEdit>(w, "txtExportPath"), " /new/export");
  retype(child<QLineEdit>(w, "txtSync"), inst.path("sync here"));
  step(child<LedSpin>(w, "ledBuffers")->spin(), "up");
  step(child<LedSpin>(w, "ledBuffSize")->spin(), "up");
  step(child<LedSpin>(w, "ledHits")->spin(), "up");
  child<QCheckBox>(w, "chkExport")->click();
  child<QCheckBox>(w, "chkLongExport")->click();
  child<QCheckBox>(w, "chkLijst")->click();
  click(child<QWidget>(w, "cmdSave"));
  // Exactly one restart prompt is shown after a successful save.
  ASSERT_EQ(msgs.texts(), QStringList{"Start het programma opnieuw !"});
  EXPECT_EQ(msgs.asked()[0].title, "Herstarten");
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
  const struct {
    const char* section;
    const char* key;
    QString value;
  } keys[] = {{"Files", "Databasepath", "/new/db"},   {"Files", "ExportPath", "/new/export"},
              {"Audio Players", "Buffers", "13"},     {"Audio Players", "Buffer_Size", "5120"},
              {"Audio Players", "Card", "1"},         {"Audio Players", "Callback", "0"},
              {"Defaults", "ClassHour", "5"},         {"Defaults", "HitsHour", "4"},
              {"Export", "AutoExport", "0"},          {"Export", "LongExport", "1"},
              {"Export", "Synchro", "1"},             {"Export", "ShowList", "1"},
              {"Export", "SyncLoc", inst.path("sync here")}};
  for (const auto& k : keys) EXPECT_EQ(ini(k.section, k.key), k.value) << k.key;
  // The folders and switches take effect at the next start.
  EXPECT_EQ(settings().databaseFolder, inst.dbFolder());
  EXPECT_TRUE(settings().exportNewTracks);
  EXPECT_TRUE(w->isVisible());

  // Saving again writes again and asks again; a sync folder that does not
  // exist leaves the stored one.
  retype(child<QLineEdit>(w, "txtSync"), inst.path("missing"));
  retype(child<QLineEdit>(w, "txtDataBasePath"), "/third");
  click(child<QWidget>(w, "cmdSave"));
  EXPECT_EQ(msgs.texts(), (QStringList{"Start het programma opnieuw !", "Start het programma opnieuw !"}));
  EXPECT_EQ(ini("Files", "Databasepath"), "/third");
  EXPECT_EQ(ini("Export", "SyncLoc"), inst.path("sync here"));
}

// The same three-part check runs for each of the three folder buttons; because nothing is saved,
// the file must end byte-for-byte as it began.
TEST_F(SetupTest, AFolderButtonPutsTheChosenFolderInItsBoxAndRefusesALineBreak) {
  const struct {
    const char* button;
    const char* box;
    const char* instruction;
  } choosers[] = {{"cmdPath", "txtDataBasePath", "Geef de locatie van de databasebestanden"},
                  {"cmdExportPath", "txtExportPath", "Geef de locatie van het exportbestand"},
                  {"cmdSync", "txtSync", "Geef de locatie van de synchronisatie-bestanden"}};
  const QByteArray before = iniBytes();
  for (const auto& c : choosers) {
    SetupWindow* w = open();
    auto* box = child<QLineEdit>(w, c.box);
    retype(box, "/start/here");
    // Cancelled: the box stays as it was.
    msgs.clear();
    // With no answer set, the folder prompt counts as cancelled, so the box must keep its text.
    click(child<QWidget>(w, c.button));
    ASSERT_EQ(msgs.asked().size(), 1u) << c.button;
    EXPECT_EQ(msgs.asked()[0].kind, msg::Kind::Folder);
    EXPECT_EQ(msgs.asked()[0].text, c.instruction);
    EXPECT_EQ(msgs.asked()[0].start, "/start/here");
    EXPECT_EQ(box->text(), "/start/here");
    // An empty box starts in the program folder; the choice lands in the box.
    retype(box, "");
    msgs.clear();
    msgs.answerText("/chosen/folder");
    click(child<QWidget>(w, c.button));
    // An empty box makes the prompt start in the program folder rather than at an empty path.
    EXPECT_EQ(msgs.asked()[0].start, inst.programFolder()) << c.button;
    EXPECT_EQ(box->text(), "/chosen/folder");
    // A folder name with a line break is refused.
    msgs.clear();
    msgs.answerText("/chosen\nfolder");
    click(child<QWidget>(w, c.button));
    // A refused name adds an error box after the folder prompt and leaves the previous choice in
    // the box.
    ASSERT_EQ(msgs.asked().size(), 2u);
    EXPECT_EQ(msgs.asked()[1].title, "Foutmelding");
    EXPECT_EQ(box->text(), "/chosen/folder");
  }
  EXPECT_EQ(iniBytes(), before);
}

TEST_F(SetupTest, LineBreakInATypedFolderWritesNothing) {
  const QByteArray before = iniBytes();
  SetupWindow* w = open();
  // setText bypasses typing, so a pasted CR LF reaches the box; the save must refuse it before
  // anything is written.
  child<QLineEdit>(w, "txtExportPath")->setText("/a\r\nb");  // pasted
  click(child<QWidget>(w, "cmdSave"));
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].title, "Foutmelding");
  EXPECT_EQ(iniBytes(), before);
}

TEST_F(SetupTest, UnwritableSettingsFileIsReportedNotSaved) {
  QFile::remove(inst.iniPath());
  // A folder standing at the settings file's path makes the write fail.
  QDir().mkpath(inst.iniPath());  // a folder where the file should be
  SetupWindow* w = open();
  click(child<QWidget>(w, "cmdSave"));
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Critical);
  // A failed write reports a critical error and must not also ask for a restart.
  EXPECT_FALSE(msgs.sawText("Start het programma opnieuw !"));
}

// Toolbar button 5 opens the setup window.
TEST_F(SetupTest, ToolbarButtonBringsTheOpenWindowForward) {
  MainWindow main;
  main.button(5)->trigger();
  auto* w = qobject_cast<SetupWindow*>(WindowRegistry::instance().window(wnd::kSetup));
  ASSERT_NE(w, nullptr);
  retype(child<QLineEdit>(w, "txtDataBasePath"), "/typed");
  // Triggering button 5 again brings the same window forward without rebuilding it, so the typed
  // text survives.
  main.button(5)->trigger();
  EXPECT_EQ(WindowRegistry::instance().window(wnd::kSetup), w);
  EXPECT_EQ(child<QLineEdit>(w, "txtDataBasePath")->text(), "/typed");
  // Leaving closes the window and its frame in the main window.
  click(child<QWidget>(w, "cmdExit"));
  // The closed window and its MDI frame only disappear once deferred deletes are processed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded(wnd::kSetup));
  EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}

// Keyboard use: Tab walks the window's controls in their order; the spin
// buttons show the focus and step with the arrow keys.
class SetupKeyboard : public SetupTest {
 protected:
  // The main window is shown and made active because focus changes and key clicks need an active
  // top-level window.
  SetupWindow* openInMain() {
    main_ = std::make_unique<MainWindow>();
    main_->show();
    main_->button(5)->trigger();
    QApplication::setActiveWindow(main_.get());
    return qobject_cast<SetupWindow*>(WindowRegistry::instance().window(wnd::kSetup));
  }
  // Presses Tab from the focused control; the control that has the focus then.
  static QWidget* tab() {
    // The key goes to whichever control holds focus, so a caller must set focus first or the press
    // lands nowhere useful.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
  }
  std::unique_ptr<MainWindow> main_;
};

TEST_F(SetupKeyboard, TabReachesEachDotsButtonAfterItsBox) {
  SetupWindow* w = openInMain();
  ASSERT_NE(w, nullptr);
  const struct {
    int tab;
    const char* box;
    const char* button;
  } rows[] = {{0, "txtDataBasePath", "cmdPath"}, {0, "txtExportPath", "cmdExportPath"}, {1, "txtSync", "cmdSync"}};
  for (const auto& r : rows) {
    child<QTabWidget>(w, "tabSetup")->setCurrentIndex(r.tab);
    child<QWidget>(w, r.box)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), child<QWidget>(w, r.box)) << r.box;
    EXPECT_EQ(tab(), child<QWidget>(w, r.button)) << r.box;
  }
  // From the first button the next box follows.
  child<QTabWidget>(w, "tabSetup")->setCurrentIndex(0);
  child<QWidget>(w, "cmdPath")->setFocus();
  EXPECT_EQ(tab(), child<QWidget>(w, "txtExportPath"));
}

struct SpinKeyCase {
  const char* name;     // the control
  // Index of the tab page that holds the control, which must be current before Tab can reach it.
  int tab;
  Qt::Key key;
  int value;            // after the key
  // An empty string skips the display check.
  const char* display;  // the display beside it afterwards
};

// Makes gtest print only the control's name when describing a failing parameter.
void PrintTo(const SpinKeyCase& c, std::ostream* os) { *os << c.name; }

class SetupSpinKeys : public SetupKeyboard, public ::testing::WithParamInterface<SpinKeyCase> {};

TEST_P(SetupSpinKeys, TabReachesTheSpinWhichShowsTheFocusAndAnswersTheKey) {
  const SpinKeyCase c = GetParam();
  SetupWindow* w = openInMain();
  ASSERT_NE(w, nullptr);
  child<QTabWidget>(w, "tabSetup")->setCurrentIndex(c.tab);
  QWidget* control = child<QWidget>(w, c.name);
  ASSERT_NE(control, nullptr);
  // A control that hands its focus to an inner widget is checked through that widget, since that
  // is what Tab lands on.
  QWidget* spin = control->focusProxy() ? control->focusProxy() : control;
  const QImage unfocused = spin->grab().toImage();
  // Tab from the tab page's row of tabs until the spin has the focus.
  child<QTabWidget>(w, "tabSetup")->tabBar()->setFocus();
  // The loop is capped at 20 presses so that a control missing from the tab chain fails the
  // assertion instead of spinning forever.
  for (int i = 0; i < 20 && QApplication::focusWidget() != spin; ++i) tab();
  ASSERT_EQ(QApplication::focusWidget(), spin) << "Tab never reached " << c.name;
  // Comparing two grabs of the same widget shows that gaining focus changed how it is drawn.
  EXPECT_TRUE(spin->grab().toImage() != unfocused) << "no focus shown";
  QTest::keyClick(spin, c.key);
  EXPECT_EQ(control->property("value").toInt(), c.value);
  if (*c.display) {
    QLabel* display = qobject_cast<QLabel*>(control->findChild<QLabel*>("display"));
    // Spin buttons have no "display" child of their own, so their label is the separate ledCard or
    // ledCallback.
    if (!display) display = child<QLabel>(w, QByteArray(c.name) == "updCard" ? "ledCard" : "ledCallback");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->property("text").toString(), c.display);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spins, SetupSpinKeys,
    ::testing::Values(SpinKeyCase{"ledClas", 1, Qt::Key_Up, 6, "  6"}, SpinKeyCase{"ledHits", 1, Qt::Key_Down, 2, "  2"},
                      SpinKeyCase{"ledBuffers", 2, Qt::Key_PageUp, 22, " 22"},
                      SpinKeyCase{"ledBuffSize", 2, Qt::Key_Up, 5120, "  5120"},
                      SpinKeyCase{"updCallBack", 2, Qt::Key_Up, 1, "Callback"},
                      SpinKeyCase{"updCard", 2, Qt::Key_Down, 0, "Speakers"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupKeyboard, ArrowKeysChangeTheRecordLikeTheArrows) {
  SetupWindow* w = openInMain();
  ASSERT_NE(w, nullptr);
  child<QTabWidget>(w, "tabSetup")->setCurrentIndex(1);
  QWidget* clas = child<LedSpin>(w, "ledClas")->spin();
  clas->setFocus();
  QTest::keyClick(clas, Qt::Key_Up);
  QTest::keyClick(clas, Qt::Key_Up);
  // Traced: 5 with two ups gives 7, and a page of 10 down would give -3, so it clamps at 0.
  QTest::keyClick(clas, Qt::Key_PageDown);  // ten down stops at 0
  EXPECT_EQ(settings().classicsGapHours, 0);
  QTest::keyClick(clas, Qt::Key_Up);
  EXPECT_EQ(settings().classicsGapHours, 1);
}

TEST_F(SetupTest, ControlsTellTheirStateAsPropertiesAndToAccessibility) {
  SetupWindow* w = open();
  auto* clas = child<LedSpin>(w, "ledClas");
  EXPECT_EQ(clas->property("value").toInt(), 5);
  EXPECT_EQ(clas->property("text").toString(), "  5");
  // Setting the "value" property goes through the same path as a step, so it updates both the
  // record and the padded text.
  clas->setProperty("value", 42);
  EXPECT_EQ(settings().classicsGapHours, 42);  // as a step would
  EXPECT_EQ(clas->property("text").toString(), " 42");
  auto* callback = child<SpinButton>(w, "updCallBack");
  EXPECT_EQ(callback->property("value").toInt(), 0);
  EXPECT_EQ(callback->property("maximum").toInt(), 2);
  EXPECT_EQ(child<QLabel>(w, "ledCallback")->property("text").toString(), "Windows");

  // The card spin reports itself as a spin box whose value and range are the record's device 1
  // within -1 to 2, matching the arrow test's limits.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child<SpinButton>(w, "updCard"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::SpinBox);
  EXPECT_EQ(a->text(QAccessible::Value), "1");
  ASSERT_NE(a->valueInterface(), nullptr);
  EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 1);
  EXPECT_EQ(a->valueInterface()->minimumValue().toInt(), -1);
  EXPECT_EQ(a->valueInterface()->maximumValue().toInt(), 2);
}

}  // namespace
