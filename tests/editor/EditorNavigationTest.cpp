// The editor's navigation bar walks exactly the rows the track list shows, in
// the list's order, ties and empty values included, whichever column the list
// is sorted on and in either direction.
#include "EditorTestSupport.h"

#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

struct SortCase {
  int column;        // the grid column whose header is clicked
  bool descending;   // the first click sorts descending, the second ascending
};

std::string caseName(const SortCase& c) {
  return TrackListModel::columnName(c.column).toStdString() + (c.descending ? "Descending" : "Ascending");
}

void PrintTo(const SortCase& c, std::ostream* os) { *os << caseName(c); }

class EditorNavigation : public EditorTest {
 protected:
  // Twelve tracks whose values repeat in every sortable column, with empty values among them.
  void addTracks() {
    const QVariant null;
    const QVariant artists[] = {"ABBA", "abba", "CHER", null};
    const QVariant years[] = {1980, 1975, null};
    const QVariant languages[] = {"Engels", "Frans", null};
    const QVariant bpms[] = {120.5, 120.5, 99.0};
    const QVariant dates[] = {"2020-05-01T00:00:00", "2020-05-01T00:00:00", null};
    const char* types[] = {"HITS", "NORM", "SAFE", "HITS"};
    for (int i = 0; i < 12; ++i) {
      insertTrack({{"Artiest", artists[i % 4]},
                   {"Titel", i % 2 ? "X" : "Y"},
                   {"Jaartal", years[i % 3]},
                   {"LengteMin", 3 + i % 2},
                   {"LengteSec", i % 3 == 2 ? 20 : 10},
                   {"Taal", languages[i % 3]},
                   {"Tempo", i % 2 ? "Snel" : "Traag"},
                   {"Genre", i % 5 ? "Pop" : "Rock"},
                   {"Mood", i % 3},
                   {"Score", i % 4 ? QVariant(5) : null},
                   {"Stem", i % 2},
                   {"BPM", bpms[i % 3]},
                   {"Uren", i % 2 ? 72 : 24},
                   {"import", dates[i % 3]},
                   {"Type", types[i % 4]},
                   {"Marker", i % 2 ? -1 : 0}});
    }
  }

  TrackListWindow* openList() {
    auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show(wnd::kList));
    if (list) {
      list->resize(1000, 400);
      QApplication::processEvents();
    }
    return list;
  }

  static void clickHeader(TrackListWindow* list, int column) {
    QHeaderView* h = list->grid()->horizontalHeader();
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
  }

  // The ids the list's grid shows, top to bottom.
  static QList<qint64> listOrder(TrackListWindow* list) {
    QAbstractItemModel* rows = list->grid()->rows();
    QList<qint64> ids;
    for (int r = 0; r < rows->rowCount(); ++r)
      ids << rows->index(r, TrackListModel::ColId).data(Qt::EditRole).toLongLong();
    return ids;
  }

  // The first row picked as a user does: to the top of the grid, then Enter.
  void pickFirstRow(TrackListWindow* list) {
    TrackGridView* grid = list->grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Return);
  }

  qint64 shownId() const { return editor()->shownTrackId().value_or(-1); }

  // Next until the bar stops, from the track shown.
  QList<qint64> walkForward() {
    QList<qint64> seen{shownId()};
    for (int i = 0; i < 40; ++i) {
      click("sdbNext");
      if (shownId() == seen.last()) break;
      seen << shownId();
    }
    return seen;
  }
  // From the last track, Previous until the bar stops; given in the list's order.
  QList<qint64> walkBackward() {
    click("sdbLast");
    QList<qint64> seen{shownId()};
    for (int i = 0; i < 40; ++i) {
      click("sdbPrevious");
      if (shownId() == seen.first()) break;
      seen.prepend(shownId());
    }
    return seen;
  }
};

class EditorNavigationSorted : public EditorNavigation, public ::testing::WithParamInterface<SortCase> {};

TEST_P(EditorNavigationSorted, WalksTheListsRowsInTheListsOrder) {
  const SortCase c = GetParam();
  addTracks();
  ScriptedMessages msgs;
  TrackListWindow* list = openList();
  ASSERT_NE(list, nullptr);
  clickHeader(list, c.column);
  if (!c.descending) clickHeader(list, c.column);
  const QList<qint64> want = listOrder(list);
  ASSERT_EQ(want.size(), 12);

  pickFirstRow(list);
  ASSERT_NE(editor(), nullptr);
  ASSERT_EQ(shownId(), want.first());
  EXPECT_EQ(walkForward(), want);
  EXPECT_EQ(walkBackward(), want);
  EXPECT_TRUE(msgs.asked().empty());
}

std::vector<SortCase> everySort() {
  std::vector<SortCase> cases;
  for (int column = TrackListModel::ColMarker; column <= TrackListModel::ColType; ++column) {
    if (column == TrackListModel::ColLengteSec) continue;  // sorts as the minutes column does
    cases.push_back({column, true});
    cases.push_back({column, false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Columns, EditorNavigationSorted, ::testing::ValuesIn(everySort()),
                         [](const auto& info) { return caseName(info.param); });

TEST_F(EditorNavigation, AfterMarkingWhileSortedOnTheMarkTheWalkFollowsTheRowsTheListKept) {
  addTracks();
  ScriptedMessages msgs;
  TrackListWindow* list = openList();
  ASSERT_NE(list, nullptr);
  clickHeader(list, TrackListModel::ColMarker);
  list->markAll(false);  // "De-Selecteer Alles": the rows keep their places
  const QList<qint64> want = listOrder(list);
  ASSERT_EQ(want.size(), 12);
  ASSERT_FALSE(list->shownOrder().isEmpty());

  pickFirstRow(list);
  ASSERT_EQ(shownId(), want.first());
  EXPECT_EQ(walkForward(), want);
  EXPECT_EQ(walkBackward(), want);
}

TEST_F(EditorNavigation, AfterAQuickSearchTheWalkStaysWithinItsTracks) {
  addTracks();
  ScriptedMessages msgs;
  TrackListWindow* list = openList();
  ASSERT_NE(list, nullptr);
  auto* box = list->findChild<QLineEdit*>("txtFast");
  box->setFocus();
  QTest::keyClicks(box, "ab");
  const QList<qint64> want = listOrder(list);
  ASSERT_EQ(want.size(), 6);  // "ABBA" and "abba"

  pickFirstRow(list);
  EXPECT_EQ(walkForward(), want);
  EXPECT_EQ(walkBackward(), want);
}

}  // namespace
