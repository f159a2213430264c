// The conflict pairs window and its finder, driven as a user does: pairs
// added with names chosen in the combos, changed, deleted, found and picked.
#include "RefListTestSupport.h"

#include "reflists/NameCombo.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <algorithm>

namespace {

const QString kConflict = QStringLiteral("frmConflict");
const QString kFinder = QStringLiteral("frmConfList");
const QString kBar = QStringLiteral("tlbConflict");

// The four performers are inserted out of name order, so that the combos' sorted listing is
// something the tests can actually check.
class ConflictTest : public RefListTest {
 protected:
  void SetUp() override {
    RefListTest::SetUp();
    for (const char* n : {"CHER", "ABBA", "BEATLES", "QUEEN"}) refDb.insert("Uitvoerder", {{"Uitvoerder", n}});
  }
  // Writes straight to the Conflict table, without going through the window, to set up stored
  // pairs.
  qint64 addPair(const QVariant& a, const QVariant& b) {
    return tracksDb.insert("Conflict", {{"Naam1", a}, {"Naam2", b}});
  }
  // Pairs are listed in id order, which is insertion order, with a null name shown as "<null>" so
  // that it differs from an empty string.
  QStringList pairs() const {
    QStringList out;
    for (const Row& r : tracksDb.rows("SELECT Naam1, Naam2 FROM Conflict ORDER BY id"))
      out << (r.isNull("Naam1") ? QString("<null>") : r.text("Naam1")) + "/" +
                 (r.isNull("Naam2") ? QString("<null>") : r.text("Naam2"));
    return out;
  }
  static QComboBox* combo(QWidget* w, const char* name) { return child<QComboBox>(w, name); }
  // Both combos' texts joined by "/", as the user sees the current pair.
  static QString shown(QWidget* w) {
    return combo(w, "SSDBCombo1")->currentText() + "/" + combo(w, "SSDBCombo2")->currentText();
  }
  // Types a name over the combo's text, as a user who knows it.
  static void choose(QWidget* w, const char* name, const QString& text) {
    QComboBox* c = combo(w, name);
    ASSERT_NE(c, nullptr);
    typeOver(c->lineEdit(), text);
    QTest::keyClick(c->lineEdit(), Qt::Key_Escape);  // the completion list closes
  }

};

// The window opens on ABBA/BEATLES even though CHER/QUEEN was inserted first, so it walks the
// pairs in Naam1 order. A name that is not in the performer list is still shown as stored.
TEST_F(ConflictTest, OpensOnTheFirstPairWithTheNamesAsStored) {
  addPair("CHER", "QUEEN");
  addPair("ABBA", "BEATLES");
  addPair("BEATLES", "Onbekende Band");  // not in the performer list
  QWidget* w = show(kConflict);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Conflict-database");
  EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr) << "a child of the main window";
  EXPECT_EQ(visibleTips(w, kBar), (QStringList{"Artiestencombinatie toevoegen", "Artietstencombinatie verwijderen",
                                               "Artiestencombinatie opzoeken", "Lijst afdrukken", "Verlaat dit scherm"}));
  EXPECT_EQ(child<QLabel>(w, "Label1")->text(), "veroorzaakt conlicten met");
  EXPECT_EQ(shown(w), "ABBA/BEATLES");

  // Each combo offers the performers in name order under one header.
  QComboBox* c = combo(w, "SSDBCombo1");
  QStringList offered;
  for (int i = 0; i < c->count(); ++i) offered << c->itemText(i);
  EXPECT_EQ(offered, (QStringList{"ABBA", "BEATLES", "CHER", "QUEEN"}));
  EXPECT_EQ(c->model()->headerData(0, Qt::Horizontal).toString(), "Uitvoerder");

  navigate(w, "sdbNext");
  EXPECT_EQ(shown(w), "BEATLES/Onbekende Band");
  navigate(w, "sdbNext");
  EXPECT_EQ(shown(w), "CHER/QUEEN");
  EXPECT_TRUE(messages.asked().empty());
}

// While a pair is being added, only the sixth toolbar button (the save) is enabled; after the
// save, the first five come back and the sixth goes off. Duplicates, mirrors, the same name twice
// and two empty names are all stored without a message, and the empty names are stored as nulls.
TEST_F(ConflictTest, NewPairsAreStoredUncheckedAndTheToolbarFollowsTheState) {
  QWidget* w = show(kConflict);
  auto addWith = [&](const QString& a, const QString& b) {
    clickButton(w, kBar, 1);
    EXPECT_EQ(enabledButtons(w, kBar), (QList<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(shown(w), "/");
    if (!a.isEmpty()) choose(w, "SSDBCombo1", a);
    if (!b.isEmpty()) choose(w, "SSDBCombo2", b);
    clickButton(w, kBar, 6);
    EXPECT_EQ(enabledButtons(w, kBar), (QList<bool>{true, true, true, true, true, false}));
  };
  addWith("ABBA", "CHER");
  addWith("ABBA", "CHER");   // the same pair again
  addWith("CHER", "ABBA");   // its mirror
  addWith("QUEEN", "QUEEN"); // one name twice
  addWith({}, {});           // no names at all
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(pairs(), (QStringList{"ABBA/CHER", "ABBA/CHER", "CHER/ABBA", "QUEEN/QUEEN", "<null>/<null>"}));
}

// With the list ABBA, BEATLES, CHER, QUEEN, Key_Up moves from CHER to BEATLES. The change reaches
// the table only when the window moves.
TEST_F(ConflictTest, ANameIsChosenFromTheListWithTheArrowKeys) {
  addPair("QUEEN", "CHER");
  QWidget* w = show(kConflict);
  QComboBox* c = combo(w, "SSDBCombo2");
  c->setFocus();
  QTest::keyClick(c, Qt::Key_Up);  // from CHER to the name above it
  navigate(w, "sdbFirst");         // written when the window moves
  EXPECT_EQ(pairs(), QStringList{"QUEEN/BEATLES"});
}

// The window opens on ABBA/QUEEN. Typing C and then H completes to CHER, with the untyped "ER"
// selected so that further typing replaces it. Moving on writes it and lands on BEATLES/QUEEN.
TEST_F(ConflictTest, ATypedStartCompletesToTheListedNameAndADeletingKeyKeepsWhatIsLeft) {
  addPair("ABBA", "QUEEN");
  addPair("BEATLES", "QUEEN");
  QWidget* w = show(kConflict);
  QComboBox* c = combo(w, "SSDBCombo2");
  c->setFocus();
  c->lineEdit()->selectAll();
  QTest::keyClick(c, Qt::Key_C, Qt::NoModifier);
  settle();
  QTest::keyClick(c, Qt::Key_H, Qt::NoModifier);
  settle();
  EXPECT_EQ(c->currentText(), "CHER") << "the name as it is listed";
  EXPECT_EQ(c->lineEdit()->selectedText(), "ER") << "typing on replaces the rest";
  navigate(w, "sdbNext");
  EXPECT_EQ(pairs(), (QStringList{"ABBA/CHER", "BEATLES/QUEEN"}));

  // Typing "qu" completes towards QUEEN. Backspace then removes the completed rest, and completion
  // must not bring it back, so "QU" is what gets stored.
  c->lineEdit()->selectAll();
  QTest::keyClicks(c, "qu");
  settle();
  QTest::keyClick(c, Qt::Key_Backspace);  // the completed rest goes, and does not come back
  settle();
  EXPECT_EQ(c->currentText(), "QU") << "the typed start as the list spells it";
  navigate(w, "sdbFirst");
  EXPECT_EQ(pairs(), (QStringList{"ABBA/CHER", "BEATLES/QU"}));
}

// A name that is not in the list is stored as typed once the window moves on.
TEST_F(ConflictTest, AChangedPairIsWrittenWhenTheWindowMoves) {
  addPair("ABBA", "CHER");
  addPair("BEATLES", "QUEEN");
  QWidget* w = show(kConflict);
  choose(w, "SSDBCombo2", "Nieuwe Naam");
  navigate(w, "sdbNext");
  EXPECT_EQ(shown(w), "BEATLES/QUEEN");
  EXPECT_EQ(pairs(), (QStringList{"ABBA/Nieuwe Naam", "BEATLES/QUEEN"}));
}

// The window starts on ABBA/QUEEN and moves on to BEATLES/CHER. The first delete gets the default
// No answer and leaves all three pairs. A Yes removes BEATLES/CHER and shows the first pair in
// Naam1 order.
TEST_F(ConflictTest, DeleteAsksAndShowsTheFirstPairAfterwards) {
  addPair("CHER", "ABBA");
  addPair("ABBA", "QUEEN");
  addPair("BEATLES", "CHER");
  QWidget* w = show(kConflict);
  navigate(w, "sdbNext");
  EXPECT_EQ(shown(w), "BEATLES/CHER");
  clickButton(w, kBar, 2);  // answered No
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].text, "Bent U er zeker van ?");
  EXPECT_EQ(messages.asked()[0].title, "Item wissen");
  EXPECT_EQ(messages.asked()[0].icon, msg::Icon::Question);
  EXPECT_EQ(pairs().size(), 3);
  EXPECT_EQ(shown(w), "BEATLES/CHER");

  messages.answer(msg::Answer::Yes);
  clickButton(w, kBar, 2);
  EXPECT_EQ(pairs(), (QStringList{"CHER/ABBA", "ABBA/QUEEN"}));
  EXPECT_EQ(shown(w), "ABBA/QUEEN") << "the first pair, not the neighbour";

  for (int i = 0; i < 2; ++i) {
    messages.answer(msg::Answer::Yes);
    clickButton(w, kBar, 2);
  }
  EXPECT_TRUE(pairs().isEmpty());
  // After the table has been emptied, a further delete still asks its question, then reports a
  // critical error as the second message.
  messages.clear();
  messages.answer(msg::Answer::Yes);
  clickButton(w, kBar, 2);  // nothing to delete: an error report
  ASSERT_EQ(messages.asked().size(), 2u);
  EXPECT_EQ(messages.asked()[1].icon, msg::Icon::Critical);
}

// A new pair left untouched is dropped on close, while a pair with one chosen name is written on
// close, its empty side stored as null.
TEST_F(ConflictTest, AClosingWritesAPendingPairWithANameAndDropsAnUntouchedOne) {
  QWidget* w = show(kConflict);
  clickButton(w, kBar, 1);
  w->close();
  settle();
  EXPECT_TRUE(pairs().isEmpty());

  w = show(kConflict);
  clickButton(w, kBar, 1);
  choose(w, "SSDBCombo1", "CHER");
  w->close();
  settle();
  EXPECT_EQ(pairs(), QStringList{"CHER/<null>"});
  EXPECT_TRUE(messages.asked().empty());
}

// Moving while adding has already written QUEEN/BEATLES. The later save must not insert it a
// second time; it only returns the toolbar to its normal state, so the count stays 2.
TEST_F(ConflictTest, ASaveAfterThePairWasWrittenOnAMoveOnlyRestoresTheToolbar) {
  addPair("ABBA", "CHER");
  QWidget* w = show(kConflict);
  clickButton(w, kBar, 1);
  choose(w, "SSDBCombo1", "QUEEN");
  choose(w, "SSDBCombo2", "BEATLES");
  navigate(w, "sdbFirst");
  EXPECT_EQ(pairs(), (QStringList{"ABBA/CHER", "QUEEN/BEATLES"}));
  clickButton(w, kBar, 6);
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(enabledButtons(w, kBar), (QList<bool>{true, true, true, true, true, false}));
  EXPECT_EQ(pairs().size(), 2);
}

TEST_F(ConflictTest, ARefusedSaveIsReportedAndLeavesThePairToPutRight) {
  // A trigger that refuses a pair with the same name twice makes the save fail inside the
  // database, not in the window.
  tracksDb.exec("CREATE TRIGGER no_self BEFORE INSERT ON Conflict WHEN NEW.Naam1 = NEW.Naam2 "
                "BEGIN SELECT RAISE(ABORT, 'een naam met zichzelf'); END");
  QWidget* w = show(kConflict);
  clickButton(w, kBar, 1);
  choose(w, "SSDBCombo1", "ABBA");
  choose(w, "SSDBCombo2", "ABBA");
  clickButton(w, kBar, 6);
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].icon, msg::Icon::Critical);
  // The refused pair stays in add mode, so correcting the second name and saving again stores it.
  EXPECT_EQ(enabledButtons(w, kBar), (QList<bool>{false, false, false, false, false, true})) << "still adding";
  choose(w, "SSDBCombo2", "CHER");
  clickButton(w, kBar, 6);
  EXPECT_EQ(pairs(), QStringList{"ABBA/CHER"});
  EXPECT_EQ(shown(w), "ABBA/CHER");
}

// Each database file in turn is renamed away. The window must then not open, must say so once and
// must not create the file again. The rename back restores the install for the next round and for
// teardown.
TEST_F(ConflictTest, AMissingDatabaseGivesAMessageAndNoWindow) {
  for (const char* file : {"data.mdb", "quarnel.mdb"}) {
    refDb.close();
    tracksDb.close();
    ASSERT_TRUE(QFile::rename(inst.dbFolder() + "/" + file, inst.dbFolder() + "/away.mdb"));
    messages.clear();
    EXPECT_EQ(show(kConflict), nullptr) << file;
    EXPECT_EQ(messages.asked().size(), 1u) << file;
    EXPECT_FALSE(QFile::exists(inst.dbFolder() + "/" + file)) << "nothing is created";
    ASSERT_TRUE(QFile::rename(inst.dbFolder() + "/away.mdb", inst.dbFolder() + "/" + file));
  }
}

// The printed list: a run of the report layer, every pair in Naam1 order.
class PrintTest : public ConflictTest {
 protected:
  // Previews are top-level windows outside the MDI area, so they are deleted here so that none
  // outlive the test.
  void TearDown() override {
    for (QWidget* w : previews()) delete w;
    ConflictTest::TearDown();
  }
  static QList<QWidget*> previews() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmRapport" && w->isVisible()) out << w;
    return out;
  }
};

// Button 4 opens the preview, and its print button sends one job to the seam's PDF folder; the
// wait allows up to 20 seconds. "<b>ABBA</b> & Co" sorts first because '<' comes before letters,
// and it must appear as literal text, not as markup.
TEST_F(PrintTest, PrintsEveryPairInTheOrderOfTheFirstName) {
  installTemplate(inst, "quarnel-conflict.rpt");
  PrinterSeam seam("Kantoor");
  addPair("QUEEN", "CHER");
  addPair("<b>ABBA</b> & Co", "QUEEN");
  addPair("CHER", "BEATLES");
  QWidget* w = show(kConflict);
  clickButton(w, kBar, 4);
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  const auto shown = previews();
  ASSERT_EQ(shown.size(), 1);
  auto* print = shown.first()->findChild<QPushButton*>("cmdAfdrukken");
  ASSERT_NE(print, nullptr);
  QTest::mouseClick(print, Qt::LeftButton);
  // The print button being enabled again together with exactly one job means the print has
  // finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return print->isEnabled() && seam.jobs().size() == 1; }, 20000));
  const QString text = pdfText(seam.folder() + "/1.pdf");
  // The pairs' lines, top to bottom, the first name first on each.
  QStringList rows;
  for (const QString& line : text.split('\n')) {
    const QString t = line.simplified();
    for (const char* first : {"<b>ABBA</b> & Co QUEEN", "CHER BEATLES", "QUEEN CHER"})
      if (t == QLatin1String(first)) rows << t;
  }
  EXPECT_EQ(rows, (QStringList{"<b>ABBA</b> & Co QUEEN", "CHER BEATLES", "QUEEN CHER"})) << text.toStdString();
  EXPECT_TRUE(text.contains("veroorzaakt conlicten met")) << text.toStdString();
}

// With no printer name, there is exactly one warning and no preview, and the toolbar and
// navigation keep working. With a single pair, sdbNext stays on ABBA/CHER.
TEST_F(PrintTest, WithoutAPrinterOneWarningAndTheWindowGoesOn) {
  installTemplate(inst, "quarnel-conflict.rpt");
  PrinterSeam seam("");
  addPair("ABBA", "CHER");
  QWidget* w = show(kConflict);
  clickButton(w, kBar, 4);
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].text, "Er is geen printer geinstalleerd");
  EXPECT_EQ(messages.asked()[0].title, "Waarschuwing");
  EXPECT_EQ(messages.asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_EQ(enabledButtons(w, kBar), (QList<bool>{true, true, true, true, true, false}));
  navigate(w, "sdbNext");
  EXPECT_EQ(shown(w), "ABBA/CHER");
}

// Without installTemplate the report template is missing, and the print ends with no message, no
// preview and no job.
TEST_F(PrintTest, AnyOtherFailureEndsWithoutAWord) {
  PrinterSeam seam("Kantoor");
  addPair("ABBA", "CHER");
  QWidget* w = show(kConflict);
  clickButton(w, kBar, 4);  // the template is not there
  EXPECT_TRUE(messages.asked().empty()) << messages.texts().join("|").toStdString();
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_TRUE(seam.jobs().isEmpty());
}

// The finder.
class FinderTest : public ConflictTest {
 protected:
  // Reuses an open conflict window if there is one; button 3 opens the finder.
  QWidget* openFinder() {
    QWidget* w = window(kConflict) ? window(kConflict) : show(kConflict);
    clickButton(w, kBar, 3);
    return window(kFinder);
  }
  // Reads the finder's grid columns 1 and 2 row by row, skipping the hidden column 0.
  static QStringList listed(QWidget* finder) {
    auto* grid = child<QTableView>(finder, "dbgConflict");
    QStringList a = column(grid, 1), b = column(grid, 2), out;
    for (int i = 0; i < a.size(); ++i) out << a[i] + "/" + b[i];
    return out;
  }
  // For the checks where only the set of rows matters and the search result order does not.
  static QStringList sorted(QStringList l) {
    l.sort();
    return l;
  }
};

// The list is sorted by Naam1 without regard to case: ABBA, abc, BEATLES, CHER, QUEEN. Searching
// "ab" in Naam2 finds "ab" and "ABBA" but not "BEE GEES". Switching the column alone keeps the old
// result, and the next key searches Naam1 for "abc".
TEST_F(FinderTest, ListsEveryPairByTheFirstNameAndSearchesTheChosenColumn) {
  addPair("CHER", "ABBA");
  addPair("abc", "BEE GEES");
  addPair("ABBA", "CHER");
  addPair("BEATLES", "ab");
  addPair("QUEEN", QVariant());
  QWidget* f = openFinder();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Conflictenlijst");
  auto* grid = child<QTableView>(f, "dbgConflict");
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Naam 1");
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Naam 2");
  EXPECT_EQ(listed(f), (QStringList{"ABBA/CHER", "abc/BEE GEES", "BEATLES/ab", "CHER/ABBA", "QUEEN/"}));
  EXPECT_TRUE(child<QRadioButton>(f, "optNaam1")->isChecked());

  QTest::mouseClick(child<QRadioButton>(f, "optNaam2"), Qt::LeftButton);
  EXPECT_EQ(listed(f).size(), 5) << "the choice alone searches nothing";
  auto* box = child<QLineEdit>(f, "txtZoek");
  box->setFocus();
  typeKeys(box, "ab");
  EXPECT_EQ(sorted(listed(f)), (QStringList{"BEATLES/ab", "CHER/ABBA"}));
  QTest::mouseClick(child<QRadioButton>(f, "optNaam1"), Qt::LeftButton);
  EXPECT_EQ(sorted(listed(f)), (QStringList{"BEATLES/ab", "CHER/ABBA"}));
  box->setFocus();
  typeKeys(box, "c");
  EXPECT_EQ(listed(f), QStringList{"abc/BEE GEES"});

  // An empty box lists the pairs that have a value in the chosen column.
  QTest::mouseClick(child<QRadioButton>(f, "optNaam2"), Qt::LeftButton);
  // Clearing the box on Naam2 lists every pair except QUEEN's, whose Naam2 is null.
  typeOver(box, "");
  EXPECT_EQ(sorted(listed(f)), (QStringList{"ABBA/CHER", "BEATLES/ab", "CHER/ABBA", "abc/BEE GEES"}));
}

// Double-clicking a found row closes the finder and moves the conflict window to that pair. Escape
// without a pick also closes it, and the window reads the pairs again, so the newly added AAA/ZZZ,
// which is first in Naam1 order, is shown.
TEST_F(FinderTest, APickMovesTheConflictWindowAndACloseWithoutOneReadsItAgain) {
  addPair("ABBA", "CHER");
  addPair("BEATLES", "QUEEN");
  addPair("CHER", "ABBA");
  QWidget* w = show(kConflict);
  QWidget* f = openFinder();
  typeOver(f, "txtZoek", "be");
  doubleClickRow(child<QTableView>(f, "dbgConflict"), 1, "BEATLES");
  EXPECT_FALSE(isLoaded(kFinder));
  EXPECT_EQ(shown(w), "BEATLES/QUEEN");

  // The next opening starts without the pick: closing it reads the pairs again.
  navigate(w, "sdbLast");
  addPair("AAA", "ZZZ");
  f = openFinder();
  QTest::keyClick(child<QLineEdit>(f, "txtZoek"), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(isLoaded(kFinder));
  EXPECT_EQ(shown(w), "AAA/ZZZ");
}

// Closing the conflict window with button 5 also closes an open finder, without asking anything.
TEST_F(FinderTest, AFinderClosesWithTheConflictWindow) {
  addPair("ABBA", "CHER");
  openFinder();
  ASSERT_TRUE(isLoaded(kFinder));
  clickButton(window(kConflict), kBar, 5);
  EXPECT_FALSE(isLoaded(kConflict));
  EXPECT_FALSE(isLoaded(kFinder));
  EXPECT_TRUE(messages.asked().empty());
}

}  // namespace
