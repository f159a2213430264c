// "Selecteer Alles" marks the rows the list shows, as its refresh found
// them, whatever another station did since: a track it added that the list's
// query would find now is not marked, a shown track it changed so that the
// query no longer finds it is. Ctrl+D then hands the audio CD exactly those,
// in the list's order, and the batch's "Alle gemarkeerde tracks" with
// "Verwijder de geslecteerde tracks" deletes those and no other. On a local
// disk and on a network folder (a rollback journal).
#include "AudioCdFixture.h"

#include "batch/BatchWindows.h"
#include "tracklist/TrackListModel.h"
#include "widgets/LedWidgets.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

namespace {

constexpr int kTracks = 160;  // every other one a hit: 80 rows, more than one page

QString title(int i) { return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')); }
QString path(int i) { return QStringLiteral("/music/t%1.wav").arg(i); }
QString pathName(int i) { return QStringLiteral("t%1.wav").arg(i); }

class SelectAll : public AudioCdFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) network_.emplace();  // before the fixture opens a file
    AudioCdFixture::SetUp();
    defineBatchWindows();
  }
  void TearDown() override {
    AudioCdFixture::TearDown();
    network_.reset();
  }

  QString tracksPath() const { return install_->dbFolder() + "/quarnel.mdb"; }
  // Another station: a connection of its own, as the program opens a file.
  void anotherStation(const QString& sql, const QVariantList& binds = {}) {
    Database::open(tracksPath()).exec(sql, binds);
  }

  // The marked tracks' titles, by title.
  QStringList markedTitles() const {
    QStringList out;
    for (const Row& r : Database::open(tracksPath()).rows("SELECT Titel FROM Audio WHERE Marker <> 0 ORDER BY Titel"))
      out << r.text("Titel");
    return out;
  }
  // The grid's rows whose mark is ticked, as their titles, over the whole list.
  QStringList tickedRows() const {
    QStringList out;
    const TrackListModel* m = list_->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, TrackListModel::ColMarker).data(Qt::CheckStateRole).toInt() == Qt::Checked)
        out << m->index(r, TrackListModel::ColTitel).data().toString();
    return out;
  }

  std::optional<NetworkFolderMode> network_;
};

TEST_P(SelectAll, MarksTheRowsShownAndTheBatchAndTheAudioCdTakeThose) {
  // Hits are the even numbers; the list shows them, by performer (T0160 first).
  QStringList hits;
  db_.transaction([&] {
    for (int i = 1; i <= kTracks; ++i) {
      const bool hit = i % 2 == 0;
      addTrack(QStringLiteral("Artiest %1").arg(kTracks - i, 4, 10, QLatin1Char('0')), title(i),
               hit ? QStringLiteral("HITS") : QStringLiteral("NORM"), Row{{"path", path(i)}});
      if (hit) hits.prepend(title(i));
    }
  });
  db_.close();
  openList();
  auto* spin = list_->findChild<SpinButton*>("spiType");
  for (int step = 0; step < 2; ++step) QTest::keyClick(spin, Qt::Key_Up);  // ALLES, CLASSICS, HITS
  ASSERT_EQ(list_->rowCount(), kTracks / 2);
  ASSERT_EQ(list_->grid()->model()->index(0, TrackListModel::ColTitel).data().toString(), title(kTracks));

  // Another station adds a hit the list does not show, sorting first, and
  // makes a shown hit (T0100, in the middle) a classic.
  anotherStation("INSERT INTO Audio (Artiest, Titel, Type, path) VALUES ('Aaa', 'Nieuw', 'HITS', '/music/nieuw.wav')");
  anotherStation("UPDATE Audio SET Type = 'NORM' WHERE Titel = ?", {title(100)});

  chooseFromMenu("mnuSelectAll");
  QApplication::processEvents();
  QStringList expected = hits;
  expected.sort();
  EXPECT_EQ(markedTitles(), expected) << "exactly the rows shown: not Nieuw, and T0100 too";
  EXPECT_EQ(tickedRows(), hits) << "the grid shows every row it holds ticked";
  EXPECT_TRUE(messages_->asked().empty());

  // Ctrl+D: the marked tracks among the rows shown, in the list's order.
  ASSERT_NE(openWindow(), nullptr);
  list_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list_));
  list_->grid()->setFocus();
  QTest::keyClick(list_->grid(), Qt::Key_D, Qt::ControlModifier);
  QStringList handed;
  for (int i = kTracks; i >= 2; i -= 2) handed << pathName(i);
  EXPECT_EQ(listColumn(1), handed);

  // "De-Selecteer Alles" takes the marks of the same rows away, not others.
  anotherStation("UPDATE Audio SET Marker = -1 WHERE Titel = 'Nieuw'");
  chooseFromMenu("mnuDeselectAll");
  EXPECT_EQ(markedTitles(), QStringList{"Nieuw"});
  anotherStation("UPDATE Audio SET Marker = 0 WHERE Titel = 'Nieuw'");
  chooseFromMenu("mnuSelectAll");

  // The batch over every marked track deletes those the user saw marked.
  list_->buttonClick(7);
  QWidget* batch = WindowRegistry::instance().window("frmBatch");
  ASSERT_NE(batch, nullptr);
  auto* marked = batch->findChild<QRadioButton*>("OptMark");
  QTest::mouseClick(marked, Qt::LeftButton, {}, QPoint(8, marked->height() / 2));
  ASSERT_TRUE(marked->isChecked());
  auto* wis = batch->findChild<QWidget*>("chkDeleteTracks");
  QTest::mouseClick(wis, Qt::LeftButton, {}, QPoint(8, wis->height() / 2));
  messages_->clear();
  messages_->answer(msg::Answer::Yes);
  QTest::mouseClick(batch->findChild<QPushButton*>("cdmStart"), Qt::LeftButton);
  ASSERT_FALSE(messages_->texts().isEmpty());
  EXPECT_EQ(messages_->texts().constLast(), "Batchverwerking afgerond") << messages_->texts().join("|").toStdString();
  QStringList left;
  for (const Row& r : Database::open(tracksPath()).rows("SELECT Titel FROM Audio ORDER BY Titel"))
    left << r.text("Titel");
  QStringList expectedLeft{"Nieuw"};
  for (int i = 1; i <= kTracks; i += 2) expectedLeft << title(i);
  expectedLeft.sort();
  EXPECT_EQ(left, expectedLeft) << "the classics and the track added since";
}

INSTANTIATE_TEST_SUITE_P(AnotherStation, SelectAll, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "on_a_network_folder" : "on_a_local_disk");
                         });

}  // namespace
