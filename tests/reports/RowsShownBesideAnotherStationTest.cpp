// The list's rows are one set: what the grid shows after another station
// added, deleted or changed tracks since the list's refresh is what the tag
// export writes, the print copy holds and the batch changes. The list holds
// 300 tracks sorted by title, descending (T00300 … T00001); another station,
// on a connection of its own, then changes the file before the user goes to
// the end of the list with Ctrl+End. On a local disk and on a network folder
// (a rollback journal).
#include "PrintFixture.h"

#include "batch/BatchWindows.h"
#include "reports/PrintWindow.h"
#include "tracklist/TrackListModel.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr int kTracks = 300;

QString title(int i) { return QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')); }

struct Change {
  enum Kind { AddsATrackSortingFirst, DeletesOneInTheMiddle, ChangesOneSoThatItMoves };
  const char* name;
  Kind kind;
};

struct Case {
  Change change;
  bool networkFolder;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.change.name << (c.networkFolder ? "_on_a_network_folder" : "_on_a_local_disk");
}

class RowsShown : public PrintFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    if (GetParam().networkFolder) network_.emplace();  // before the fixture opens a file
    PrintFixture::SetUp();
    defineBatchWindows();
  }
  void TearDown() override {
    PrintFixture::TearDown();
    network_.reset();
  }

  QString tracksPath() const { return install_->dbFolder() + "/quarnel.mdb"; }

  // Another station: a connection of its own, as the program opens a file.
  void anotherStation(const QString& sql, const QVariantList& binds) {
    const Database other = Database::open(tracksPath());
    other.exec(sql, binds);
  }

  // The titles on the grid's screen, top to bottom (empty for a row whose
  // track is gone).
  QStringList screenTitles() const {
    QStringList out;
    const QAbstractItemModel* screen = list_->grid()->model();
    for (int r = 0; r < screen->rowCount(); ++r) out << screen->index(r, TrackListModel::ColTitel).data().toString();
    return out;
  }
  // The titles of every row of the list, as the grid shows each when it is
  // scrolled to it.
  QStringList listTitles() const {
    QStringList out;
    const TrackListModel* m = list_->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, TrackListModel::ColTitel).data().toString();
    return out;
  }

  QStringList exportedTitles() const {
    QFile log(install_->exportFolder() + "/quarnelexport.log");
    if (!log.open(QIODevice::ReadOnly)) return {"no export log"};
    QStringList titles;
    for (const QString& line : QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts))
      titles << line.section(QLatin1Char(';'), 2, 2);
    return titles;
  }

  std::optional<NetworkFolderMode> network_;
};

TEST_P(RowsShown, TheGridTheTagExportThePrintCopyAndTheBatchHoldTheSameRows) {
  const Case c = GetParam();
  QHash<int, qint64> ids;
  db_.transaction([&] {
    for (int i = 1; i <= kTracks; ++i)
      ids[i] = addTrack(QStringLiteral("Artiest %1").arg(i), title(i),
                        Row{{"TrackID", QStringLiteral("TA%1").arg(i)}, {"path", QStringLiteral("/m/t%1.wav").arg(i)},
                            {"Jaartal", 1970}});
  });
  db_.close();
  openList();
  clickHeader(TrackListModel::ColTitel);  // by title, descending
  ASSERT_EQ(screenTitles().mid(0, 2), (QStringList{title(kTracks), title(kTracks - 1)}));

  // What the list holds, worked out here: its rows in its order, each as it
  // stands now ("" for a track that is gone); the tools leave a gone one out.
  QStringList held;
  for (int i = kTracks; i >= 1; --i) held << title(i);
  qint64 added = 0;
  switch (c.change.kind) {
    case Change::AddsATrackSortingFirst: {
      anotherStation("INSERT INTO Audio (Artiest, Titel, Type, TrackID, path, Jaartal) VALUES (?, ?, 'HITS', ?, ?, 1970)",
                     {"Nieuw", "U00000", "TN1", "/m/u.wav"});
      added = Database::open(tracksPath()).scalar("SELECT id FROM Audio WHERE Titel = 'U00000'").toLongLong();
      break;
    }
    case Change::DeletesOneInTheMiddle:
      anotherStation("DELETE FROM Audio WHERE id = ?", {ids[150]});
      held[kTracks - 150] = QString();
      break;
    case Change::ChangesOneSoThatItMoves:
      anotherStation("UPDATE Audio SET Titel = 'A-moved' WHERE id = ?", {ids[2]});
      held[kTracks - 2] = "A-moved";
      break;
  }
  QStringList walked = held;
  walked.removeAll(QString());

  // The grid, at its end.
  TrackGridView* grid = list_->grid();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  const int top = grid->topRow();
  ASSERT_GT(top, TrackListModel::kPageSize) << "the end of the list lies beyond its first page";
  const QStringList onScreen = screenTitles();
  EXPECT_EQ(onScreen, held.mid(top, onScreen.size()));
  EXPECT_EQ(onScreen.value(onScreen.size() - 1), title(1)) << "the last row";
  EXPECT_EQ(list_->model()->rowCount(), kTracks);
  EXPECT_EQ(listTitles(), held);

  // The tag export.
  messages_->answer(msg::Answer::Yes);
  clickButton(10);
  EXPECT_EQ(messages_->texts(),
            (QStringList{"De Tag's van de getoonde tracks exporteren ?", "Tag-export is voltooid"}));
  EXPECT_EQ(exportedTitles(), walked);

  // The print copy.
  messages_->clear();
  PrintWindow* print = openPrint();
  ASSERT_NE(print, nullptr);
  this->print(print);
  EXPECT_EQ(printed("Titel"), walked);
  closePreviews();
  WindowRegistry::instance().close("frmPrint");

  // The batch over every track shown: the year of each track it walked.
  messages_->clear();
  clickButton(7);
  QWidget* batch = WindowRegistry::instance().window("frmBatch");
  ASSERT_NE(batch, nullptr);
  auto* year = batch->findChild<QWidget*>("chkJaar");
  QTest::mouseClick(year, Qt::LeftButton, {}, QPoint(8, year->height() / 2));
  auto* box = batch->findChild<QLineEdit*>("txtJaar");
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "1984");
  messages_->answer(msg::Answer::Yes);
  QTest::mouseClick(batch->findChild<QPushButton*>("cdmStart"), Qt::LeftButton);
  ASSERT_EQ(messages_->texts().size(), 2) << messages_->texts().join("|").toStdString();
  EXPECT_EQ(messages_->texts()[1], "Batchverwerking afgerond");
  QStringList changed;
  const Database tracks = Database::open(tracksPath());
  for (const Row& r : tracks.rows("SELECT Titel FROM Audio WHERE Jaartal = 1984 ORDER BY Titel DESC"))
    changed << r.text("Titel");
  QStringList walkedByTitle = walked;
  std::sort(walkedByTitle.begin(), walkedByTitle.end(), std::greater<QString>());
  EXPECT_EQ(changed, walkedByTitle);
  if (added) EXPECT_EQ(tracks.scalar("SELECT Jaartal FROM Audio WHERE id = ?", {added}).toInt(), 1970);
}

const Change kChanges[] = {
    {"adds_a_track_sorting_first", Change::AddsATrackSortingFirst},
    {"deletes_one_in_the_middle", Change::DeletesOneInTheMiddle},
    {"changes_one_so_that_it_moves", Change::ChangesOneSoThatItMoves},
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (bool network : {false, true})
    for (const Change& change : kChanges) all.push_back({change, network});
  return all;
}

INSTANTIATE_TEST_SUITE_P(AnotherStation, RowsShown, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.change.name) +
                                  (info.param.networkFolder ? "_on_a_network_folder" : "_on_a_local_disk");
                         });

}  // namespace
