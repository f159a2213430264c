// The print window as the track list's toolbar opens it: the list copied into
// the print database in the list's order, the reset at load, the empty list,
// what stands at the print database's place, a template database that lacks a
// column or is not there, the closed list, no printer, a close during the copy.
#include "PrintFixture.h"

#include "data/Schema.h"
#include "data/TrackColumns.h"
#include "reports/PrintDatabase.h"
#include "reports/PrintWindow.h"
#include "reportengine/ReportWindow.h"
#include "tracklist/TrackListModel.h"
#include "widgets/LedWidgets.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <mutex>

namespace {

// Every failed-copy warning starts with this line; the tests expect a newline after it and the
// cause after that.
const QString kCopyFailed = QStringLiteral("De lijst kon niet naar de printdatabase gekopieerd worden.");

QString status(QWidget* w) { return w->findChild<QLabel*>("lblStatus")->text(); }
QRadioButton* option(QWidget* w, const char* name) { return w->findChild<QRadioButton*>(name); }
// Turns false only after the window is closed and its deferred delete has been sent.
bool printLoaded() { return WindowRegistry::instance().isLoaded("frmPrint"); }

class PrintList : public PrintFixture {
 protected:
  // Three Hits with every kind of value, and a Classic the Hits filter leaves out.
  void addFourTracks() {
    // Zucchero has a value for every kind of column: negative numbers, quotes and accents, a float
    // BPM, a date as text, a newline in Comment, and columns (Artiest2, H3) that the print table
    // does not have.
    zucchero_ = addTrack("Zucchero", "Senza una donna",
                         Row{{"cdrom", 7}, {"cdrombackup", -3}, {"Componist", QString::fromUtf8("Café \"Ça\" l'été")},
                             {"Jaartal", 1987}, {"Jaarcat", 80}, {"LengteMin", 3}, {"LengteSec", 5},
                             {"Intro", 12000}, {"Cue", 250}, {"Outtro", 4000}, {"OuttroMix", 1500},
                             {"BPM", 123.4}, {"Laatst_gedraaid", "2024-03-01T20:15:00"}, {"M1", -1}, {"M2", 0},
                             {"Nonstop", -1}, {"ZA", -1}, {"NA", -1}, {"Uren", 6}, {"Aantal_keer_gedraaid", 41},
                             {"TrackID", "TZ12"}, {"Taal", "Italiaans"}, {"Genre", "Pop"}, {"Tempo", "Medium"},
                             {"Score", 8}, {"Mood", 4}, {"Comment", "twee\nregels"}, {"Artiest2", "niet"},
                             {"MPM", 99}, {"H3", -1}});
    // The percent sign and tag-like text in the title are checked in the compact PDF, where they
    // must appear as written.
    abba_ = addTrack("ABBA", "100% <b>vet</b>", Row{{"LengteMin", 2}, {"LengteSec", 59}, {"Jaartal", 1974}});
    piaf_ = addTrack(QString::fromUtf8("Édith Piaf"), "Non, je ne regrette rien", Row{{"Jaartal", 1960}});
    // The NORM track is the one the Hits filter drops, so a filtered list has 3 rows and an
    // unfiltered one has 4.
    addTrack("Madonna", "Vogue", Row{{"Type", "NORM"}});
  }
  void showHitsOnly() {
    auto* spin = list_->findChild<SpinButton*>("spiType");
    // Two Up presses on spiType move the type filter to Hits; the assert confirms the list shrank
    // from 4 rows to 3.
    for (int i = 0; i < 2; ++i) QTest::keyClick(spin, Qt::Key_Up);
    ASSERT_EQ(list_->model()->rowCount(), 3);
  }
  // The performers as the list's grid shows them, top to bottom.
  QStringList shownArtists() const {
    QStringList shown;
    for (int r = 0; r < list_->model()->rowCount(); ++r)
      shown << list_->model()->index(r, TrackListModel::ColArtiest).data().toString();
    return shown;
  }
  qint64 zucchero_ = 0, abba_ = 0, piaf_ = 0;
};

TEST_F(PrintList, CopiesTheShownRowsInTheListsOrderWithTheirStoredValues) {
  addFourTracks();
  openList();
  showHitsOnly();
  // The current row is moved to 2 so that the test can later check that printing puts the list
  // back on row 0.
  QTest::keyClick(list_->grid(), Qt::Key_Down);
  QTest::keyClick(list_->grid(), Qt::Key_Down);
  ASSERT_EQ(list_->grid()->currentRow(), 2);
  PrintWindow* w = openPrint();
  ASSERT_NE(w, nullptr);
  // The compact list is the option chosen when the window loads.
  EXPECT_TRUE(option(w, "optComp")->isChecked());
  print(w);

  // asked() holds every message box shown; an empty list means the print ran without one.
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  const QVector<Row> rows = printRows();
  ASSERT_EQ(rows.size(), 3);
  // The list's order: performers in the program's case-blind order, an accented letter with its own letter.
  EXPECT_EQ(printed("Artiest"), shownArtists());
  // ABBA comes before Édith Piaf, which comes before Zucchero: case is ignored, and É sorts with
  // E.
  EXPECT_EQ(printed("Artiest"), (QStringList{"ABBA", QString::fromUtf8("Édith Piaf"), "Zucchero"}));
  // Every print column as stored in the track, whatever its type.
  const Database tracks = install_->open("quarnel.mdb");
  // The track ids in the order the print table holds their rows.
  const qint64 ids[] = {abba_, piaf_, zucchero_};
  for (int i = 0; i < 3; ++i) {
    const Row track = *tracks.first(Query{"Audio", "id = ?", {ids[i]}, {}});
    for (const QString& c : printColumns()) {
      EXPECT_EQ(rows[i].value(c), track.value(c)) << c.toStdString() << " of row " << i;
      // The QVariant type id must match too, so an integer column stays an integer and text stays
      // text.
      EXPECT_EQ(rows[i].value(c).typeId(), track.value(c).typeId()) << c.toStdString();
    }
  }
  EXPECT_EQ(rows[2].value("cdrom").toInt(), 7);
  EXPECT_FLOAT_EQ(rows[2].value("BPM").toFloat(), 123.4f);
  EXPECT_EQ(rows[2].text("Laatst_gedraaid"), "2024-03-01T20:15:00");
  EXPECT_EQ(rows[2].integer("M1"), -1);
  EXPECT_EQ(rows[2].text("Componist"), QString::fromUtf8("Café \"Ça\" l'été"));
  EXPECT_EQ(rows[2].text("Comment"), "twee\nregels");
  // The print table has no column for the track's key.
  EXPECT_FALSE(rows[0].contains("id")) << "the track's key is not printed";
  EXPECT_FALSE(rows[2].contains("Artiest2"));
  EXPECT_FALSE(rows[2].contains("H3"));

  // The list stands on its first row, the status is empty, the compact list is shown.
  EXPECT_EQ(list_->grid()->currentRow(), 0);
  EXPECT_EQ(status(w), "");
  ASSERT_EQ(previews().size(), 1);
  EXPECT_EQ(previews()[0]->windowTitle(), "Tracklijst");
  // After a print the window stays loaded and cmdPrint is enabled again.
  EXPECT_TRUE(printLoaded());
  EXPECT_TRUE(w->findChild<QPushButton*>("cmdPrint")->isEnabled());
}

TEST_F(PrintList, ASecondPrintHoldsOnlyTheSecondList) {
  addFourTracks();
  openList();
  showHitsOnly();
  PrintWindow* w = openPrint();
  print(w);
  ASSERT_EQ(printRows().size(), 3);
  const QList<QWidget*> first = previews();
  ASSERT_EQ(first.size(), 1);
  // The search "zuc" narrows the list to Zucchero, so the second print holds that one title and
  // not the first three.
  typeSearch("zuc");
  choose(w, "optFull");
  print(w);
  EXPECT_TRUE(messages_->asked().empty());
  EXPECT_EQ(printed("Titel"), QStringList{"Senza una donna"});
  ASSERT_EQ(previews().size(), 2);
  for (QWidget* p : previews())
    EXPECT_EQ(p->windowTitle(), first.contains(p) ? "Tracklijst" : "Uitgebreide tracklijst");
}

TEST_F(PrintList, AnEmptyListIsToldTheWindowClosesAndThePrintDatabaseStaysAsItWas) {
  addFourTracks();
  openList();
  PrintWindow* w = openPrint();
  // No Hits filter here, so all 4 tracks are copied.
  print(w);
  ASSERT_EQ(printRows().size(), 4);
  closePreviews();
  // A search that matches nothing empties the list, so the next print has nothing to copy.
  typeSearch("zzz");
  print(w);
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, "Er zijn geen gegevens af te drukken !");
  EXPECT_EQ(messages_->asked()[0].title, "Mededeling");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  // The window closes itself through a deferred delete; flushing it lets printLoaded() report
  // false.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(printLoaded());
  // The empty list leaves the previous 4 rows in place.
  EXPECT_EQ(printRows().size(), 4);
  EXPECT_TRUE(previews().isEmpty());
}

TEST_F(PrintList, TheLoadMakesThePrintDatabaseAnewAndBringingItForwardDoesNot) {
  addFourTracks();
  openList();
  PrintWindow* w = openPrint();
  choose(w, "optFull");
  print(w);
  ASSERT_EQ(printRows().size(), 4);
  // A second openPrint while the window is loaded returns the same window and keeps both its
  // option and the print rows.
  EXPECT_EQ(openPrint(), w);  // brought forward, not loaded again
  EXPECT_TRUE(option(w, "optFull")->isChecked());
  EXPECT_EQ(printRows().size(), 4);

  // cmdStop closes the window; loading it again recreates the print database empty and resets the
  // option to compact.
  click(w, "cmdStop");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(printLoaded());
  EXPECT_EQ(printRows().size(), 4) << "closing leaves the last list";
  w = openPrint();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(option(w, "optComp")->isChecked());
  EXPECT_EQ(status(w), "");
  EXPECT_TRUE(printRows().isEmpty());
}

// What may stand at temp/print.mdb when the window loads.
struct AtPrintPath {
  // Used by PrintTo and as the suffix of the test name.
  const char* name;
  enum { StaleLog, Link, Folder } kind;
};

// Lets gtest show a case by its name instead of by its bytes.
void PrintTo(const AtPrintPath& c, std::ostream* os) { *os << c.name; }

class PrintPath : public PrintList, public ::testing::WithParamInterface<AtPrintPath> {};

TEST_P(PrintPath, IsReplacedWithoutFollowingALinkOrLeftAloneWhenAFolder) {
  const AtPrintPath c = GetParam();
  addFourTracks();
  const QString target = printPath();
  const QString outside = install_->path("elders.mdb");
  // A copy of the template with one row placed outside temp/; if that row count changes, something
  // wrote through the link.
  ASSERT_TRUE(QFile::copy(install_->path("temp/cleanprint.mdb"), outside));
  Database::open(outside).insert("Audio", {{"Artiest", "Buiten"}});
  switch (c.kind) {
    case AtPrintPath::StaleLog: {
      // A database with a 4096-byte -wal file of filler beside it, which the load must remove.
      ASSERT_TRUE(QFile::copy(outside, target));
      QFile wal(target + "-wal");
      ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
      wal.write(QByteArray(4096, 'x'));
      break;
    }
    // A symbolic link at the print path that points to the outside file.
    case AtPrintPath::Link: ASSERT_TRUE(QFile::link(outside, target)); break;
    case AtPrintPath::Folder:
      // A folder with a file inside it stands at the print path.
      ASSERT_TRUE(QDir().mkpath(target));
      QFile(target + "/inhoud").open(QIODevice::WriteOnly);
      break;
  }
  openList();
  PrintWindow* w = openPrint();
  ASSERT_NE(w, nullptr);
  // Loading leaves a folder as it is; printing then fails with the copy-failed warning while the
  // window stays loaded and shows no preview.
  if (c.kind == AtPrintPath::Folder) {
    EXPECT_TRUE(QFileInfo(target + "/inhoud").exists()) << "the folder is left alone";
    print(w);
    ASSERT_EQ(messages_->asked().size(), 1u);
    EXPECT_TRUE(messages_->asked()[0].text.startsWith(kCopyFailed + "\n"));
    EXPECT_EQ(messages_->asked()[0].title, "Waarschuwing");
    EXPECT_TRUE(printLoaded());
    EXPECT_EQ(status(w), "");
    EXPECT_TRUE(previews().isEmpty());
    return;
  }
  // In the other cases the load puts a regular file in place, with no link and no -wal, holding an
  // empty fresh copy of the template.
  const QFileInfo info(target);
  EXPECT_FALSE(info.isSymLink());
  EXPECT_TRUE(info.isFile());
  EXPECT_FALSE(QFileInfo::exists(target + "-wal")) << "the stale log is gone";
  EXPECT_TRUE(printRows().isEmpty()) << "a fresh copy of the template";
  print(w);
  EXPECT_EQ(printRows().size(), 4);
  EXPECT_TRUE(messages_->asked().empty());
  // The file a link pointed at is never written.
  EXPECT_EQ(Database::open(outside).rows("SELECT Artiest FROM Audio").size(), 1);
  EXPECT_EQ(Database::open(target).scalar("PRAGMA integrity_check").toString(), "ok");
}

// Each case's test name is taken from its name field.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPath,
                         ::testing::Values(AtPrintPath{"StaleLog", AtPrintPath::StaleLog},
                                           AtPrintPath{"Link", AtPrintPath::Link},
                                           AtPrintPath{"Folder", AtPrintPath::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintList, ATemplateWithoutBpmCopiesTheOtherColumnsWithoutAWord) {
  addFourTracks();
  // A site's own template: names in other letters, no BPM, a key of its own.
  const QString path = install_->path("temp/cleanprint.mdb");
  QFile::remove(path);
  {
    // Its own named connection; removeDatabase runs only after this block, once no QSqlDatabase
    // object for it exists any more, as Qt requires.
    QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "eigen-template");
    raw.setDatabaseName(path);
    ASSERT_TRUE(raw.open());
    QStringList cols{"id INTEGER PRIMARY KEY"};
    for (const QString& c : printColumns())
      if (c != "BPM") cols << "[" + c.toUpper() + "]";
    ASSERT_TRUE(QSqlQuery(raw).exec("CREATE TABLE AUDIO (" + cols.join(",") + ")"));
    raw.close();
  }
  QSqlDatabase::removeDatabase("eigen-template");
  openList();
  PrintWindow* w = openPrint();
  print(w);
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  const QVector<Row> rows = printRows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_FALSE(rows[0].contains("BPM"));
  // Columns are matched ignoring case, so the ARTIEST column is filled. All 4 tracks are copied
  // because no filter is set.
  EXPECT_EQ(printed("ARTIEST"),
            (QStringList{"ABBA", QString::fromUtf8("Édith Piaf"), "Madonna", "Zucchero"}));
  // Row 3 is Zucchero in the sorted order.
  EXPECT_EQ(rows[3].integer("JAARTAL"), 1987);
  EXPECT_EQ(rows[3].text("TRACKID"), "TZ12");
  // The template's own integer key numbers rows from 1; it is not filled from the track ids.
  EXPECT_EQ(rows[0].integer("id"), 1) << "its own key takes its own values";
  EXPECT_EQ(previews().size(), 1u);  // the compact list does not show BPM
}

// A template database the copy cannot use.
struct BadTemplate {
  const char* name;
  enum { Missing, Damaged, WithoutAudio } kind;
};

void PrintTo(const BadTemplate& c, std::ostream* os) { *os << c.name; }

class BadPrintTemplate : public PrintList, public ::testing::WithParamInterface<BadTemplate> {};

// For each unusable template: one warning starting with kCopyFailed with a cause after it, no
// preview, and a window still loaded and ready to print again.
TEST_P(BadPrintTemplate, TellsTheCopyFailedAndPrintsNothing) {
  const BadTemplate c = GetParam();
  addFourTracks();
  const QString path = install_->path("temp/cleanprint.mdb");
  QFile::remove(path);
  if (c.kind == BadTemplate::Damaged) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file that starts with the SQLite header text followed by filler bytes, so it looks like a
    // database but cannot be read as one.
    f.write(QByteArray("SQLite format 3") + QByteArray(8192, '\x5a'));
  } else if (c.kind == BadTemplate::WithoutAudio) {
    // A well-formed database of the TagBase kind stands where the template should be.
    schema::createDatabase(path, schema::DbFile::TagBase);
  }
  openList();
  PrintWindow* w = openPrint();
  print(w);
  ASSERT_EQ(messages_->asked().size(), 1u) << messages_->texts().join("|").toStdString();
  const msg::Asked& m = messages_->asked()[0];
  EXPECT_TRUE(m.text.startsWith(kCopyFailed + "\n")) << m.text.toStdString();
  EXPECT_GT(m.text.size(), kCopyFailed.size() + 1) << "the cause on the next line";
  EXPECT_EQ(m.title, "Waarschuwing");
  EXPECT_EQ(m.icon, msg::Icon::Exclamation);
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_TRUE(printLoaded());
  EXPECT_EQ(status(w), "");
  EXPECT_TRUE(w->findChild<QPushButton*>("cmdPrint")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadPrintTemplate,
                         ::testing::Values(BadTemplate{"Missing", BadTemplate::Missing},
                                           BadTemplate{"Damaged", BadTemplate::Damaged},
                                           BadTemplate{"WithoutAudio", BadTemplate::WithoutAudio}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintList, AClosedTrackListOpensAgainAsAtItsStart) {
  addFourTracks();
  openList();
  showHitsOnly();
  PrintWindow* w = openPrint();
  // Button 11 closes the list, so the print has to open the list again by itself.
  list_->buttonClick(11);  // the list's own close button
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(WindowRegistry::instance().isLoaded("frmLijst"));
  print(w);
  EXPECT_TRUE(WindowRegistry::instance().isLoaded("frmLijst"));
  // The reopened list has its starting filter, so all 4 tracks are copied, not the 3 Hits.
  EXPECT_EQ(printed("Artiest"),
            (QStringList{"ABBA", QString::fromUtf8("Édith Piaf"), "Madonna", "Zucchero"}));
  EXPECT_TRUE(messages_->asked().empty());
}

TEST_F(PrintList, AListThatCannotBeOpenedIsToldAsAFailedCopy) {
  addFourTracks();
  openList();
  PrintWindow* w = openPrint();
  list_->buttonClick(11);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // db_ is closed before the track database file is removed.
  db_.close();
  QFile::remove(install_->dbFolder() + "/quarnel.mdb");
  print(w);
  ASSERT_EQ(messages_->asked().size(), 1u) << messages_->texts().join("|").toStdString();
  EXPECT_TRUE(messages_->asked()[0].text.startsWith(kCopyFailed + "\n"));
  // The cause line names the track database that could not be opened.
  EXPECT_TRUE(messages_->asked()[0].text.contains("quarnel.mdb"));
  EXPECT_TRUE(printLoaded());
  EXPECT_TRUE(previews().isEmpty());
}

TEST_F(PrintList, RowsKeptInTheirPlacesWhileMarkingPrintInThosePlaces) {
  // Odd i gives a mark of -1 and even i gives 0, so the marks alternate across the 6 tracks.
  for (int i = 0; i < 6; ++i) addTrack(QStringLiteral("Artiest %1").arg(i), QStringLiteral("t%1").arg(i),
                                       Row{{"Marker", i % 2 ? -1 : 0}});
  openList();
  // Sorted on the mark, then a mark ticked: the rows keep their places until the next query.
  QHeaderView* h = list_->grid()->horizontalHeader();
  // x is the middle of the mark column's header section; clicking there sorts the list on the
  // mark.
  const int x = h->sectionViewportPosition(TrackListModel::ColMarker) + h->sectionSize(TrackListModel::ColMarker) / 2;
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
  list_->grid()->setCurrentIndex(list_->grid()->model()->index(0, TrackListModel::ColMarker));
  // Ticking a mark after the sort keeps the rows where they are, which shownOrder() reports as
  // non-empty. The print must follow that same order.
  QTest::keyClick(list_->grid(), Qt::Key_Space);
  ASSERT_FALSE(list_->shownOrder().isEmpty());
  const QStringList shown = shownArtists();
  PrintWindow* w = openPrint();
  print(w);
  EXPECT_EQ(printed("Artiest"), shown);
}

TEST_F(PrintList, ClosingDuringTheCopyRollsItBackAndPrintsNothing) {
  addFourTracks();
  openList();
  PrintWindow* w = openPrint();
  QPointer<PrintWindow> alive(w);
  {
    // Another program holds the print database, so the copy waits for it.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "houder");
    other.setDatabaseName(printPath());
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
    click(w, "cmdPrint");
    ASSERT_TRUE(w->copying());
    // Both buttons stay disabled while the copy runs.
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdPrint")->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdStop")->isEnabled());
    WindowRegistry::instance().close("frmPrint");  // the close box
    ASSERT_TRUE(alive) << "the window waits for the copy";
    EXPECT_TRUE(w->closesAfterRun()) << "the main window waits for it too";
    // The rollback frees the lock, and the waiting copy ends.
    ASSERT_TRUE(QSqlQuery(other).exec("ROLLBACK"));
    other.close();
  }
  // Flushes deferred deletes for up to 20 s until the window is destroyed.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !alive;
  }, 20000));
  QSqlDatabase::removeDatabase("houder");
  EXPECT_FALSE(printLoaded());
  // None of the copy's rows remain once the window has closed during it.
  EXPECT_TRUE(printRows().isEmpty()) << "rolled back";
  EXPECT_TRUE(messages_->asked().empty());
  EXPECT_TRUE(previews().isEmpty());
}

TEST_F(PrintList, WithoutAPrinterTheListIsCopiedAndTheWarningShownOnce) {
  addFourTracks();
  // An empty printer name leaves the seam with no printer.
  printers_ = std::make_unique<PrinterSeam>("");
  openList();
  PrintWindow* w = openPrint();
  print(w);
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, "Er is geen printer geinstalleerd");
  EXPECT_EQ(messages_->asked()[0].title, "Waarschuwing");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  // The copy still fills the print database, but no preview is opened.
  EXPECT_EQ(printRows().size(), 4);
  EXPECT_TRUE(printLoaded());
  EXPECT_EQ(status(w), "");
  EXPECT_TRUE(previews().isEmpty());
}

TEST_F(PrintList, TheCompactAndTheFullListPrintThroughThePrinter) {
  addFourTracks();
  openList();
  showHitsOnly();
  PrintWindow* w = openPrint();
  print(w);
  ASSERT_EQ(previews().size(), 1);
  const QString compact = printPreview(previews()[0]);
  // 3:05 comes from LengteMin 3 and LengteSec 5, 2:59 from 2 and 59, and Hits from the type HITS.
  for (const char* s : {"Tracklijst", "Artiest", "Titel", "Jaartal", "Lengte", "Taal", "Genre", "Tempo", "Type",
                        "3:05", "2:59", "1987", "Italiaans", "Pop", "Medium", "Hits", "100% <b>vet</b>",
                        "Aantal tracks: 3", "Pagina 1 van 1"})
    EXPECT_TRUE(compact.contains(QString::fromUtf8(s))) << s << "\n" << compact.toStdString();
  EXPECT_TRUE(compact.contains(QString::fromUtf8("Édith Piaf")));
  // The NORM track is outside the Hits filter, and the compact list shows no TrackID.
  EXPECT_FALSE(compact.contains("Madonna"));
  EXPECT_FALSE(compact.contains("TZ12")) << "the compact list has no TAG code";

  closePreviews();
  // Focus goes to the compact option, then Down moves the check to the full list, as a keyboard
  // user would do it.
  focusOn(option(w, "optComp"));
  QTest::keyClick(option(w, "optComp"), Qt::Key_Down);  // the arrow moves to the full list
  ASSERT_TRUE(option(w, "optFull")->isChecked());
  print(w);
  ASSERT_EQ(previews().size(), 1);
  const QString full = printPreview(previews()[0]);
  // In the full list BPM 123.4 prints as "123,4", and the stored 2024-03-01T20:15:00 prints as
  // day-month-year with the time.
  for (const char* s : {"Uitgebreide tracklijst", "TAG-code", "Componist", "Intro", "Cue", "Outtro", "Mix", "BPM",
                        "Score", "Uren", "Gedraaid", "Laatst gedraaid", "TZ12", "123,4", "12000", "4000", "1500",
                        "41", "01-03-2024 20:15:00", "Aantal tracks: 3"})
    EXPECT_TRUE(full.contains(QString::fromUtf8(s))) << s << "\n" << full.toStdString();
  EXPECT_TRUE(full.contains(QString::fromUtf8("Café \"Ça\" l'été")));
}

TEST_F(PrintList, ThePrintTemplateHoldsThePrintColumnsTypedAsTheTracks) {
  const Database print = Database::open(install_->path("temp/cleanprint.mdb"));
  const Database tracks = install_->open("quarnel.mdb");
  auto declared = [](const Database& db) {
    QHash<QString, QString> types;
    // Names are lowercased so that the two tables are compared without regard to case.
    for (const Row& r : db.rows("SELECT name, type FROM pragma_table_info('Audio')"))
      types.insert(r.text("name").toLower(), r.text("type"));
    return types;
  };
  const QHash<QString, QString> printTypes = declared(print), trackTypes = declared(tracks);
  // The print template's Audio table has 69 columns.
  EXPECT_EQ(printTypes.size(), 69);
  for (const char* name : {"tracknr", "cdrom", "artiest", "jaartal", "laatst_gepland", "import", "bpm", "stoppos",
                           "mood", "field5", "marker"})
    EXPECT_TRUE(printTypes.contains(name)) << name;
  for (auto it = printTypes.begin(); it != printTypes.end(); ++it)
    EXPECT_EQ(it.value(), trackTypes.value(it.key())) << it.key().toStdString();
  for (const char* name : {"id", "mpm", "artiest2", "rds-text", "webrequestable", "sounddisk", "h0", "h23",
                           "labelsabuma"})
    EXPECT_FALSE(printTypes.contains(name)) << name;
  EXPECT_EQ(print.scalar("PRAGMA integrity_check").toString(), "ok");
}

// On a network folder an open read holds every other connection's commit
// off, the station's own next write of the file included.
class PrintOnANetworkFolder : public PrintList {
 protected:
  // Clears the watcher even when a test ends early without clearing it.
  void TearDown() override {
    printdb::setBetweenReadsWatcherForTests(nullptr);
    PrintList::TearDown();
  }
  void addTracks(int n) {
    // Inserts all the tracks in one transaction.
    db_.transaction([&] {
      for (int i = 0; i < n; ++i)
        addTrack(QStringLiteral("Artiest %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Titel %1").arg(i));
    });
  }
  QString tracksPath() const { return install_->dbFolder() + "/quarnel.mdb"; }

  NetworkFolderMode network_;  // before the fixture opens a file
};

TEST_F(PrintOnANetworkFolder, ThePreviewOfALongListHoldsNoNewPrintOff) {
  // 400 rows give a preview of at least 3 pages, and it is left open on page 0 while the second
  // print runs.
  addTracks(400);
  openList();
  PrintWindow* w = openPrint();
  print(w);
  ASSERT_EQ(previews().size(), 1);
  auto* first = qobject_cast<report::ReportWindow*>(previews()[0]);
  ASSERT_GE(first->report()->pageCount(), 3);
  EXPECT_EQ(first->currentPage(), 0);
  // The print database lies in the station's own folder, here on the network as well.
  print(w);
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  EXPECT_EQ(previews().size(), 2);
  // The second print must succeed with no message and add a second preview holding all 400 rows.
  EXPECT_EQ(printRows().size(), 400);
}

TEST_F(PrintOnANetworkFolder, AnotherStationWritesBetweenTheCopysReads) {
  // 4500 tracks, more than two reads' worth of rows.
  addTracks(4500);  // more than two reads' worth of rows
  const qint64 first = db_.scalar("SELECT MIN(id) FROM Audio").toLongLong();
  openList();
  PrintWindow* w = openPrint();
  list_->heldIds();  // the list's refresh holds the file for a moment, for the read of its ids: here it has ended
  std::mutex m;
  QStringList refusals;
  int writes = 0;
  // Runs on the copy's thread between its reads and writes the first track's Comment without
  // waiting; any refusal text is collected.
  printdb::setBetweenReadsWatcherForTests([&] {
    const QString refused = writeWithoutWaiting(tracksPath(), "UPDATE Audio SET Comment = ? WHERE id = ?",
                                                {QStringLiteral("schrijf %1").arg(writes), first});
    // The counter and the refusal list are written on the copy's thread, so the mutex guards them.
    std::lock_guard<std::mutex> lock(m);
    ++writes;
    if (!refused.isEmpty()) refusals << refused;
  });
  print(w);
  printdb::setBetweenReadsWatcherForTests(nullptr);
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join("|").toStdString();
  EXPECT_GE(writes, 4);  // after each of three batches, and while the print table is filled
  EXPECT_TRUE(refusals.isEmpty()) << refusals.join("|").toStdString();
  EXPECT_EQ(printRows().size(), 4500);
  // The first and last performers show that every row arrived, in order.
  EXPECT_EQ(printed("Artiest").first(), "Artiest 00000");
  EXPECT_EQ(printed("Artiest").last(), "Artiest 04499");
}

}  // namespace
