// The catalogue import window driven as a user drives it: drives chosen from
// the lists, options clicked, cells ticked, rows previewed.
#include "ImportFixture.h"

#include "catalogimport/ImportState.h"
#include "catalogimport/WorkListModel.h"
#include "ManualAudioOutput.h"
#include "widgets/DriveList.h"
#include "core/Drives.h"
#include "widgets/ScreenRows.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <sys/stat.h>

using catalogue::Format;

namespace {

const QString kUnreadable = QStringLiteral("De catalogus kan niet gelezen worden:\n");
const QString kNoSound = QStringLiteral("Het geluidsbestand kan niet geopend worden:\n");
const QString kNoSpace = QStringLiteral("Onvoldoende vrije ruimte op doelschijf, kies andere bestemming");

class ImportWindow : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    dest_ = emptyDrive("dest");
    old_ = copyMedium("old-cd", "oldcd");
    new_ = copyMedium("new-cd", "newcd");
    damaged_ = emptyDrive("damaged");
    QDir().mkpath(damaged_ + "/kelvasto");
    QFile::copy(fixture("damaged/kelvasto.mdb"), damaged_ + "/kelvasto/kelvasto.mdb");
    QFile::copy(fixture("damaged/index.mdb"), damaged_ + "/index.mdb");
    setDrives({dest_, old_, new_, damaged_});
  }

  DriveList* drive1() const { return control<DriveList>("Drive1"); }
  DriveList* drive2() const { return control<DriveList>("Drive2"); }
  TrackGridView* grid(const char* name) const { return control<TrackGridView>(name); }
  QString status() const { return control<QLabel>("lblStatus")->text(); }
  void click(const char* name) {
    auto* b = control<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }
  void showTab(int index) {
    QTabBar* bar = control<QTabWidget>("tabImport")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QApplication::processEvents();
  }
  // Clicks a cell of a grid's row (the row on screen).
  void clickCell(TrackGridView* g, int row, int column) {
    const QModelIndex i = g->screen()->index(row - g->topRow(), column);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    QApplication::processEvents();
  }
  QStringList column(const char* gridName, const char* col) const {
    QStringList out;
    for (const Row& r : workRowsOf(gridName)) out << r.text(col);
    return out;
  }
  QList<Row> workRowsOf(const char* gridName) const {
    const QString n = QString::fromLatin1(gridName);
    const Format f = n.endsWith('2') ? Format::New : Format::Old;
    return workRows(f, n.startsWith("dbgDupe"));
  }
  const msg::Asked* lastAsked() const {
    return messages_->asked().empty() ? nullptr : &messages_->asked().back();
  }

  QString dest_, old_, new_, damaged_;
};

// The review grids' rows, read a page at a time: a page that cannot be read
// (the work file changed under the grid) is told to the user once, after the
// paint, and read again when next asked for.
TEST(WorkListRows, APageThatCannotBeReadIsReportedOnceAfterThePaint) {
  TempInstall inst;
  ScriptedMessages messages;
  const Database work = inst.open("data.mdb");
  work.exec("CREATE TABLE Werk (id INTEGER PRIMARY KEY, Marker INTEGER, artiest TEXT, titel TEXT, jaartal TEXT, "
            "path TEXT)");
  work.transaction([&] {
    for (int i = 0; i < 300; ++i) work.insert("Werk", Row{{"Marker", 0}, {"artiest", QStringLiteral("A%1").arg(i)}});
  });
  WorkListModel rows;
  rows.setTable(work, "Werk");
  ASSERT_EQ(rows.rowCount(), 300);
  const auto artiest = [&](int row) { return rows.index(row, WorkListModel::ColArtiest).data().toString(); };
  EXPECT_EQ(artiest(0), "A0");

  work.exec("ALTER TABLE Werk RENAME TO Weg");
  EXPECT_EQ(artiest(0), "A0") << "a page held is still shown";
  EXPECT_EQ(artiest(200), "");
  EXPECT_EQ(artiest(290), "");
  EXPECT_EQ(rows.idAt(250), 0);
  EXPECT_TRUE(messages.asked().empty()) << "no message box while the grid paints";
  QApplication::processEvents();
  ASSERT_EQ(messages.asked().size(), 1u);
  EXPECT_EQ(messages.asked()[0].icon, msg::Icon::Critical);
  EXPECT_TRUE(messages.asked()[0].text.contains("Werk")) << messages.asked()[0].text.toStdString();

  work.exec("ALTER TABLE Weg RENAME TO Werk");
  EXPECT_EQ(artiest(200), "A200") << "the page is read again when next asked for";
  QApplication::processEvents();
  EXPECT_EQ(messages.asked().size(), 1u);
}

TEST_F(ImportWindow, LoadsFreshListsWithTheOldFormatShownAndNothingRead) {
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(window_->windowTitle(), "Importeren vanaf CD-ROM");
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(drive1()->root(), dest_);  // no drive holds the current folder: the first
  EXPECT_EQ(drive2()->root(), dest_);
  EXPECT_FALSE(control<QPushButton>("cmdStart")->isEnabled());
  EXPECT_TRUE(control<QRadioButton>("optOud")->isChecked());
  EXPECT_FALSE(drive2()->isHidden());
  EXPECT_TRUE(control<QLineEdit>("txtDoel")->isHidden());
  EXPECT_TRUE(control<QPushButton>("cmdAdvanced")->isHidden());
  EXPECT_FALSE(grid("dbgOK")->isHidden());
  EXPECT_TRUE(grid("dbgOK2")->isHidden());
  EXPECT_EQ(control<QComboBox>("cobType")->currentText(), "Zoals op CD-ROM bepaald is");
  EXPECT_EQ(grid("dbgOK")->rows()->rowCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(dest_ + "/1950"));  // no change handler ran
  ASSERT_EQ(players_.size(), 2);
  EXPECT_EQ(players_[0]->calls.value(0), "configure 0 10 2048 -1");
  EXPECT_TRUE(messages_->asked().empty());
}

TEST_F(ImportWindow, ReadsAnOldCatalogueFromADriveAndTheDestinationFollows) {
  addPerformer("MARBLE ARCH");
  addTrack("Marble Arch", "Night Train");
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);

  EXPECT_EQ(column("dbgDupe", "artiest"), QStringList{"Marble Arch"});
  EXPECT_EQ(column("dbgDupe", "Marker"), QStringList{"0"});
  EXPECT_EQ(column("dbgOK", "artiest"),
            (QStringList{"De Kreuners", QString::fromUtf8("Édith Lambrecht"), "10cc Tribute", "marble arch"}));
  EXPECT_EQ(column("dbgOK", "titel").at(0), "Zomer ");  // the title as the catalogue has it
  EXPECT_EQ(performers(), (QStringList{"MARBLE ARCH", "De Kreuners", QString::fromUtf8("Édith Lambrecht"),
                                       "10cc Tribute"}));
  EXPECT_TRUE(control<QPushButton>("cmdStart")->isEnabled());
  EXPECT_EQ(catalogImportState().sourceDrive, old_);
  EXPECT_EQ(catalogImportState().cataloguePath, old_ + "/kelvasto/kelvasto.mdb");
  EXPECT_EQ(catalogImportState().catalogueRowCount, 5);
  EXPECT_GT(catalogImportState().spaceNeeded, 300000);
  EXPECT_TRUE(QFileInfo(install_->path("temp/kelvasto.mdb")).isFile());

  // The destination follows the source: decade folders there and its status.
  EXPECT_EQ(drive2()->root(), old_);
  EXPECT_EQ(catalogImportState().destinationRoot, old_);
  for (const char* d : {"1950", "1960", "1970", "1980", "1990", "2000"})
    EXPECT_TRUE(QFileInfo(old_ + "/" + d).isDir()) << d;
  EXPECT_FALSE(QFileInfo::exists(old_ + "/2010"));
  EXPECT_EQ(status(), "Tracks worden gecopieerd naar " + old_);
  EXPECT_TRUE(messages_->asked().empty());

  // Each grid stands on its first row's "Kies" cell; no preview was loaded.
  EXPECT_EQ(grid("dbgOK")->currentRow(), 0);
  EXPECT_EQ(grid("dbgOK")->currentIndex().column(), 0);
  EXPECT_EQ(grid("dbgDupe")->currentRow(), 0);
  for (PlayerLog* p : players_)
    for (const QString& call : p->calls) EXPECT_FALSE(call.startsWith("open")) << call.toStdString();
  EXPECT_TRUE(control<QLabel>("lblArtiestOK")->text().isEmpty());
}

TEST_F(ImportWindow, ReadsANewCatalogueAndBlanksTheDestinationFolder) {
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  EXPECT_TRUE(drive2()->isHidden());
  EXPECT_FALSE(control<QLineEdit>("txtDoel")->isHidden());
  EXPECT_FALSE(grid("dbgOK2")->isHidden());
  EXPECT_TRUE(grid("dbgOK")->isHidden());
  chooseDrive(drive1(), new_);
  const QList<Row> rows = workRows(Format::New, false);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].text("artiest"), "Kite");
  EXPECT_EQ(rows[1].text("taal"), "Onbekend");
  EXPECT_EQ(rows[1].integer("jaartal"), QDate::currentDate().year());
  EXPECT_EQ(rows[1].text("componist"), "-");
  EXPECT_EQ(rows[0].number("bpm"), 121.5);
  EXPECT_EQ(rows[0].text("Comment"), "remaster 2001");
  EXPECT_EQ(rows[0].integer("AfterPromo"), -1);
  EXPECT_EQ(control<QLineEdit>("txtDoel")->text(), " ");
  EXPECT_EQ(status(), "Er staan 3 tracks op deze CD-ROM");
  EXPECT_EQ(control<QProgressBar>("barStatus")->value(), 3);
  EXPECT_EQ(catalogImportState().sourceDrive, new_);
  EXPECT_EQ(drive2()->root(), dest_);  // the new format leaves the destination drive alone
}

TEST_F(ImportWindow, ReadingTheSameCatalogueAgainListsItOnce) {
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  chooseDrive(drive1(), dest_);  // no catalogue there: nothing read, the destination follows
  EXPECT_EQ(workRows(Format::Old, false).size(), 5);
  EXPECT_EQ(drive2()->root(), dest_);
  EXPECT_EQ(catalogImportState().sourceDrive, old_);
  chooseDrive(drive1(), old_);
  EXPECT_EQ(workRows(Format::Old, false).size(), 5);
  EXPECT_EQ(grid("dbgOK")->rows()->rowCount(), 5);
}

// The drive that is chosen already, chosen again from the list: a reading
// of it that failed is read again, once its cause is gone; one that read
// its catalogue, or found none there, is not, and nothing else happens. A
// choice of another drive reads once.
struct SameDrive {
  const char* name;
  bool catalogue;    // the drive holds an old-format catalogue
  bool damaged;      // its first reading fails part-way
  int readingsAfter; // readings once it was chosen again
};
void PrintTo(const SameDrive& c, std::ostream* os) { *os << c.name; }

class SameDriveAgain : public ImportWindow, public ::testing::WithParamInterface<SameDrive> {};

TEST_P(SameDriveAgain, ReadsOnlyAReadingThatFailed) {
  const SameDrive c = GetParam();
  const QList<Row> rows{Row{{"artiest", "Band"}, {"Titel", "Een"}, {"path", "x"}},
                        Row{{"artiest", "Band"}, {"Titel", "Twee"}, {"path", "y"}}};
  int readings = 0;
  bool damaged = c.damaged;
  setCatalogueOpener([&](const QString&, Format) {
    ++readings;
    return std::make_unique<ListedRows>(rows, damaged ? 1 : -1);
  });
  const QString drive = c.catalogue ? old_ : new_;  // new_ holds no catalogue of the old format
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), drive);
  EXPECT_EQ(readings, c.catalogue ? 1 : 0);
  EXPECT_EQ(messages_->texts(),
            c.damaged ? QStringList{kUnreadable + old_ + "/kelvasto/kelvasto.mdb"} : QStringList{});
  EXPECT_EQ(workRows(Format::Old, false).size(), c.catalogue && !c.damaged ? 2 : 0);
  // The destination: the user's own (after a reading or none, it followed).
  chooseDrive(drive2(), dest_);

  damaged = false;  // the disc cleaned
  messages_->clear();
  chooseDrive(drive1(), drive);
  EXPECT_EQ(readings, c.readingsAfter);
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  EXPECT_EQ(workRows(Format::Old, false).size(), c.catalogue ? 2 : 0);
  EXPECT_EQ(drive2()->root(), c.damaged ? drive : dest_);  // only a reading has the destination follow
  EXPECT_EQ(control<QPushButton>("cmdStart")->isEnabled(), c.catalogue);
}

INSTANTIATE_TEST_SUITE_P(, SameDriveAgain,
                         ::testing::Values(SameDrive{"after_a_reading_that_read", true, false, 1},
                                           SameDrive{"after_a_reading_that_failed", true, true, 2},
                                           SameDrive{"without_a_catalogue", false, false, 0}),
                         [](const ::testing::TestParamInfo<SameDrive>& info) { return std::string(info.param.name); });

TEST_F(ImportWindow, StartHandsOverToTheRunOfTheChosenFormat) {
  QStringList runs;
  CatalogImportWindow::setImportRuns(
      [&](CatalogImportWindow& w) { runs << QStringLiteral("old %1").arg(w.state().importType); },
      [&](CatalogImportWindow& w) { runs << QStringLiteral("new %1").arg(w.state().importType); });
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  auto* type = control<QComboBox>("cobType");
  type->setFocus();
  QTest::keyClick(type, Qt::Key_Down);
  QTest::keyClick(type, Qt::Key_Down);
  EXPECT_EQ(type->currentText(), "Classics");
  EXPECT_EQ(catalogImportState().importType, 2);
  players_[0]->calls.clear();
  click("cmdStart");
  EXPECT_EQ(players_[0]->calls, QStringList{"stop"});  // the previews stop first
  click("optNieuw");
  click("cmdStart");  // over the (empty) lists of the new format
  EXPECT_EQ(runs, (QStringList{"old 2", "new 2"}));
}

TEST_F(ImportWindow, ACatalogueThatIsAFifoCountsAsMissing) {
  const QString fifo = emptyDrive("fifo");
  QDir().mkpath(fifo + "/kelvasto");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + "/kelvasto/kelvasto.mdb").constData(), 0644), 0);
  setDrives({dest_, old_, fifo});
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  chooseDrive(drive1(), fifo);
  EXPECT_TRUE(messages_->asked().empty());
  EXPECT_EQ(workRows(Format::Old, false).size(), 5);
  EXPECT_EQ(catalogImportState().sourceDrive, old_);
  EXPECT_EQ(drive2()->root(), fifo);
}

TEST_F(ImportWindow, ADamagedCatalogueIsNamedAndChangesNothing) {
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  chooseDrive(drive2(), dest_);
  messages_->clear();
  chooseDrive(drive1(), damaged_);
  ASSERT_NE(lastAsked(), nullptr);
  EXPECT_EQ(lastAsked()->text, kUnreadable + damaged_ + "/kelvasto/kelvasto.mdb");
  EXPECT_EQ(lastAsked()->title, "Foutmelding");
  EXPECT_EQ(lastAsked()->icon, msg::Icon::Exclamation);
  EXPECT_EQ(workRows(Format::Old, false).size(), 5);
  EXPECT_EQ(catalogImportState().sourceDrive, old_);
  EXPECT_EQ(drive2()->root(), dest_);

  // The new format: the same, and the destination folder keeps its text.
  click("optNieuw");
  control<QLineEdit>("txtDoel")->setText("/muziek");
  chooseDrive(drive1(), new_);
  control<QLineEdit>("txtDoel")->setText("/muziek");
  messages_->clear();
  chooseDrive(drive1(), damaged_);
  ASSERT_NE(lastAsked(), nullptr);
  EXPECT_EQ(lastAsked()->text, kUnreadable + damaged_ + "/index.mdb");
  EXPECT_EQ(control<QLineEdit>("txtDoel")->text(), "/muziek");
  EXPECT_EQ(workRows(Format::New, false).size(), 3);
  EXPECT_EQ(catalogImportState().sourceDrive, new_);
}

// A catalogue that makes the reader hang: the window answers the whole time,
// and the reading ends with the message for an unreadable catalogue, or at
// once when the window is closed.
TEST_F(ImportWindow, AReaderThatHangsEndsAsAnUnreadableCatalogueWhileTheWindowAnswers) {
  constexpr int kSilence = 1500;
  const HangingReaderSeam hanging(kSilence);

  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(50);
  int tabDuringTheReading = -1;
  QTimer::singleShot(300, window_, [&] {
    showTab(1);  // a click on a tab is handled while the reader is silent
    tabDuringTheReading = control<QTabWidget>("tabImport")->currentIndex();
    showTab(0);
  });
  QElapsedTimer t;
  t.start();
  chooseDrive(drive1(), new_);
  EXPECT_GE(t.elapsed(), kSilence - 100);
  EXPECT_GE(ticks, kSilence / 50 / 2) << "the window's timers ran while it read";
  EXPECT_EQ(tabDuringTheReading, 1);
  ASSERT_FALSE(messages_->asked().empty());
  EXPECT_EQ(messages_->asked().back().text, kUnreadable + new_ + "/index.mdb");
  EXPECT_TRUE(workRows(Format::New, false).isEmpty());
  EXPECT_TRUE(catalogImportState().sourceDrive.isEmpty());
  EXPECT_FALSE(control<QPushButton>("cmdStart")->isEnabled());
  EXPECT_TRUE(drive1()->isEnabled());

  // Closed while the reader is silent: the reading ends at once, without a word.
  messages_->clear();
  click("optOud");
  QPointer<QWidget> window(window_);
  QTimer::singleShot(200, window_, [&] { window_->close(); });
  t.restart();
  chooseDrive(drive1(), old_);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_LT(t.elapsed(), kSilence - 300);
  EXPECT_TRUE(window.isNull());
  window_ = nullptr;
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
}

TEST_F(ImportWindow, AdvancedReadsTheChosenFileAndForgetsItWhenCancelledOrRefused) {
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  messages_->answer(msg::Answer::Cancel);
  click("cmdAdvanced");
  EXPECT_FALSE(catalogImportState().useChosenCatalogue);
  EXPECT_TRUE(workRows(Format::New, false).isEmpty());

  messages_->answerText(new_ + "/index.mdb");
  click("cmdAdvanced");
  EXPECT_TRUE(catalogImportState().useChosenCatalogue);
  EXPECT_EQ(catalogImportState().chosenCatalogue, new_ + "/index.mdb");
  EXPECT_EQ(workRows(Format::New, false).size(), 3);
  EXPECT_EQ(catalogImportState().sourceDrive, new_);
  EXPECT_EQ(control<QLineEdit>("txtDoel")->text(), "");  // left as it was

  messages_->clear();
  messages_->answerText(damaged_ + "/index.mdb");
  click("cmdAdvanced");
  EXPECT_FALSE(catalogImportState().useChosenCatalogue);
  EXPECT_EQ(messages_->texts().last(), kUnreadable + damaged_ + "/index.mdb");
  EXPECT_EQ(workRows(Format::New, false).size(), 3);

  // Choosing the new format again forgets a chosen file: a drive change reads that drive.
  messages_->answerText(new_ + "/index.mdb");
  click("cmdAdvanced");
  click("optOud");
  click("optNieuw");
  EXPECT_FALSE(catalogImportState().useChosenCatalogue);
}

TEST_F(ImportWindow, WarnsWhenTheDestinationHasLessRoomThanTheCatalogueUses) {
  // A sparse file makes the catalogue's drive use more than any drive here has free.
  QFile huge(old_ + "/huge.bin");
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  ASSERT_TRUE(huge.resize(drives::freeBytes(dest_) + (qint64(1) << 30)));
  huge.close();
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);  // the destination follows onto the catalogue's drive: too small
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, kNoSpace);
  EXPECT_EQ(messages_->asked()[0].title, "Schijfruimte ontoereikend");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Critical);
  chooseDrive(drive2(), dest_);
  EXPECT_EQ(messages_->asked().size(), 2u);
  EXPECT_EQ(drive2()->root(), dest_);  // a warning only
  EXPECT_TRUE(QFileInfo(dest_ + "/1970").isDir());
}

TEST_F(ImportWindow, TicksAreStoredAtOnceByClickAndSpaceBar) {
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  // From the drive list to the review tab with the keyboard: the drive stays.
  QApplication::setActiveWindow(window_);
  drive1()->setFocus();
  QTest::keyClick(drive1(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(control<QTabWidget>("tabImport")->currentIndex(), 1);
  EXPECT_EQ(drive1()->root(), old_);
  TrackGridView* g = grid("dbgOK");
  clickCell(g, 1, 0);
  EXPECT_EQ(column("dbgOK", "Marker"), (QStringList{"-1", "0", "-1", "-1", "-1"}));
  EXPECT_EQ(g->rows()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  QTest::keyClick(g, Qt::Key_Down);
  QTest::keyClick(g, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(column("dbgOK", "Marker"), (QStringList{"-1", "0", "0", "-1", "-1"}));
  clickCell(g, 1, 2);  // another column: no tick
  EXPECT_EQ(column("dbgOK", "Marker"), (QStringList{"-1", "0", "0", "-1", "-1"}));
  QTest::keyClick(g, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(column("dbgOK", "Marker"), (QStringList{"-1", "-1", "0", "-1", "-1"}));
}

TEST_F(ImportWindow, ARowChosenByTheUserIsPreviewedFromTheCatalogueDrive) {
  addPerformer("Marble Arch");
  addTrack("Marble Arch", "Night Train");
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  showTab(1);
  PlayerLog* ok = players_[0];
  ok->calls.clear();
  clickCell(grid("dbgOK"), 2, 2);
  EXPECT_EQ(control<QLabel>("lblArtiestOK")->text(), "10cc Tribute");
  EXPECT_EQ(control<QLabel>("lblTitelOK")->text(), "Wall Street Shuffle");
  EXPECT_EQ(ok->calls, (QStringList{"stop", "open " + old_ + "/kelvasto/1970/wallstreet.mp2"}));
  EXPECT_EQ(catalogImportState().previewFileOK, old_ + "/kelvasto/1970/wallstreet.mp2");

  click("cmdStartOK");
  click("cmdRewOK");  // at the start: kept within the file
  click("cmdFfwOK");
  EXPECT_EQ(ok->calls.mid(2), (QStringList{"stop", "play", "pause", "position 0", "resume", "pause",
                                           "position 10000", "resume"}));
  ok->length = 15000;
  click("cmdFfwOK");
  EXPECT_EQ(ok->calls.at(ok->calls.size() - 2), "position 15000");
  // The duplicates' list stands on its first row, not yet loaded: play loads it.
  showTab(2);
  players_[1]->calls.clear();
  click("cmdPlayDupe");
  EXPECT_EQ(players_[1]->calls, (QStringList{"stop", "stop", "open " + old_ + "/kelvasto/1980/nighttrain.mp2", "play"}));
  EXPECT_EQ(control<QLabel>("lblArtiestDupe")->text(), "Marble Arch");
  showTab(1);
  showTab(2);  // another tab stops both players
  EXPECT_EQ(ok->calls.last(), "stop");
  EXPECT_EQ(players_[1]->calls.last(), "stop");
  EXPECT_TRUE(messages_->asked().empty());
}

// Only a row the user chooses is previewed: not the first rows a reading
// makes current, whichever way the review tab is then opened.
TEST_F(ImportWindow, NoPreviewStartsByItselfAfterAReadingAgain) {
  struct Case {
    const char* name;
    bool keyboard;  // Ctrl+PageDown from the drive list, else a click on the tab
  } cases[] = {{"tab clicked", false}, {"tab by the keyboard", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype before = players_.size();
    ASSERT_NE(openWindow(), nullptr);
    const QList<PlayerLog*> players = players_.mid(before);
    QApplication::setActiveWindow(window_);
    click("optNieuw");
    messages_->answerText(new_ + "/index.mdb");
    click("cmdAdvanced");
    chooseDrive(drive1(), old_);  // the chosen catalogue is read again
    ASSERT_EQ(workRows(Format::New, false).size(), 3);
    if (c.keyboard) {
      QApplication::setActiveWindow(window_);
      drive1()->setFocus();
      QTest::keyClick(drive1(), Qt::Key_PageDown, Qt::ControlModifier);
    } else {
      showTab(1);
    }
    QApplication::processEvents();
    ASSERT_EQ(control<QTabWidget>("tabImport")->currentIndex(), 1);
    for (PlayerLog* p : players)
      for (const QString& call : p->calls) EXPECT_FALSE(call.startsWith("open")) << call.toStdString();
    EXPECT_TRUE(messages_->texts().filter(kNoSound).isEmpty());
    EXPECT_TRUE(control<QLabel>("lblArtiestOK")->text().isEmpty());
    EXPECT_EQ(grid("dbgOK2")->currentRow(), 0);
    // The user's choice still previews.
    clickCell(grid("dbgOK2"), 1, 1);
    EXPECT_EQ(players[0]->calls.last(), "open " + new_ + "/pop/sky.mp3");
    window_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_ = nullptr;
  }
}

// The program's own player on a sound device with the test's clock.
TEST_F(ImportWindow, ThePreviewPlaysTheRowsFileWithinItsLength) {
  setPreviewPlayerFactory({});
  ManualClock clock;
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  showTab(1);
  clickCell(grid("dbgOK2"), 1, 1);  // pop\sky.mp3, shorter than ten seconds
  PreviewPlayer* player = window_->playOK();
  ASSERT_TRUE(player->isOpen());
  const qint64 length = player->length();
  ASSERT_GT(length, 400);
  ASSERT_LT(length, 10000);
  click("cmdStartOK");
  EXPECT_EQ(clock.starts(), 1);
  EXPECT_EQ(clock.lastDevice(), -1);  // the settings record's device
  clock.advance(400);
  EXPECT_EQ(player->position(), 400);
  click("cmdRewOK");  // kept at the start of the file
  EXPECT_EQ(player->position(), 0);
  EXPECT_TRUE(player->isPlaying());
  click("cmdFfwOK");  // kept at its end: playing ends there
  EXPECT_EQ(player->position(), length);
  EXPECT_FALSE(player->isPlaying());
  click("cmdStartOK");  // stop, then play: from where it stands, so at once at the end
  EXPECT_TRUE(messages_->asked().empty());

  // A file that cannot be decoded: named, and nothing left loaded to play.
  QFile broken(new_ + "/pop/nighttrain.mp3");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("no sound in here");
  broken.close();
  clickCell(grid("dbgOK2"), 0, 1);
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, kNoSound + "pop\\nighttrain.mp3");
  EXPECT_FALSE(player->isOpen());

  messages_->clear();
  clickCell(grid("dbgOK2"), 1, 1);
  ASSERT_TRUE(player->isOpen());
  clock.setNoDevice(true);
  click("cmdStartOK");
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, "Kan geen geluidskaart vinden !");
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ImportWindow, APreviewOutsideTheCatalogueDriveIsRefused) {
  // A catalogue whose rows name files outside the medium.
  const QString hostile = emptyDrive("hostile");
  QDir().mkpath(hostile + "/kelvasto/1970");
  QFile(hostile + "/kelvasto/kelvasto.mdb").open(QIODevice::WriteOnly);
  QFile(hostile + "/kelvasto/1970/a.mp2").open(QIODevice::WriteOnly);
  QFile(media_.path() + "/secret.mp2").open(QIODevice::WriteOnly);
  QFile::link(media_.path() + "/secret.mp2", hostile + "/kelvasto/1970/link.mp2");
  setDrives({dest_, hostile});
  setCatalogueOpener([](const QString&, Format) {
    return std::make_unique<ListedRows>(QList<Row>{
        {{"artiest", "A"}, {"Titel", "Fine"}, {"path", "\\kelvasto\\1970\\A.MP2"}},
        {{"artiest", "B"}, {"Titel", "Up"}, {"path", "\\kelvasto\\..\\..\\secret.mp2"}},
        {{"artiest", "C"}, {"Titel", "Link"}, {"path", "\\kelvasto\\1970\\link.mp2"}},
        {{"artiest", "D"}, {"Titel", "Gone"}, {"path", "\\kelvasto\\1970\\gone.mp2"}},
    });
  });
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), hostile);
  showTab(1);
  PlayerLog* ok = players_[0];
  for (int row : {1, 2, 3}) {
    messages_->clear();
    ok->calls.clear();
    clickCell(grid("dbgOK"), row, 1);
    const QString path = workRows(Format::Old, false)[row].text("path");
    ASSERT_EQ(messages_->asked().size(), 1u) << row;
    EXPECT_EQ(messages_->asked()[0].text, kNoSound + path);
    EXPECT_EQ(messages_->asked()[0].title, "Quarnel");
    EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(ok->calls, (QStringList{"stop", "close"})) << row;
  }
  messages_->clear();
  clickCell(grid("dbgOK"), 0, 1);
  EXPECT_EQ(ok->calls.last(), "open " + hostile + "/kelvasto/1970/a.mp2");  // found without regard to case
  EXPECT_TRUE(messages_->asked().empty());
}

// A catalogue's text that would turn a label's writing direction over, or
// break its line, shows with blanks in those places; the work row keeps it.
TEST_F(ImportWindow, TheLabelsShowACataloguesTextPlain) {
  const QString drive = emptyDrive("bidi");
  QDir().mkpath(drive + "/kelvasto/1970");
  QFile(drive + "/kelvasto/kelvasto.mdb").open(QIODevice::WriteOnly);
  QFile(drive + "/kelvasto/1970/a.mp2").open(QIODevice::WriteOnly);
  setDrives({dest_, drive});
  const QString performer = QString::fromUtf16(u"\u202EABBA\u202C Band");
  const QString title = QString::fromUtf16(u"Water\nloo \u2067live\u2069");
  setCatalogueOpener([=](const QString&, Format) {
    return std::make_unique<ListedRows>(
        QList<Row>{{{"artiest", "Abba"}, {"Titel", "Waterloo"}, {"path", "\\kelvasto\\1970\\a.mp2"}},
                   {{"artiest", performer}, {"Titel", title}, {"path", "\\kelvasto\\1970\\a.mp2"}}});
  });
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), drive);
  showTab(1);
  clickCell(grid("dbgOK"), 1, 1);
  EXPECT_EQ(control<QLabel>("lblArtiestOK")->text(), " ABBA  Band");
  EXPECT_EQ(control<QLabel>("lblTitelOK")->text(), "Water loo  live ");
  EXPECT_EQ(workRows(Format::Old, false)[1].text("titel"), title);
}

TEST_F(ImportWindow, ACloseDuringAReadingEndsItAfterTheCurrentRowThenCloses) {
  QList<Row> many;
  for (int i = 0; i < 2000; ++i) many << Row{{"artiest", "Band"}, {"Titel", QString::number(i)}, {"path", "x"}};
  setCatalogueOpener([&](const QString&, Format) { return std::make_unique<ListedRows>(many); });
  const QString medium = emptyDrive("medium");
  QDir().mkpath(medium + "/kelvasto");
  QFile(medium + "/kelvasto/kelvasto.mdb").open(QIODevice::WriteOnly);
  setDrives({dest_, medium});
  ASSERT_NE(openWindow(), nullptr);
  QPointer<QWidget> window(window_);

  bool lockedWhileReading = false;
  int runs = 0;
  CatalogImportWindow::setImportRuns([&](CatalogImportWindow&) { ++runs; }, [&](CatalogImportWindow&) { ++runs; });
  // The close comes once the rows are counted, as the reading files them
  // (not while the catalogue is still being copied aside, which a slow
  // machine may make last long enough for a close to end it there).
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, window_, [&] {
    if (!control<QLabel>("lblStatus")->text().startsWith("Er staan ")) return;
    watch.stop();
    lockedWhileReading = !drive1()->isEnabled() && !drive2()->isEnabled() &&
                         !control<QRadioButton>("optNieuw")->isEnabled() &&
                         !control<QPushButton>("cmdStart")->isEnabled() &&
                         !grid("dbgOK")->rows()->flags(grid("dbgOK")->rows()->index(0, 0)).testFlag(Qt::ItemIsEnabled);
    QTest::mouseClick(control<QPushButton>("cmdStart"), Qt::LeftButton);  // a second start: nothing
    window_->close();  // the close box
  });
  watch.start(0);
  chooseDrive(drive1(), medium);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CatalogImportWindow::setImportRuns({}, {});
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(lockedWhileReading);
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmImport"));
  window_ = nullptr;
  EXPECT_TRUE(workRows(Format::Old, false).isEmpty());  // the reading rolled back
  EXPECT_EQ(performers(), QStringList{"Band"});
}

TEST_F(ImportWindow, AMissingTemplateIsNamedAndTheWindowStaysClosed) {
  QFile::remove(install_->path("temp/cleanwork2.mdb"));
  EXPECT_EQ(openWindow(), nullptr);
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_TRUE(messages_->asked()[0].text.contains(install_->path("temp/cleanwork2.mdb")));
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmImport"));
}

TEST_F(ImportWindow, TheLoadReplacesTheWorkFilesAndTheirLeftoverJournals) {
  for (const char* leftover : {"temp/work.mdb-wal", "temp/work.mdb-shm", "temp/index.mdb"}) {
    QFile f(install_->path(leftover));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("left over");
  }
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_FALSE(QFileInfo::exists(install_->path("temp/index.mdb")));
  EXPECT_NE(QFileInfo(install_->path("temp/work.mdb-wal")).size(), 9);
  EXPECT_TRUE(workRows(Format::Old, false).isEmpty());
  EXPECT_EQ(open("quarnel.mdb").scalar("PRAGMA integrity_check").toString(), "ok");
}

}  // namespace
