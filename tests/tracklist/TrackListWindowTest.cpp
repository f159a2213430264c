/*
 * Tests of the track list window, each built on ListFixture, which adds tracks to its database,
 * opens the list and stands in for message boxes. They cover the window as it opens and opens
 * again, the toolbar and its pictures, the grid's columns, header sorting, the type filter and
 * quick search, what the list asks of the editor, positioning and refreshing, the paged model
 * behind the grid, when the sync journal opens, refused query changes, closing, and how the grid
 * paints. Windows live in the WindowRegistry singleton, so tests that close or re-home windows
 * flush deferred deletes or reset the registry before they go on.
 */
#include "ListFixture.h"
#include "CaseNames.h"

#include "data/ListQueries.h"
#include "data/Schema.h"
#include "tracklist/TrackListModel.h"
#include "widgets/EditorAccess.h"
#include "widgets/LedWidgets.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <algorithm>
#include <any>
#include <cmath>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QScrollBar>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolBar>

namespace {

// Each press goes through the spin button's own key handling, as a user's would. The list
// therefore sees one step at a time rather than a value set directly.
void stepType(TrackListWindow* list, int steps) {
  auto* spin = list->findChild<SpinButton*>("spiType");
  for (int i = 0; i < steps; ++i) QTest::keyClick(spin, Qt::Key_Up);
}

// findChild returns null when no label of that name exists, so this helper expects every list
// window to have one.
QString led(TrackListWindow* list) { return list->findChild<QLabel*>("ledType")->text(); }

}  // namespace

// With no sync settings written by this test, a fresh list shows every type ("ALLES", spin 0), an
// empty search box and the performer option. It sorts by the bare "[Artiest]" and keeps the
// journal closed.
TEST_F(ListFixture, OpensWithEveryTrackSortedByPerformer) {
  addTrack("Zucchero", "Senza una donna");
  addTrack("ABBA", "Waterloo", "NORM");
  addTrack("Madonna", "Vogue", "SAFE");
  ASSERT_NE(openList(), nullptr);

  EXPECT_EQ(list()->windowTitle(), "Tracklijst");
  EXPECT_EQ(artists(), (QStringList{"ABBA", "Madonna", "Zucchero"}));
  EXPECT_EQ(led(list()), "ALLES");
  EXPECT_EQ(list()->findChild<SpinButton*>("spiType")->value(), 0);
  EXPECT_TRUE(list()->findChild<QLineEdit*>("txtFast")->text().isEmpty());
  EXPECT_TRUE(list()->findChild<QRadioButton*>("optArtiest")->isChecked());
  EXPECT_EQ(list()->listQuery(), listquery::baseQuery(0));
  EXPECT_EQ(list()->currentQuery().orderBy, "[Artiest]");
  EXPECT_FALSE(list()->journalOpen());
}

// The list keeps its connection to the track file when it closes; opened
// again it shows the file as it is then: with the tracks another program
// added meanwhile, and the tracks of a file put in the old one's place.
TEST_F(ListFixture, OpenedAgainItShowsTheTrackFileAsItIsThen) {
  addTrack("Zucchero", "Senza una donna");
  ASSERT_NE(openList(), nullptr);
  EXPECT_EQ(artists(), (QStringList{"Zucchero"}));
  // Closing through the registry means the next openList builds a new window, which must read the
  // file afresh.
  WindowRegistry::instance().closeAll();

  addTrack("ABBA", "Waterloo");  // through a connection of its own, as another program
  ASSERT_NE(openList(), nullptr);
  EXPECT_EQ(artists(), (QStringList{"ABBA", "Zucchero"}));
  WindowRegistry::instance().closeAll();

  const QString path = install_->dbFolder() + "/quarnel.mdb";
  const QString other = install_->path("other.mdb");
  schema::createDatabase(other, schema::DbFile::Tracks);
  Database::open(other).insert("Audio", Row{{"Artiest", "Madonna"}, {"Titel", "Vogue"}, {"Type", "HITS"}});
  // The fixture's own connection is closed first so the track file can be removed and replaced.
  db_.close();
  // The "-wal" and "-shm" companions go too, so no leftover log of the old file is read together
  // with the new one.
  for (const char* part : {"", "-wal", "-shm"}) QFile::remove(path + part);
  ASSERT_TRUE(QFile::rename(other, path));
  ASSERT_NE(openList(), nullptr);
  EXPECT_EQ(artists(), (QStringList{"Madonna"}));
}

// Buttons are numbered 1 to 11 and tips[i - 1] holds button i's tip. Only 6 and 9 are hidden,
// which leaves 9 visible.
TEST_F(ListFixture, ToolbarShowsNineButtonsWithTheirTips) {
  ASSERT_NE(openList(), nullptr);
  const char* tips[] = {"Track Toevoegen aan de database (manueel)", "Track verwijderen uit de database",
                        "Track(s) zoeken", "Tracklijst afdrukken ", "Tracks Importeren",
                        "Tracks Exporteren (backup)", "Batchbewerkingen op geselecteerde tracks",
                        "Controle van de database", "Maak Audio CD van de geselecteerde tracks",
                        "Exporteer Tag-gegevens", "Verlaat dit scherm"};
  int visible = 0;
  for (int i = 1; i <= 11; ++i) {
    QAction* a = list()->button(i);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->toolTip(), tips[i - 1]);
    EXPECT_EQ(a->isVisible(), i != 6 && i != 9) << i;
    visible += a->isVisible();
  }
  EXPECT_EQ(visible, 9);
}

// How clearly a toolbar button's picture stands out from the bar: the colour
// distance between the button's background and its pictured pixels, the most
// distinct tenth of them (an enabled picture has dark or full colours on the
// light bar, a disabled one is pale grey).
static int pictureContrast(QWidget* button) {
  // The button is rendered off screen into an image. Converting it to RGB32 gives every pixel the
  // same layout, whatever the style paints with.
  const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The background is sampled one pixel in from the left edge at mid-height, where no picture is
  // expected.
  const QRgb background = shot.pixel(1, shot.height() / 2);
  // Plain Euclidean RGB distance, rounded. It runs from 0 for equal colours to about 442 for black
  // against white.
  auto distance = [](QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return static_cast<int>(std::lround(std::sqrt(double(r * r + g * g + bl * bl))));
  };
  QList<int> differences;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const int d = distance(shot.pixel(x, y), background);
      // Differences of 12 or less count as the background itself, such as shading or anti-aliasing
      // at the bar's edge.
      if (d > 12) differences << d;
    }
  // A button with nothing standing out scores 0.
  if (differences.isEmpty()) return 0;
  std::sort(differences.begin(), differences.end(), std::greater<int>());
  // Sorted from largest down, the entry at size/10 marks the clearest tenth. With 250 differing
  // pixels it returns the 26th largest, so a few stray bright pixels cannot decide the score.
  return differences[differences.size() / 10];
}

// Every enabled button of the bar shows its picture as clearly as the
// others: none looks like the disabled rendering of a button.
TEST_F(ListFixture, EnabledToolbarPicturesStandOutAsClearlyAsEachOther) {
  addTrack("ABBA", "Waterloo");
  ASSERT_NE(openList(), nullptr);
  auto* bar = list()->findChild<QToolBar*>("tlbLijst");
  ASSERT_NE(bar, nullptr);
  QList<int> enabled, disabled;
  QList<int> shown;
  for (int i = 1; i <= 11; ++i) {
    QAction* a = list()->button(i);
    if (!a->isVisible()) continue;
    // Every visible button must start enabled, or the "enabled" measurement below would really be
    // a disabled one.
    ASSERT_TRUE(a->isEnabled()) << i;
    QWidget* b = bar->widgetForAction(a);
    ASSERT_NE(b, nullptr);
    shown << i;
    enabled << pictureContrast(b);
    // Each button is disabled only for its second measurement and then enabled again, so later
    // buttons and later tests see the bar unchanged.
    a->setEnabled(false);
    disabled << pictureContrast(b);
    a->setEnabled(true);
  }
  // An enabled picture stands out more than the clearest disabled one.
  const int clearestDisabled = *std::max_element(disabled.begin(), disabled.end());
  for (int k = 0; k < shown.size(); ++k)
    EXPECT_GT(enabled[k], clearestDisabled) << "button " << shown[k] << " looks disabled";
}

TEST_F(ListFixture, GridColumnsCaptionsAndOnlyTheMarkEditable) {
  // The voice lives in data.mdb and the track stores only its id. The grid shows the name from
  // that table in column 12.
  const qint64 voice = install_->open("data.mdb").insert("Stemmen", Row{{"Stem", "Mannenstem"}});
  addTrack("ABBA", "Waterloo", "HITS", Row{{"Mood", 4}, {"Stem", voice}, {"path", "/m/abba.mp3"}});
  ASSERT_NE(openList(), nullptr);
  TrackGridView* grid = list()->grid();
  const char* captions[] = {"id", "", "Artiest", "Titel", "Jaartal", "Min", "Sec", "Taal", "Tempo",
                            "Genre", "Stemming", "Score", "Stem", "BPM", "Uren", "ImportDatum", "Type", "path"};
  // The grid has 18 columns: 0 (id) and 17 (path) are hidden, and column 1, the mark, is the only
  // checkable one.
  ASSERT_EQ(grid->model()->columnCount(), 18);
  for (int c = 0; c < 18; ++c) {
    EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
    EXPECT_EQ(grid->isColumnHidden(c), c == 0 || c == 17) << c;
    const bool checkable = grid->model()->flags(grid->model()->index(0, c)) & Qt::ItemIsUserCheckable;
    EXPECT_EQ(checkable, c == 1) << c;
  }
  // A stored Mood of 4 shows as "Opgewekt" in the Stemming column.
  EXPECT_EQ(shown(10).value(0), "Opgewekt");
  EXPECT_EQ(shown(12).value(0), "Mannenstem");
  EXPECT_EQ(shown(17).value(0), "/m/abba.mp3");  // hidden, still readable by number
  EXPECT_EQ(list()->currentValue(17).toString(), "/m/abba.mp3");
}

TEST_F(ListFixture, HeaderSortAlternatesWhicheverColumn) {
  addTrack("B", "t2", "HITS", Row{{"Jaartal", 1990}});
  addTrack("A", "t1", "HITS", Row{{"Jaartal", 1970}});
  addTrack("C", "t3", "HITS", Row{{"Jaartal", 1980}});
  ASSERT_NE(openList(), nullptr);

  // The direction alternates across all columns, not per column. The first click after loading
  // sorts descending, and the next click, on any column, sorts ascending.
  clickHeader(4);  // after loading: descending
  EXPECT_EQ(shown(4), (QStringList{"1990", "1980", "1970"}));
  EXPECT_EQ(list()->currentQuery().orderBy, "[jaartal] DESC");
  clickHeader(2);  // next click, other column: ascending
  EXPECT_EQ(artists(), (QStringList{"A", "B", "C"}));
  // A click on the hidden id column runs the query again but does not flip the alternation. The
  // next click on column 2 therefore goes descending, C, B, A.
  list()->headerClick(0);  // hidden key column: queries again, no change of order or alternation
  EXPECT_EQ(artists(), (QStringList{"A", "B", "C"}));
  clickHeader(2);
  EXPECT_EQ(artists(), (QStringList{"C", "B", "A"}));
  EXPECT_EQ(list()->listQuery(), listquery::baseQuery(0));  // the sort leaves the list query alone
}

TEST_F(ListFixture, LengthSortDescendingPutsTheLongestFirst) {
  addTrack("A", "kort", "HITS", Row{{"LengteMin", 3}, {"LengteSec", 10}});
  addTrack("B", "lang", "HITS", Row{{"LengteMin", 3}, {"LengteSec", 50}});
  addTrack("C", "langst", "HITS", Row{{"LengteMin", 4}, {"LengteSec", 0}});
  ASSERT_NE(openList(), nullptr);
  // The Sec column sorts by whole length, not seconds alone. 4:00 comes before 3:50 and 3:10,
  // whereas sorting on LengteSec alone would put 3:50 first.
  clickHeader(6);
  EXPECT_EQ(shown(3), (QStringList{"langst", "lang", "kort"}));
}

TEST_F(ListFixture, HeaderSortAfterQuickSearchKeepsItsTracksAndStartsDescending) {
  addTrack("Abba", "x", "HITS", Row{{"Jaartal", 1975}});
  addTrack("Abc", "y", "HITS", Row{{"Jaartal", 1982}});
  addTrack("Blondie", "z", "HITS", Row{{"Jaartal", 1990}});
  ASSERT_NE(openList(), nullptr);
  typeSearch("ab");
  // Quick search sorts with an explicit "[Artiest] ASC". A following header click on Jaartal still
  // starts descending and keeps only the searched tracks: Abc (1982), then Abba (1975).
  EXPECT_EQ(list()->currentQuery().orderBy, "[Artiest] ASC");
  clickHeader(4);
  EXPECT_EQ(artists(), (QStringList{"Abc", "Abba"}));
}

TEST_F(ListFixture, TypeFilterShowsTheCategoryAndEmptiesTheSearchBox) {
  addTrack("Hit", "a", "HITS");
  addTrack("Classic", "b", "NORM");
  addTrack("Bewaar", "c", "SAFE");
  addTrack("Hot", "d", "HITS");
  ASSERT_NE(openList(), nullptr);

  // The spin values map to categories: 0 ALLES, 1 CLASSICS (type NORM), 2 HITS, 3 BEWAAR-TRACKS
  // (type SAFE). The list query follows them, so value 3 gives baseQuery(3).
  stepType(list(), 1);
  EXPECT_EQ(led(list()), "CLASSICS");
  EXPECT_EQ(artists(), QStringList{"Classic"});
  EXPECT_EQ(list()->currentQuery().orderBy, "[Artiest]");
  stepType(list(), 1);
  EXPECT_EQ(led(list()), "HITS");
  EXPECT_EQ(artists(), (QStringList{"Hit", "Hot"}));
  stepType(list(), 1);
  EXPECT_EQ(led(list()), "BEWAAR-TRACKS");
  EXPECT_EQ(artists(), QStringList{"Bewaar"});
  EXPECT_EQ(list()->listQuery(), listquery::baseQuery(3));

  // With text in the box: the box is emptied and the type's tracks show, sorted ascending.
  typeSearch("zz");
  EXPECT_TRUE(artists().isEmpty());
  // Stepping from 3 down to 2 while "zz" is typed empties the box and shows the HITS tracks.
  // Because text had been typed, the sort is the explicit "[Artiest] ASC".
  QTest::keyClick(list()->findChild<SpinButton*>("spiType"), Qt::Key_Down);
  EXPECT_EQ(led(list()), "HITS");
  EXPECT_TRUE(list()->findChild<QLineEdit*>("txtFast")->text().isEmpty());
  EXPECT_EQ(artists(), (QStringList{"Hit", "Hot"}));
  EXPECT_EQ(list()->currentQuery().orderBy, "[Artiest] ASC");
  EXPECT_TRUE(list()->grid()->isVisible());
}

// The editor's place in the registry: records what the list asks of it each
// time it loads.
struct EditorStandIn {
  // Every load of the editor through the registry adds one entry here, in call order.
  QVector<EditorRequest> requests;
  EditorStandIn() {
    WindowRegistry::instance().define("frmBewerk", {WindowKind::TopLevel, false, [this] {
                                                     // A load with no request is recorded as a
                                                     // default-constructed EditorRequest.
                                                     requests << EditorRequest{};
                                                     return new QWidget;
                                                   },
                                                   [this](const std::any& request) {
                                                     // std::any_cast throws std::bad_any_cast if the list
                                                     // passes anything other than an EditorRequest.
                                                     requests << std::any_cast<EditorRequest>(request);
                                                     return new QWidget;
                                                   }});
  }
  // Flushing deferred deletes destroys the window closed with deleteLater, so the next request
  // loads a new editor instead of finding the old one.
  static void close() {
    WindowRegistry::instance().close("frmBewerk");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(ListFixture, PickAsksTheEditorForTheTrackAndButtonOneForANewTrack) {
  addTrack("A", "a");
  const qint64 b = addTrack("B", "b");
  EditorStandIn editor;
  ASSERT_NE(openList(), nullptr);

  TrackGridView* grid = list()->grid();
  // Row 1 in the performer order is track B. A single click first makes it current, then the
  // double click picks it.
  const QRect cell = grid->visualRect(grid->model()->index(1, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(editor.requests.size(), 1);
  EXPECT_EQ(editor.requests[0].trackId, std::optional<qint32>(static_cast<qint32>(b)));
  // The editor browses the list as it is shown: every track by performer.
  EXPECT_EQ(editor.requests[0].browse, list()->currentQuery());
  EXPECT_EQ(editor.requests[0].browse.orderBy, "[Artiest]");
  // The editor is given the list's query to browse and an empty shownOrder.
  EXPECT_TRUE(editor.requests[0].shownOrder.isEmpty());

  editor.close();
  clickButton(1);
  ASSERT_EQ(editor.requests.size(), 2);
  // Button 1 asks for a new track, so no track id is sent, though the browse query still is.
  EXPECT_FALSE(editor.requests[1].trackId.has_value());
  EXPECT_EQ(editor.requests[1].browse, list()->currentQuery());
}

TEST_F(ListFixture, APickWhileTheEditorIsOpenOnlyBringsItForward) {
  addTrack("A", "a");
  EditorStandIn editor;
  ASSERT_NE(openList(), nullptr);
  clickButton(1);  // opens the editor on a new track
  ASSERT_EQ(editor.requests.size(), 1);
  EXPECT_FALSE(editor.requests[0].trackId.has_value());
  list()->grid()->setCurrentRow(0);
  QTest::keyClick(list()->grid(), Qt::Key_Return);  // the open editor is not loaded again
  EXPECT_EQ(editor.requests.size(), 1);
  editor.close();
  QTest::keyClick(list()->grid(), Qt::Key_Return);
  ASSERT_EQ(editor.requests.size(), 2);
  EXPECT_EQ(editor.requests[1].trackId, std::optional<qint32>(list()->currentTrackId()));
}

TEST_F(ListFixture, PositioneerFindsOnlyRowsOnScreen) {
  QVector<qint64> ids;
  for (int i = 0; i < 300; ++i) ids << addTrack(QStringLiteral("Artiest %1").arg(i, 3, 10, QLatin1Char('0')), "t");
  ASSERT_NE(openList(), nullptr);
  TrackGridView* grid = list()->grid();
  // With fewer than 250 rows on screen, row 280 is certainly off screen, which the second
  // positioneer call relies on.
  ASSERT_LT(grid->rowsOnScreen(), 250);

  list()->positioneer(static_cast<qint32>(ids[2]));
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_TRUE(grid->selectionModel()->isRowSelected(2, {}));
  EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);

  // positioneer only moves to a row on screen. For an id further down, the cursor and current
  // track stay on row 2.
  list()->positioneer(static_cast<qint32>(ids[280]));  // in the list, not on screen
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_EQ(list()->currentTrackId(), ids[2]);
}

TEST_F(ListFixture, RefreshShowsAStoredTrackAndKeepsThePlace) {
  QVector<qint64> ids;
  for (int i = 0; i < 300; ++i) ids << addTrack(QStringLiteral("Artiest %1").arg(i, 3, 10, QLatin1Char('0')), "t");
  ASSERT_NE(openList(), nullptr);
  TrackGridView* grid = list()->grid();
  // The top row is 200, so track 201 is the second row on screen.
  grid->setTopRow(200);
  db_.update("Audio", "id", ids[201], Row{{"Titel", "nieuw"}});
  list()->refresh();
  EXPECT_EQ(grid->topRow(), 200);
  list()->positioneer(static_cast<qint32>(ids[201]));
  EXPECT_EQ(grid->currentRow(), 201);
  // The grid's own model holds only the rows on screen, counted from the top row. Its row 1 is
  // list row 200 + 1 = 201, which now shows the updated title.
  EXPECT_EQ(grid->model()->index(1, 3).data().toString(), "nieuw");
  EXPECT_EQ(shown(3).value(201), "nieuw");
}

TEST_F(ListFixture, PagesThroughALargeListHoldingOnlyAFewPages) {
  // One transaction for 3000 inserts keeps the setup quick.
  db_.transaction([&] {
    for (int i = 0; i < 3000; ++i) addTrack(QStringLiteral("N%1").arg(i, 5, 10, QLatin1Char('0')), "t");
  });
  ASSERT_NE(openList(), nullptr);
  auto* model = list()->model();
  EXPECT_EQ(model->rowCount(), 3000);
  TrackGridView* grid = list()->grid();
  // Ctrl+End moves to row 2999. The grid's last on-screen row must then show N02999, read from the
  // model's last page.
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(grid->currentRow(), 2999);
  EXPECT_EQ(list()->currentTrackId(), model->idAt(2999));
  EXPECT_EQ(grid->model()->index(grid->rowsOnScreen() - 1, 2).data().toString(), "N02999");
  // The grid's model holds about one screen of rows, while the list's model covers all 3000.
  EXPECT_LE(grid->model()->rowCount(), 60);  // the grid itself holds only the rows on screen
  QTest::keyClick(grid, Qt::Key_PageUp);
  EXPECT_LT(grid->currentRow(), 2999);
  EXPECT_EQ(model->index(2999, 2).data().toString(), "N02999");
  EXPECT_EQ(model->index(1234, 2).data().toString(), "N01234");
  // Reading every 100th row touches 30 rows spread over the whole list, which forces many page
  // loads. The model must still hold no more than kMaxPages pages.
  for (int r = 0; r < 3000; r += 100) (void)model->index(r, 2).data();
  EXPECT_LE(model->pagesHeld(), TrackListModel::kMaxPages);
}

TEST_F(ListFixture, APageThatCannotBeReadIsReportedOnceAfterThePaint) {
  db_.transaction([&] {
    for (int i = 0; i < 200; ++i) addTrack(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), "t");
  });
  ASSERT_NE(openList(), nullptr);
  QApplication::processEvents();
  auto* model = list()->model();
  ASSERT_EQ(model->rowCount(), 200);
  EXPECT_EQ(model->index(0, 2).data().toString(), "N000");
  messages_->clear();
  // After the rename, any page the model has not yet read fails to load.
  db_.exec("ALTER TABLE Audio RENAME TO Weg");  // the file changed under the list
  EXPECT_EQ(model->index(0, 2).data().toString(), "N000") << "a page held is still shown";
  // Rows not held come back as empty text instead of raising a message box from inside data(),
  // which runs while the grid paints.
  EXPECT_EQ(model->index(150, 2).data().toString(), "");
  EXPECT_EQ(model->index(190, 2).data().toString(), "");
  EXPECT_TRUE(messages_->asked().empty()) << "no message box while the grid paints";
  // The failure is reported only once the event loop runs, and then exactly once, as a critical
  // message naming the table.
  QApplication::processEvents();
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Critical);
  EXPECT_TRUE(messages_->asked()[0].text.contains("Audio")) << messages_->asked()[0].text.toStdString();
  // With the table restored, the failed page is not remembered as empty: the next request reads it
  // again.
  db_.exec("ALTER TABLE Weg RENAME TO Audio");
  EXPECT_EQ(model->index(150, 2).data().toString(), "N150") << "the page is read again when next asked for";
}

struct JournalCase {
  // Whether sync is on, whether <sync>/data exists, whether quarsync.mdb exists, and whether the
  // journal should then be open.
  bool enabled, folder, file, opened;
};

void PrintTo(const JournalCase& c, std::ostream* os) {
  *os << "sync " << (c.enabled ? "on" : "off") << (c.folder ? " folder" : " no folder") << (c.file ? " file" : " no file");
}

class JournalOpening : public ListFixture, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalOpening, OnlyWhenSyncIsOnAndFolderAndFileAreThere) {
  const JournalCase c = GetParam();
  const QString syncFolder = install_->path("sync");
  if (c.folder) QDir().mkpath(syncFolder + "/data");
  // The journal file is created only when its folder is, so there is no case with a file but no
  // folder.
  if (c.folder && c.file) schema::createDatabase(syncFolder + "/data/quarsync.mdb", schema::DbFile::Sync);
  install_->writeDefaultIni(QStringLiteral("Synchro=%1\r\nSyncLoc=%2\r\n").arg(c.enabled ? "1" : "0", syncFolder));
  install_->loadSettings();
  ASSERT_NE(openList(), nullptr);
  // Only the first case opens the journal. None of the cases shows a message, including those that
  // leave the journal closed.
  EXPECT_EQ(list()->journalOpen(), c.opened);
  EXPECT_TRUE(messages_->asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, JournalOpening,
                         ::testing::Values(JournalCase{true, true, true, true}, JournalCase{false, true, true, false},
                                           JournalCase{true, false, false, false},
                                           JournalCase{true, true, false, false}),
                         ReadableName());

TEST_F(ListFixture, AFailingQueryNeverLeavesTheGridHidden) {
  addTrack("A", "a");
  ASSERT_NE(openList(), nullptr);
  // Every query is refused from here on, so the search reports an error, but the grid must stay
  // visible afterwards.
  db_.exec("ALTER TABLE Audio RENAME TO Weg");
  typeSearch("a");
  EXPECT_FALSE(messages_->asked().empty());
  EXPECT_TRUE(list()->grid()->isVisible());
  // The table is put back for what follows.
  db_.exec("ALTER TABLE Weg RENAME TO Audio");
}

// A change of the type, the search text or the search option that the
// database refuses while its cause lasts leaves the rows as they were: the
// boxes are put back to what those rows show. Once the cause has gone the
// same change goes through.
struct RefusedChange {
  const char* name;
  // Run once while the table is renamed and once after it is restored.
  std::function<void(TrackListWindow*)> change;
  // Formatted like boxes(), for example "CLASSICS (1) |  | Artiest".
  const char* boxesOnceThrough;  // type, search text and option once the change goes through
  const char* rowsOnceThrough;
};
void PrintTo(const RefusedChange& c, std::ostream* os) { *os << c.name; }

class ARefusedChange : public ListFixture, public ::testing::WithParamInterface<RefusedChange> {
 protected:
  // What the boxes show: the type on the display and in the spin button, the
  // search text, and the option chosen.
  std::string boxes() const {
    // Gives, for example, "ALLES (0) | a | Artiest": the display text, the spin value in brackets,
    // the search text, and which option is checked.
    return QStringLiteral("%1 (%2) | %3 | %4")
        .arg(led(list()))
        .arg(list()->findChild<SpinButton*>("spiType")->value())
        .arg(list()->findChild<QLineEdit*>("txtFast")->text(),
             list()->findChild<QRadioButton*>("optArtiest")->isChecked() ? "Artiest" : "Titel")
        .toStdString();
  }
  std::string rows() const { return artists().join(", ").toStdString(); }
};

TEST_P(ARefusedChange, LeavesTheBoxesShowingWhatTheRowsShow) {
  addTrack("Abba", "Waterloo", "HITS");
  addTrack("Ace of Base", "All that she wants", "NORM");
  addTrack("Blondie", "Atomic", "HITS");
  ASSERT_NE(openList(), nullptr);
  typeSearch("a");
  ASSERT_EQ(rows(), "Abba, Ace of Base");
  ASSERT_EQ(boxes(), "ALLES (0) | a | Artiest");

  messages_->clear();
  // While the table is renamed, the change must report exactly one message and leave the boxes and
  // rows as they were before it.
  db_.exec("ALTER TABLE Audio RENAME TO Weg");  // every new query of the list is refused
  GetParam().change(list());
  const size_t told = messages_->asked().size();
  const std::string meanwhile = boxes();
  const std::string rowsMeanwhile = rows();
  // The table is restored before any check, so a failed expectation cannot leave the next run of
  // the change facing a missing table.
  db_.exec("ALTER TABLE Weg RENAME TO Audio");
  EXPECT_EQ(told, 1u);
  EXPECT_EQ(meanwhile, "ALLES (0) | a | Artiest");
  EXPECT_EQ(rowsMeanwhile, "Abba, Ace of Base");

  messages_->clear();
  // The identical change now goes through without any message.
  GetParam().change(list());
  EXPECT_TRUE(messages_->asked().empty());
  EXPECT_EQ(boxes(), GetParam().boxesOnceThrough);
  EXPECT_EQ(rows(), GetParam().rowsOnceThrough);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ARefusedChange,
    ::testing::Values(
        RefusedChange{"the type stepped up", [](TrackListWindow* list) { stepType(list, 1); },
                      "CLASSICS (1) |  | Artiest", "Ace of Base"},
        RefusedChange{"the title option chosen",
                      [](TrackListWindow* list) {
                        // With the title option the box empties and the order follows titles: All
                        // that she wants, Atomic, Waterloo.
                        QTest::mouseClick(list->findChild<QRadioButton*>("optTitel"), Qt::LeftButton);
                      },
                      "ALLES (0) |  | Titel", "Ace of Base, Blondie, Abba"},
        RefusedChange{"a letter typed",
                      [](TrackListWindow* list) {
                        auto* box = list->findChild<QLineEdit*>("txtFast");
                        box->setFocus();
                        // The cursor is put at the end, so the typed letter turns "a" into "ab",
                        // which matches only Abba.
                        box->end(false);
                        QTest::keyClick(box, 'b');
                      },
                      "ALLES (0) | ab | Artiest", "Abba"}),
    ReadableName());

TEST_F(ListFixture, ButtonElevenClosesTheList) {
  ASSERT_NE(openList(), nullptr);
  clickButton(11);
  // Closing goes through deleteLater, so deferred deletes are flushed before the registry is asked
  // whether frmLijst is loaded.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmLijst"));
}

TEST_F(ListFixture, PagesOfASortWithManyEqualValuesHoldEveryTrackOnce) {
  db_.transaction([&] {
    // i % 3 gives Uren only the values 0, 1 and 2, about 233 tracks each. Pages cut through long
    // runs of equal sort keys.
    for (int i = 0; i < 700; ++i) addTrack(QStringLiteral("A%1").arg(i), "t", "HITS", Row{{"Uren", i % 3}});
  });
  ASSERT_NE(openList(), nullptr);
  clickHeader(14);  // descending
  auto* model = list()->model();
  ASSERT_EQ(model->rowCount(), 700);
  QSet<qint32> ids;
  // 99 lies above every Uren value, so the first row always passes the non-increasing check.
  qint64 last = 99;
  for (int r = 0; r < 700; ++r) {
    ids.insert(model->idAt(r));
    const qint64 uren = model->value(r, TrackListModel::ColUren).toLongLong();
    EXPECT_LE(uren, last) << r;
    last = uren;
  }
  // 700 distinct ids across 700 rows means no track repeats on two pages, and so none is missing
  // either.
  EXPECT_EQ(ids.size(), 700);
}

TEST_F(ListFixture, TheMarkColumnIsShownFromTheFirstPaintInTheMainWindow) {
  addTrack("Abba", "Waterloo", "HITS", Row{{"Marker", -1}});
  addTrack("Blondie", "Call me");
  // Opened as the main toolbar opens it: maximised in the main window's child area.
  QMdiArea area;
  area.resize(1400, 900);
  area.show();
  auto& reg = WindowRegistry::instance();
  // With the MDI area set, registry.show opens the list inside it, as the main toolbar does.
  reg.setMdiArea(&area);
  auto* shown = qobject_cast<TrackListWindow*>(reg.show("frmLijst"));
  ASSERT_NE(shown, nullptr);
  QApplication::processEvents();
  TrackGridView* grid = shown->grid();
  QHeaderView* header = grid->horizontalHeader();
  EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
  // Column 0 is hidden, so the column at x = 2 must be the mark column, with the view unscrolled.
  EXPECT_EQ(header->logicalIndexAt(2), TrackListModel::ColMarker);  // the first column on screen
  const QRect mark = grid->visualRect(grid->model()->index(0, TrackListModel::ColMarker));
  EXPECT_TRUE(grid->viewport()->rect().contains(mark)) << mark.x() << "," << mark.width();
  // A Marker of -1 is shown as checked.
  EXPECT_EQ(grid->model()->index(0, TrackListModel::ColMarker).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // Moving the cursor with the keys keeps it there.
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(header->logicalIndexAt(2), TrackListModel::ColMarker);
  reg.closeAll();
  // The area is a local here. Resetting the registry's area before it is destroyed keeps later
  // tests from opening windows into a dead widget.
  reg.setMdiArea(nullptr);
}

// The grid paints its text cells and its scroll bars in its own, cheaper way;
// what shows must be, pixel for pixel, what Qt's own item painting and
// scroll bars show: texts shortened or not, accented, right to left, left
// and right aligned, the current row, at the top and scrolled both ways.
TEST_F(ListFixture, TheGridShowsWhatQtsOwnPaintingShows) {
  // The performers cover plain, accented, Greek, right-to-left Hebrew, and a base letter followed
  // by a combining accent.
  const QString performers[] = {"Artiest %1", "Édith Piaf %1", "Σωκράτης %1", "עברית %1", "Cafe\u0301 %1"};
  for (int i = 0; i < 60; ++i)
    addTrack(performers[i % 5].arg(i), QStringLiteral("Een titel die langer is dan haar kolom breed is, nummer %1").arg(i),
             "HITS",
             Row{{"Jaartal", 1950 + i}, {"LengteMin", i % 7}, {"LengteSec", i}, {"BPM", 60.5 + i},
                 {"Marker", i % 4 ? 0 : -1}, {"Genre", "Kleinkunst"}, {"Mood", i % 6}});
  ASSERT_NE(openList(), nullptr);
  TrackGridView* grid = list()->grid();
  // A 90-pixel title column forces the long titles to be shortened with an ellipsis.
  grid->setColumnWidth(TrackListModel::ColTitel, 90);  // shortened with an ellipsis
  grid->setColumnWidth(TrackListModel::ColGenre, 45);
  list()->activateWindow();
  grid->setFocus();
  grid->setCurrentRow(3);
  QApplication::processEvents();
  auto shot = [&](QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  // The viewport and both scroll bars, at the top and scrolled down and right.
  auto shots = [&] {
    QList<QImage> out;
    for (int step = 0; step < 2; ++step) {
      // Step 0 is the top left. Step 1 is row 25 with the horizontal bar at half its range.
      grid->setTopRow(step * 25);
      grid->horizontalScrollBar()->setValue(step * grid->horizontalScrollBar()->maximum() / 2);
      QApplication::processEvents();
      out << shot(grid->viewport()) << shot(grid->verticalScrollBar()) << shot(grid->horizontalScrollBar());
    }
    return out;
  };
  // The first set of shots is discarded. Only the second, taken after focus has settled, is
  // compared.
  shots();  // once ahead: the grid's focus settles on its current cell
  const QList<QImage> ours = shots();

  // Qt's own item delegate replaces the grid's cell painting for the reference shots.
  grid->setItemDelegate(new QStyledItemDelegate(grid));
  for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()}) {
    // Each bar gets a new instance of the same named style, which has the bar painted by the style
    // itself. The grid is the style's parent, so it owns and frees it.
    auto* plain = QStyleFactory::create(grid->style()->name());
    plain->setParent(grid);
    bar->setStyle(plain);
  }
  const QList<QImage> qts = shots();
  const char* const what[] = {"the cells", "the vertical scroll bar", "the horizontal scroll bar"};
  ASSERT_EQ(ours.size(), qts.size());
  // The shots come in threes per step: index i % 3 names the widget, and the first three are the
  // unscrolled ones.
  for (int i = 0; i < ours.size(); ++i)
    EXPECT_TRUE(ours[i] == qts[i]) << what[i % 3] << (i < 3 ? " at the top" : " scrolled");
}
