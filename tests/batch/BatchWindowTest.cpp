// The batch window as it opens and as the user fills its template.
#include "BatchFixture.h"
#include "batch/ChoiceCombo.h"
#include "batch/PieGauge.h"
#include "data/Schema.h"
#include "widgets/LookupCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

namespace {

// Adds nothing to BatchFixture; it only gives the window tests a suite of their own.
class BatchWindowTest : public BatchFixture {};

TEST_F(BatchWindowTest, OpensFromTheListWithItsTemplateCleared) {
  // The languages go in out of alphabetical order, so the first entry being "Engels" shows that
  // the drop-down sorts by name rather than by insertion order.
  Database ref = install_->open("data.mdb");
  ref.insert("Talen", Row{{"Taal", "Nederlands"}});
  ref.insert("Talen", Row{{"Taal", "Engels"}});
  ASSERT_TRUE(openBatch());
  EXPECT_EQ(batch()->windowTitle(), "Globale bewerking");
  EXPECT_TRUE(control<QRadioButton>("OptAll")->isChecked());
  // Every check box starts cleared, the delete boxes included, whatever an earlier window held.
  for (QCheckBox* box : batch()->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  for (const char* name : {"txtUren", "txtJaar", "txtIntro", "txtCue", "txtOuttro", "txtMix"}) {
    // Each number box starts at "0" and is right-aligned.
    EXPECT_EQ(control<QLineEdit>(name)->text(), "0") << name;
    EXPECT_TRUE(control<QLineEdit>(name)->alignment() & Qt::AlignRight) << name;
  }
  for (const char* name : {"cobMood", "cobScore", "cobType", "cobTaal", "cobTempo", "cobGenre", "cobStem", "cobFades"}) {
    EXPECT_EQ(control<QComboBox>(name)->currentText(), "") << name;
    // An index of -1 with empty text means that no entry is chosen, even in lists that do have
    // entries.
    EXPECT_EQ(control<QComboBox>(name)->currentIndex(), -1) << name;
  }
  EXPECT_EQ(control<QComboBox>("cobMood")->count(), 6);
  EXPECT_EQ(control<QComboBox>("cobScore")->itemText(10), "10");
  EXPECT_EQ(control<QComboBox>("cobType")->itemText(2), "Bewaartracks");
  EXPECT_EQ(control<QComboBox>("cobTaal")->itemText(0), "Engels");  // by name
  EXPECT_TRUE(control<PieGauge>("barAantal")->isVisible());
  EXPECT_EQ(control<QWidget>("cdmStart")->toolTip(), "Start globale verwerking");
  EXPECT_EQ(control<QWidget>("cmdStop")->toolTip(), "Verlaat dit scherm");
  // withJournal() is not called here, so the default settings leave no journal open.
  EXPECT_FALSE(batch()->syncOpen());
}

// enabled is the Synchro setting, folder says whether sync/data exists, and file says whether
// quarsync.mdb has been created in it.
struct SyncCase {
  const char* name;
  bool enabled;
  bool folder;
  bool file;
};
void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class BatchJournalOpening : public BatchFixture, public ::testing::WithParamInterface<SyncCase> {};

// The window opens a journal only when all three hold, and it opens silently in every case: a
// missing folder or file brings no message.
TEST_P(BatchJournalOpening, OpensOnlyAJournalThatIsThere) {
  const SyncCase& c = GetParam();
  const QString folder = install_->path("sync");
  if (c.folder) QDir().mkpath(folder + "/data");
  if (c.file) schema::createDatabase(folder + "/data/quarsync.mdb", schema::DbFile::Sync);
  // The ini is written with CRLF line ends and must be reloaded before the window opens, so the
  // window reads the new sync settings.
  install_->writeDefaultIni(QStringLiteral("Synchro=%1\r\nSyncLoc=%2\r\n").arg(c.enabled ? "1" : "0", folder));
  install_->loadSettings();
  ASSERT_TRUE(openBatch());
  EXPECT_EQ(batch()->syncOpen(), c.enabled && c.folder && c.file);
  EXPECT_TRUE(messages_->asked().empty());
}

// folder_missing also has file false, because the file could only be created inside that folder.
INSTANTIATE_TEST_SUITE_P(Batch, BatchJournalOpening,
                         ::testing::Values(SyncCase{"on", true, true, true}, SyncCase{"switched_off", false, true, true},
                                           SyncCase{"folder_missing", true, false, false},
                                           SyncCase{"file_missing", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchWindowTest, NumberBoxesTakeOnlyFigures) {
  ASSERT_TRUE(openBatch());
  auto* box = control<QLineEdit>("txtUren");
  box->setFocus();
  box->selectAll();
  // Of "1a-,. 2" only the digits survive, giving "12". Escape neither clears the box nor restores
  // "0", and Backspace then removes the last digit.
  QTest::keyClicks(box, "1a-,. 2");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(box->text(), "12");
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), "1");
}

// The box may show typed text after focus leaves, but chosen() drops to -1. The template follows
// chosen(), not the text, so moodIndex is -1 as well.
TEST_F(BatchWindowTest, TypedTextChoosesNoEntryWhilePickedOneDoes) {
  ASSERT_TRUE(openBatch());
  auto* mood = control<ChoiceCombo>("cobMood");
  pick("cobMood", 2);
  EXPECT_EQ(mood->currentText(), "Somber");
  EXPECT_EQ(mood->chosen(), 2);
  type("cobMood", "Uitbundig");
  control<QLineEdit>("txtJaar")->setFocus();  // leaving the box
  EXPECT_EQ(mood->currentText(), "Uitbundig");
  EXPECT_EQ(mood->chosen(), -1);
  const auto t = batch()->currentTemplate();
  EXPECT_EQ(t->moodIndex, -1);
}

TEST_F(BatchWindowTest, VoiceAndFadeNamesGiveTheirIds) {
  Database ref = install_->open("data.mdb");
  ref.insert("Stemmen", Row{{"Stem", "Man"}});
  const qint64 duet = ref.insert("Stemmen", Row{{"Stem", "Duet"}});
  const qint64 kort = ref.insert("Fades", Row{{"Desc", "Kort"}, {"FadeTime", 500}});
  ASSERT_TRUE(openBatch());
  tick("chkStem");
  tick("chkFades");
  // The voices sort by name, so entry 0 is Duet even though Man was inserted first.
  pick("cobStem", 0);  // by name: Duet first
  // Lowercase "kort" still resolves to the id of the Kort fade. A name with no matching row, such
  // as "Koor" below, leaves the id null.
  type("cobFades", "kort");
  auto t = batch()->currentTemplate();
  EXPECT_EQ(t->voiceId.toLongLong(), duet);
  EXPECT_EQ(t->fadeId.toLongLong(), kort);
  type("cobStem", "Koor");
  t = batch()->currentTemplate();
  EXPECT_TRUE(t->voiceId.isNull());
}

TEST_F(BatchWindowTest, FadeDropDownShowsDescriptionAndTimeUnderHeadings) {
  Database ref = install_->open("data.mdb");
  ref.insert("Fades", Row{{"Desc", "Kort"}, {"FadeTime", 500}});
  const qint64 lang = ref.insert("Fades", Row{{"Desc", "Lang"}, {"FadeTime", 3000}});
  ASSERT_TRUE(openBatch());
  tick("chkFades");
  auto* fades = control<LookupCombo>("cobFades");
  fades->setFocus();
  // Alt+Down opens the drop-down, which is a tree view with visible headings: description and fade
  // time, one row per fade.
  QTest::keyClick(fades, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(fades->isDroppedDown());
  auto* tree = qobject_cast<QTreeView*>(fades->view());
  ASSERT_NE(tree, nullptr);
  EXPECT_FALSE(tree->isHeaderHidden());
  const QAbstractItemModel* m = fades->model();
  ASSERT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Omschrijving");
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "FadeTime");
  EXPECT_EQ(m->index(0, 0).data().toString(), "Kort");
  EXPECT_EQ(m->index(0, 1).data().toString(), "500");
  EXPECT_EQ(m->index(1, 1).data().toString(), "3000");
  // The keyboard chooses in the drop-down as in any list; the box shows the description.
  QTest::keyClick(tree, Qt::Key_Down);
  QTest::keyClick(tree, Qt::Key_Down);
  // Two Down presses and Return land on Lang and close the drop-down. The box then shows the
  // description, and the template carries that row's id.
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_FALSE(fades->isDroppedDown());
  EXPECT_EQ(fades->currentText(), "Lang");
  EXPECT_EQ(batch()->currentTemplate()->fadeId.toLongLong(), lang);
}

}  // namespace
