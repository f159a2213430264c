// Every screen of the list shows what another station changed since the
// refresh: a track it deleted is an empty line in its place, a track it
// changed shows its new values there. Also the first screen, read with the
// count, and a screen read earlier and held while the user looked elsewhere.
// On a local disk and on a network folder (a rollback journal).
#include "ListFixture.h"

#include "tracklist/TrackListModel.h"

#include <QApplication>
#include <QTest>
#include <optional>

namespace {

constexpr int kTracks = 300;
constexpr int kFar = 2 * TrackListModel::kPageSize + 10;  // a row of the list's third page

QString title(int i) { return QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')); }

class Screens : public ListFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) network_.emplace();  // before the fixture opens a file
    ListFixture::SetUp();
  }
  void TearDown() override {
    ListFixture::TearDown();
    network_.reset();
  }

  void anotherStation(const QString& sql, const QVariantList& binds) {
    Database::open(install_->dbFolder() + "/quarnel.mdb").exec(sql, binds);
  }
  // The user looks at the list from `row` on: the grid scrolled there and painted.
  QStringList screenFrom(int row) {
    TrackGridView* grid = list_->grid();
    grid->setTopRow(row);
    grid->viewport()->repaint();
    QApplication::processEvents();
    QStringList out;
    EXPECT_EQ(grid->topRow(), row);
    for (int r = 0; r < 6; ++r) out << grid->model()->index(r, TrackListModel::ColTitel).data().toString();
    return out;
  }

  std::optional<NetworkFolderMode> network_;
};

TEST_P(Screens, ShowWhatAnotherStationDeletedAndChanged) {
  QHash<int, qint64> ids;
  db_.transaction([&] {
    for (int i = 0; i < kTracks; ++i)
      ids[i] = addTrack(QStringLiteral("Artiest %1").arg(i, 5, 10, QLatin1Char('0')), title(i));
  });
  ASSERT_NE(openList(), nullptr);
  // The first screen, then a screen further on, then the first again: both held.
  ASSERT_EQ(screenFrom(0), (QStringList{title(0), title(1), title(2), title(3), title(4), title(5)}));
  ASSERT_EQ(screenFrom(kFar).value(0), title(kFar));
  ASSERT_EQ(screenFrom(0).value(0), title(0));
  // The ids of the list's rows have been read meanwhile.
  ASSERT_NO_THROW(list_->model()->heldIds());

  anotherStation("DELETE FROM Audio WHERE id IN (?, ?)", {ids[1], ids[kFar + 1]});
  anotherStation("UPDATE Audio SET Titel = 'Veranderd' WHERE id IN (?, ?)", {ids[3], ids[kFar + 3]});

  EXPECT_EQ(screenFrom(0), (QStringList{title(0), "", title(2), "Veranderd", title(4), title(5)}))
      << "the first screen";
  EXPECT_EQ(screenFrom(kFar), (QStringList{title(kFar), "", title(kFar + 2), "Veranderd", title(kFar + 4),
                                           title(kFar + 5)}))
      << "a screen held from before";
  EXPECT_EQ(list_->model()->rowCount(), kTracks) << "the rows keep their places until the next refresh";
  // The tools see the same: the deleted track's line names no track.
  list_->grid()->setCurrentRow(kFar + 1);
  EXPECT_EQ(list_->currentTrackId(), 0);
  list_->grid()->setCurrentRow(kFar + 3);
  EXPECT_EQ(list_->currentTrackId(), ids[kFar + 3]);
  EXPECT_EQ(list_->currentValue(TrackListModel::ColTitel).toString(), "Veranderd");
  EXPECT_TRUE(messages_->asked().empty());
}

INSTANTIATE_TEST_SUITE_P(AnotherStation, Screens, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "on_a_network_folder" : "on_a_local_disk");
                         });

}  // namespace
