// The wizard's steps as a user walks them: the file list of each method, the
// buttons, the tests on entering steps 4 and 5, Finish and Cancel.
#include "ImportFixture.h"

#include "CaseNames.h"
#include "fileimport/FolderTree.h"
#include "TagFiles.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Returns false for a null pointer as well as for a disabled button, so the checks below never
// dereference a wizard button that was not found.
bool enabled(QPushButton* b) { return b && b->isEnabled(); }

// The chooser's first button opens the wizard at step 1 with its defaults: the first import
// method, only Next and Cancel on, separator "-", hours and mix "0", and the OptSafe and
// optCopyNot options chosen.
TEST_F(AudioImportFixture, OpensFromTheImportChooserAtStepOne) {
  defineTrackListWindows();
  QWidget* chooser = WindowRegistry::instance().show("frmAddCD");
  ASSERT_NE(chooser, nullptr);
  QTest::mouseClick(chooser->findChild<QPushButton*>("cmdSelect1"), Qt::LeftButton);
  // The window comes from the registry rather than from openWindow, so the fixture's helpers such
  // as step() and control() act on the window the chooser opened.
  window_ = qobject_cast<AudioImportWindow*>(WindowRegistry::instance().window("frmAudioImport"));
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(window_->windowTitle(), "Importeren van geluidsbestanden");
  EXPECT_EQ(step(), 1);
  EXPECT_TRUE(control<QRadioButton>("optImportMethod0")->isChecked());
  EXPECT_TRUE(enabled(wizardButton("cmdNext")));
  EXPECT_FALSE(enabled(wizardButton("cmdBack")));
  EXPECT_FALSE(enabled(wizardButton("cmdFinish")));
  EXPECT_TRUE(enabled(wizardButton("cmdCancel")));
  EXPECT_EQ(control<QLineEdit>("txtSep")->text(), "-");
  EXPECT_EQ(control<QLineEdit>("txtUren")->text(), "0");
  EXPECT_EQ(control<QLineEdit>("txtMix")->text(), "0");
  EXPECT_TRUE(control<QRadioButton>("OptSafe")->isChecked());
  EXPECT_TRUE(control<QRadioButton>("optCopyNot")->isChecked());
}

// Each method keeps its own folder and filter. The WAV method lists ".wav" in any case. The MPEG
// method lists ".mp3", ".mp2" and ".mpeg", and a link to such a file. Neither lists subfolders,
// folders named like sound files, hidden files or links that lead nowhere.
TEST_F(AudioImportFixture, EachMethodListsItsOwnSoundFilesOfTheChosenFolder) {
  wav("mixed", "b - two.WAV");
  wav("mixed", "A - one.wav");
  mp3("mixed", "c - three.Mp3");
  mp3("mixed", "d - four.mp2");
  mp3("mixed", "e - five.mpeg");
  mp3("mixed", ".hidden - six.mp3");
  // A link to a real file is listed under its own name, as "link - seven.mp3" shows below.
  QFile::link(folder("mixed") + "/c - three.Mp3", folder("mixed") + "/link - seven.mp3");  // read through
  // This link's target does not exist, so it must stay out of the MPEG list.
  QFile::link(folder("mixed") + "/gone.mp3", folder("mixed") + "/link - eight.mp3");      // leads nowhere
  // A folder whose name ends in ".mp3" is not a file and must not be listed.
  folder("mixed/folder.mp3");
  // A file one level down must not appear: only the chosen folder itself is listed.
  wav("mixed/deeper", "f - below.wav");
  folder("empty");

  ASSERT_NE(openWindow(), nullptr);
  next();
  EXPECT_TRUE(control<QGroupBox>("fraWAV1")->isVisible());
  EXPECT_FALSE(control<QGroupBox>("fraMpeg1")->isVisible());
  EXPECT_FALSE(enabled(wizardButton("cmdNext")));  // no folder chosen yet
  chooseFolder(folder("mixed"));
  // "A - one.wav" comes before "b - two.WAV", so the order ignores case, and the ".WAV" extension
  // is matched regardless of case.
  EXPECT_EQ(listedFiles(), (QStringList{"A - one.wav", "b - two.WAV"}));
  EXPECT_EQ(control<QLabel>("lblAantalWav")->text(), "Aantal gevonden bestanden : 2");
  EXPECT_TRUE(enabled(wizardButton("cmdNext")));
  chooseFolder(folder("empty"));
  EXPECT_EQ(control<QLabel>("lblAantalWav")->text(), "Aantal gevonden bestanden : 0");
  EXPECT_FALSE(enabled(wizardButton("cmdNext")));
  // The WAV folder is chosen again so that the return to this method further down finds it still
  // set.
  chooseFolder(folder("mixed"));

  // Another method lists its own folder: none chosen yet, so nothing.
  back();
  click("optImportMethod1");
  next();
  EXPECT_TRUE(control<QGroupBox>("fraMpeg1")->isVisible());
  EXPECT_TRUE(listedFiles().isEmpty());
  EXPECT_FALSE(enabled(wizardButton("cmdNext")));
  chooseFolder(folder("mixed"));
  // Four files match: ".Mp3", ".mp2", ".mpeg" and the working link. ".hidden - six.mp3" and the
  // dangling "link - eight.mp3" are left out.
  EXPECT_EQ(listedFiles(), (QStringList{"c - three.Mp3", "d - four.mp2", "e - five.mpeg", "link - seven.mp3"}));
  EXPECT_EQ(control<QLabel>("lblAantalMP3")->text(), "Aantal gevonden bestanden : 4");
  // And back: the WAV folder chosen before.
  back();
  click("optImportMethod0");
  next();
  EXPECT_EQ(listedFiles(), (QStringList{"A - one.wav", "b - two.WAV"}));
  EXPECT_TRUE(enabled(wizardButton("cmdNext")));
  next();
  // The source folder handed on to later steps ends in a slash.
  EXPECT_EQ(window_->sourceFolder(), folder("mixed") + "/");
}

// The artist tag holds HTML markup, and the label must show it literally rather than render it.
TEST_F(AudioImportFixture, AClickOnAFileShowsItsTagAsPlainText) {
  const QString path = mp3("tagged", "x - y.mp3");
  ASSERT_TRUE(tagMp3(path, TestTags{"<b>Bold</b>", "Titel", "Jazz", 1968}));
  mp3("tagged", "z - untagged.mp3");
  ASSERT_NE(openWindow(), nullptr);
  click("optImportMethod1");
  next();
  chooseFolder(folder("tagged"));
  auto* list = control<QListWidget>("File1");
  // Clicks the centre of the first row, which is "x - y.mp3" because the list is sorted.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(control<QLabel>("lblUitv")->text(), "<b>Bold</b>");
  EXPECT_EQ(control<QLabel>("lblUitv")->textFormat(), Qt::PlainText);
  EXPECT_EQ(control<QLabel>("lblTitel")->text(), "Titel");
  EXPECT_EQ(control<QLabel>("lblJaar")->text(), "1968");
  EXPECT_EQ(control<QLabel>("lblGenre")->text(), "Jazz");
  // The keyboard moves on: the next file's (empty) tag, nothing of the first.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(control<QLabel>("lblUitv")->text(), "");
  EXPECT_EQ(control<QLabel>("lblGenre")->text(), "");
}

// --- Entering step 4: the settings, tested in their order ---

struct SettingsCase {
  const char* name;
  std::function<void(StepThree&)> change;
  // The focus is the object name of the control that should hold the keyboard focus after the
  // message.
  QString message, title, focus;  // empty message: step 4 is entered
  // The text txtMix must hold afterwards, so the check may rewrite the typed value.
  QString mixAfter;
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsOnEnteringStepFour : public AudioImportFixture, public ::testing::WithParamInterface<SettingsCase> {};

// Cases that empty two fields expect only the earlier field's message. Traced through the table,
// the checks run in this order: separator, language, genre, tempo, year, mix, hours.
TEST_P(SettingsOnEnteringStepFour, AreTestedInOrder) {
  const SettingsCase& c = GetParam();
  wav("src", "a - b.wav");
  StepThree v;
  c.change(v);
  walkToStart(false, folder("src"), v);
  if (c.message.isEmpty()) {
    EXPECT_TRUE(messages_->asked().empty());
    EXPECT_EQ(step(), 5);
  } else {
    ASSERT_EQ(messages_->asked().size(), 1u);
    const msg::Asked& a = messages_->asked().front();
    EXPECT_EQ(a.text, c.message);
    EXPECT_EQ(a.title, c.title);
    EXPECT_EQ(a.icon, msg::Icon::Exclamation);
    // A failed check keeps the wizard on the settings step and puts the focus on the offending
    // field.
    EXPECT_EQ(step(), 3);
    const QWidget* focus = window_->focusWidget();
    ASSERT_NE(focus, nullptr);
    // The focus may be on the named control itself or on a widget directly inside it.
    EXPECT_TRUE(focus->objectName() == c.focus || (focus->parentWidget() && focus->parentWidget()->objectName() == c.focus))
        << focus->objectName().toStdString();
  }
  // A valid mix is rewritten as a plain number: "0075" becomes "75", and an empty mix becomes "0".
  // In "hours empty", "010" is already "10" when the hours message appears, so the mix is
  // rewritten before the hours are checked. An invalid mix stays exactly as typed.
  EXPECT_EQ(control<QLineEdit>("txtMix")->text(), c.mixAfter);
}

// The year bounds are inclusive, since 1950 and 2020 pass while 1949 and 2021 fail. The largest
// mix accepted is 2147483647, the top of a signed 32-bit int; 2147483648 is one past it and is
// refused.
const SettingsCase kSettings[] = {
    {"all valid", [](StepThree&) {}, {}, {}, {}, "1500"},
    {"everything empty shows only the separator", [](StepThree& v) { v = StepThree{"", "", "", "", "", "", ""}; },
     "Geef een scheidingsteken op voor de bestandsnaam", "Scheidingsteken ontbreekt", "txtSep", ""},
    {"language", [](StepThree& v) { v.language.clear(); v.genre.clear(); }, "Geef een default-Taal op", "Taal ontbreekt",
     "cobTaal", "1500"},
    {"genre before tempo", [](StepThree& v) { v.genre.clear(); v.tempo.clear(); }, "Geef een default-Genre op",
     "Genre ontbreekt", "cobGenre", "1500"},
    {"tempo", [](StepThree& v) { v.tempo.clear(); }, "Geef een default-Tempo op", "Tempo ontbreekt", "cobTempo", "1500"},
    {"year empty", [](StepThree& v) { v.year.clear(); }, "Geef een jaartal tussen 1950 en 2020 op", "Foutief jaartal",
     "txtJaar", "1500"},
    {"year 1949", [](StepThree& v) { v.year = "1949"; }, "Geef een jaartal tussen 1950 en 2020 op", "Foutief jaartal",
     "txtJaar", "1500"},
    {"year 2021", [](StepThree& v) { v.year = "2021"; }, "Geef een jaartal tussen 1950 en 2020 op", "Foutief jaartal",
     "txtJaar", "1500"},
    {"year of five figures", [](StepThree& v) { v.year = "19990"; }, "Geef een jaartal tussen 1950 en 2020 op",
     "Foutief jaartal", "txtJaar", "1500"},
    {"year 1950 and mix with zeros", [](StepThree& v) { v.year = "1950"; v.mix = "0075"; }, {}, {}, {}, "75"},
    {"year 2020 and empty mix", [](StepThree& v) { v.year = "2020"; v.mix = ""; }, {}, {}, {}, "0"},
    {"mix beyond 32 bits", [](StepThree& v) { v.mix = "2147483648"; }, "Geef een standaard mix in milliseconden op",
     "Foutieve mix", "txtMix", "2147483648"},
    {"mix before hours", [](StepThree& v) { v.mix = "99999999999999999999"; v.hours.clear(); },
     "Geef een standaard mix in milliseconden op", "Foutieve mix", "txtMix", "99999999999999999999"},
    {"largest mix", [](StepThree& v) { v.mix = "2147483647"; }, {}, {}, {}, "2147483647"},
    {"hours empty", [](StepThree& v) { v.hours.clear(); v.mix = "010"; }, "Geef het minimum aantal uren tussen 2 tracks op",
     "Uren ontbreken", "txtUren", "10"},
    {"hours 0 pass", [](StepThree& v) { v.hours = "0"; }, {}, {}, {}, "1500"},
    {"separator of several characters", [](StepThree& v) { v.separator = " -- "; }, {}, {}, {}, "1500"},
};
INSTANTIATE_TEST_SUITE_P(Wizard, SettingsOnEnteringStepFour, ::testing::ValuesIn(kSettings), ReadableName());

// Typing "1a9-8 7." into each number box leaves only "1987": letters, the minus sign, the blank
// and the dot are dropped.
TEST_F(AudioImportFixture, NumberBoxesSwallowEverythingButNumerals) {
  ASSERT_NE(openWindow(), nullptr);
  for (const char* name : {"txtJaar", "txtUren", "txtMix"}) {
    type(name, "1a9-8 7.");
    EXPECT_EQ(control<QLineEdit>(name)->text(), "1987") << name;
  }
}

// --- Entering step 5: the destination of a copy ---

struct DestinationCase {
  const char* name;
  // A function of the fixture rather than a fixed path, so a case can build folders or links under
  // the test's own root before the check runs.
  std::function<QString(AudioImportFixture&)> destination;
  QString message;  // empty: step 5 is entered
};
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

class DestinationOnEnteringStepFive : public AudioImportFixture,
                                      public ::testing::WithParamInterface<DestinationCase> {
 public:
  QString source() { return folder("Muziek/bron"); }
};

// The destination is compared with the source after resolving a trailing slash, "..", and links,
// but a name that differs only in case counts as another folder. A destination that is missing,
// relative or a file gets its own message. Every refusal is titled "Foutmelding" and keeps the
// wizard at step 4.
TEST_P(DestinationOnEnteringStepFive, IsAnotherExistingFolder) {
  const DestinationCase& c = GetParam();
  wav("Muziek/bron", "a - b.wav");
  wav("Muziek/bron", "c - d.wav");
  walkToStart(false, source(), {}, c.destination(*this));
  if (c.message.isEmpty()) {
    EXPECT_TRUE(messages_->asked().empty());
    EXPECT_EQ(step(), 5);
  } else {
    ASSERT_EQ(messages_->asked().size(), 1u);
    EXPECT_EQ(messages_->asked().front().text, c.message);
    EXPECT_EQ(messages_->asked().front().title, "Foutmelding");
    EXPECT_EQ(messages_->asked().front().icon, msg::Icon::Exclamation);
    EXPECT_EQ(step(), 4);
  }
  // Either way the progress is set up and Start is on.
  EXPECT_EQ(control<QLCDNumber>("ledAantal")->intValue(), 2);
  EXPECT_EQ(control<QProgressBar>("barAantal")->maximum(), 2);
  EXPECT_EQ(control<QProgressBar>("barAantal")->value(), 0);
  EXPECT_TRUE(control<QPushButton>("cmdStart")->isEnabled());
}

const DestinationCase kDestinations[] = {
    {"another folder", [](AudioImportFixture& f) { return f.folder("doel"); }, {}},
    {"another folder with a trailing slash", [](AudioImportFixture& f) { return f.folder("doel") + "/"; }, {}},
    {"the source", [](AudioImportFixture& f) { return f.folder("Muziek/bron"); },
     "Bestemming kan niet hetzelfde zijn als bron !"},
    {"the source with a trailing slash", [](AudioImportFixture& f) { return f.folder("Muziek/bron") + "/"; },
     "Bestemming kan niet hetzelfde zijn als bron !"},
    {"the source through dot-dot", [](AudioImportFixture& f) { return f.folder("Muziek/andere") + "/../bron"; },
     "Bestemming kan niet hetzelfde zijn als bron !"},
    {"the source through a link",
     [](AudioImportFixture& f) {
       // The link sits outside "Muziek" but points at the source, so only resolving links reveals
       // that the two are the same folder.
       const QString link = f.folder("") + "/snelkoppeling";
       QFile::link(f.folder("Muziek/bron"), link);
       return link;
     },
     "Bestemming kan niet hetzelfde zijn als bron !"},
    {"a name differing in case is another folder", [](AudioImportFixture& f) { return f.folder("Muziek/BRON"); }, {}},
    {"a folder that does not exist", [](AudioImportFixture& f) { return f.folder("") + "/nergens"; },
     "U dient een geldige bestemming op te geven"},
    {"a relative folder", [](AudioImportFixture&) { return QStringLiteral("doel"); },
     "U dient een geldige bestemming op te geven"},
    {"a file", [](AudioImportFixture& f) { return f.wav("", "los.wav"); }, "U dient een geldige bestemming op te geven"},
};
INSTANTIATE_TEST_SUITE_P(Wizard, DestinationOnEnteringStepFive, ::testing::ValuesIn(kDestinations), ReadableName());

// With files left in place there is no destination to check. On the last step Next is off and Back
// is on.
TEST_F(AudioImportFixture, LeavingFilesInPlaceTestsNoDestination) {
  wav("src", "a - b.wav");
  ASSERT_NE(openWindow(), nullptr);
  walkToStart(false, folder("src"));
  EXPECT_EQ(step(), 5);
  EXPECT_TRUE(messages_->asked().empty());
  EXPECT_FALSE(enabled(wizardButton("cmdNext")));
  EXPECT_TRUE(enabled(wizardButton("cmdBack")));
}

// The destination frame is shown only while optCopy is chosen. The browse button asks for a folder
// through the scripted messages, and its answer replaces whatever was typed. Hiding the frame
// again leaves the text alone.
TEST_F(AudioImportFixture, TheDestinationFrameFollowsTheCopyOptionAndKeepsItsText) {
  wav("src", "a - b.wav");
  walkToStart(false, folder("src"));
  back();
  ASSERT_EQ(step(), 4);
  auto* frame = control<QGroupBox>("fraDoel");
  EXPECT_TRUE(frame->isHidden());
  click("optCopy");
  EXPECT_FALSE(frame->isHidden());
  type("txtDest", "/ergens");
  // Queues a single answer, so the second click on cmdDest gets none and counts as cancelled.
  messages_->answerText(folder("gekozen"));
  click("cmdDest");
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked().front().text, "Geef een doelbestemming op");
  EXPECT_EQ(control<QLineEdit>("txtDest")->text(), folder("gekozen"));
  click("cmdDest");  // cancelled: the text stays
  EXPECT_EQ(control<QLineEdit>("txtDest")->text(), folder("gekozen"));
  click("optCopyNot");
  EXPECT_TRUE(frame->isHidden());
  EXPECT_EQ(control<QLineEdit>("txtDest")->text(), folder("gekozen"));
}

// Step 1 starts with the focus on the first method, and Down moves the choice to the second.
// Return acts as Next. In the folder tree, Down lists the selected folder and Return stays on step
// 2. Return in the file list moves on, and Escape closes the window.
TEST_F(AudioImportFixture, TheKeyboardWalksTheWizard) {
  mp3("mp3", "a - b.mp3");
  ASSERT_NE(openWindow(), nullptr);
  QWidget* focus = window_->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), "optImportMethod0");
  QTest::keyClick(focus, Qt::Key_Down);
  EXPECT_TRUE(control<QRadioButton>("optImportMethod1")->isChecked());
  QTest::keyClick(window_->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(step(), 2);
  // Into the folder list, down to the folder, Return lists it; Return again is Next.
  auto* tree = control<FolderTree>("dirMP3");
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Down);
  EXPECT_EQ(listedFiles(), QStringList{"a - b.mp3"});
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(step(), 2);
  QTest::keyClick(control<QListWidget>("File1"), Qt::Key_Return);
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(window_->focusWidget()->objectName(), "txtSep");
  QTest::keyClick(window_->focusWidget(), Qt::Key_Escape);
  // Runs the pending deletions so that the registry no longer reports the closed window as loaded.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmAudioImport"));
  // The window has been deleted, so the fixture must not keep a pointer to it.
  window_ = nullptr;
}

// Cancel closes the window from step 2 without asking anything first.
TEST_F(AudioImportFixture, CancelClosesTheWindowAtAnyStep) {
  ASSERT_NE(openWindow(), nullptr);
  next();
  click("cmdCancel");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmAudioImport"));
  EXPECT_TRUE(messages_->asked().empty());
}

}  // namespace
