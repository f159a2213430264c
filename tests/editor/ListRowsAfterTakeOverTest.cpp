// The batch and the tag export of a station (nobody) whose track database
// (its own, mode 644) another program of another user (4242, a plain SQLite
// client that may only read) held first, so that the side files are that
// user's. Once that program has ended, the batch's first run takes them over
// and stores; where it still cannot write, it says why once and walks
// nothing. After a take-over that no refresh of the list follows, the batch
// and the tag export work on the rows the list shows, not on a track another
// station added since; and no refused read after it leaves a window waiting.
#include "EditorTestSupport.h"

#include "batch/BatchWindows.h"
#include "data/Schema.h"
#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/LedWidgets.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

const QString kQuestion = "Opgelet ! Deze actie zal alle tracks die in de lijst staan aanpassen, bent U zeker ?";

// Ends the test program with a failure when the steps it guards have not
// ended within the limit: a wait that never ends fails instead of hanging.
class Deadline {
 public:
  Deadline(std::chrono::seconds limit, const char* what) : thread_([this, limit, what] {
    std::unique_lock<std::mutex> lock(m_);
    if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
    std::fprintf(stderr, "FAILED: %s has not ended after %lld s\n", what, static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }) {}
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

class AfterTakeOver : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    defineBatchWindows();
  }

  QString path() const { return inst.dbFolder() + "/quarnel.mdb"; }
  QString folder() const { return inst.dbFolder(); }

  // Two tracks with TAG codes, Cher before Abba by id; the program folder
  // the station's (nobody's), its database 644 in a folder everyone may
  // write. The other program then reads first: false (and the test skipped)
  // where it cannot run.
  bool installAndLetTheOtherProgramReadFirst() {
    Row cher = sampleTrack();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"Artiest", "CHER"}, {"Titel", "Believe"},
                                        {"tracknr", 58}, {"Jaartal", 1998}, {"Marker", 0}, {"TrackID", "TC1"},
                                        {"path", "/c/believe.wav"}})
      cher.set(column, value);
    cher_ = insertTrack(cher);
    Row abba = sampleTrack();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"Artiest", "ABBA"}, {"Titel", "Waterloo"},
                                        {"tracknr", 59}, {"Jaartal", 1974}, {"Marker", 0}, {"TrackID", "TA1"},
                                        {"path", "/a/waterloo.wav"}})
      abba.set(column, value);
    abba_ = insertTrack(abba);
    for (Database* db : {&tracksDb, &refDb, &tagDb, &syncDb}) db->close();
    handToUnprivilegedUser(inst.programFolder());
    EXPECT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    other_ = std::make_unique<Station>(kStationUser, plainSqliteClientOn(path()));
    const QString read = other_->run("read");
    if (read != "reads") {
      skipped_ = read;
      return false;
    }
    return true;
  }

  // The list (sorted by performer) and the batch window opened from its
  // toolbar, as the station's user: what the list shows, or why it did not.
  QString openListAndBatch() {
    return asUnprivilegedUserHere([&] {
      if (!WindowRegistry::instance().show(wnd::kList)) return QStringLiteral("the list did not open");
      clickListButton(7);
      if (!batch()) return QStringLiteral("the batch window did not open");
      return shown();
    });
  }

  // The list and the batch opened while the other program reads, and then
  // that program ended: empty when so; "skip: " and why where the test
  // cannot run here; else what the list showed or what went wrong.
  QString openWhileTheOtherProgramReadsThenEndIt() {
    if (!installAndLetTheOtherProgramReadFirst()) return "skip: " + skipped_;
    const QString opened = openListAndBatch();
    if (opened == kNoUnprivilegedUser) return "skip: " + opened;
    if (opened != "ABBA, CHER") return opened;
    if (other_->run("close") != "closed") return QStringLiteral("the other program did not close");
    other_->end();
    return {};
  }

  static TrackListWindow* list() { return WindowRegistry::instance().get<TrackListWindow>(wnd::kList); }
  static QWidget* batch() { return WindowRegistry::instance().window(wnd::kBatch); }

  // The list's rows by performer, with their marks.
  static QString shown() {
    QStringList rows;
    const QAbstractItemModel* model = list()->grid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
      rows << model->index(r, TrackListModel::ColArtiest).data().toString() +
                  (model->index(r, TrackListModel::ColMarker).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "+"
                                                                                                               : "");
    return rows.join(", ");
  }

  static void clickHeader(int column) {
    QHeaderView* h = list()->grid()->horizontalHeader();
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
  }
  static void clickListButton(int index) {
    auto* bar = list()->findChild<QToolBar*>("tlbLijst");
    auto* button = qobject_cast<QToolButton*>(
        bar->widgetForAction(list()->findChild<QAction*>(QStringLiteral("tlbLijstButton%1").arg(index))));
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // A click on the mark of the list's row, as a user marks it (the space bar
  // on the mark's cell).
  static void markRow(int row) {
    TrackGridView* grid = list()->grid();
    grid->setCurrentIndex(grid->model()->index(row, TrackListModel::ColMarker));
    QTest::keyClick(grid, Qt::Key_Space);
  }
  template <class T>
  static T* batchControl(const char* name) {
    T* w = batch()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void tick(const char* name) {
    auto* box = batchControl<QWidget>(name);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
  // The year ticked and typed, "Ja" to the question, and Start.
  void runTheBatch(const QString& year, bool deleteTracks = false) {
    if (deleteTracks) {
      tick("chkDeleteTracks");
    } else {
      tick("chkJaar");
      auto* box = batchControl<QLineEdit>("txtJaar");
      box->setFocus();
      box->selectAll();
      QTest::keyClicks(box, year);
    }
    msgs.answer(msg::Answer::Yes);
    QTest::mouseClick(batchControl<QPushButton>("cdmStart"), Qt::LeftButton);
  }

  // Another station of the same user, on a connection of its own: a track
  // that the list's rows would hold were they read now.
  qint64 anotherStationAddsBowie() {
    qint64 id = 0;
    asUnprivilegedUserHere([&] {
      Row bowie = sampleTrack();
      for (const auto& [column, value] : {std::pair<const char*, QVariant>{"Artiest", "BOWIE"}, {"Titel", "Heroes"},
                                          {"tracknr", 60}, {"Jaartal", 1977}, {"Marker", 0}, {"TrackID", "TB1"},
                                          {"path", "/b/heroes.wav"}})
        bowie.set(column, value);
      id = Database::open(path()).insert("Audio", bowie);
      return QString();
    });
    return id;
  }

  // Each track's year by performer, "gone" for one deleted, read once every
  // window has closed.
  QString years() {
    WindowRegistry::instance().closeAll();
    const Database db = Database::open(path());
    QStringList out;
    for (const auto& [name, id] : {std::pair<const char*, qint64>{"ABBA", abba_}, {"BOWIE", bowie_}, {"CHER", cher_}}) {
      if (id == 0) continue;
      const QVariant year = db.scalar("SELECT Jaartal FROM Audio WHERE id = ?", {id});
      out << QStringLiteral("%1 %2").arg(QString::fromLatin1(name), year.isValid() ? year.toString() : "gone");
    }
    return out.join(", ");
  }

  ScriptedMessages msgs;
  std::unique_ptr<Station> other_;  // the other user's program
  QString skipped_;
  qint64 abba_ = 0, cher_ = 0, bowie_ = 0;
};

// --- the batch's first run after the other program ended ---------------------

// What stands between the station and writing as it starts the batch.
struct Moment {
  enum Kind { OtherProgramEnded, OtherProgramStillReads, FolderReadOnly };
  const char* name;
  Kind kind;
};
void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class BatchAsFirstWrite : public AfterTakeOver, public ::testing::WithParamInterface<Moment> {};

TEST_P(BatchAsFirstWrite, StoresOrSaysWhyOnceAndWalksNothing) {
  const Moment m = GetParam();
  if (!installAndLetTheOtherProgramReadFirst()) GTEST_SKIP() << skipped_.toStdString();
  const QString opened = openListAndBatch();
  if (opened == kNoUnprivilegedUser) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "ABBA, CHER");
  if (m.kind != Moment::OtherProgramStillReads) {
    ASSERT_EQ(other_->run("close"), "closed");
    other_->end();
  }
  if (m.kind == Moment::FolderReadOnly) ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);

  const QString said = asUnprivilegedUserHere([&] {
    runTheBatch("1999");
    return msgs.texts().join("\n--\n");
  });
  ::chmod(QFile::encodeName(folder()).constData(), 0777);
  if (m.kind == Moment::OtherProgramStillReads) other_->end();

  QString refusal;
  switch (m.kind) {
    case Moment::OtherProgramEnded: break;
    case Moment::OtherProgramStillReads:
      refusal = QStringLiteral("Het bestand %1-wal kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                               "rw-r--r--; in gebruik door een ander programma of werkstation): de database "
                               "quarnel.mdb heeft er schrijfrechten op nodig.")
                    .arg(path(), userNameOf(kStationUser));
      break;
    case Moment::FolderReadOnly:
      refusal = QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                               "schrijfrechten nodig en kan niet geopend worden.")
                    .arg(folder());
      break;
  }
  if (refusal.isEmpty()) {
    EXPECT_EQ(said.toStdString(), (kQuestion + "\n--\nBatchverwerking afgerond").toStdString());
    EXPECT_EQ(years().toStdString(), "ABBA 1999, CHER 1999");
  } else {
    EXPECT_EQ(said.toStdString(), (kQuestion + "\n--\n" + refusal).toStdString());
    EXPECT_EQ(years().toStdString(), "ABBA 1974, CHER 1998");
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, BatchAsFirstWrite,
                         ::testing::Values(Moment{"other_program_ended", Moment::OtherProgramEnded},
                                           Moment{"other_program_still_reads", Moment::OtherProgramStillReads},
                                           Moment{"folder_read_only", Moment::FolderReadOnly}),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

// The journal of the list's tracks (synchronisation on) was held first by
// the other program too, so that its side files are that user's: once it
// has ended, the batch's first run delivers its journal rows there.
TEST_F(AfterTakeOver, TheBatchsFirstRunDeliversItsJournalRowsOnceTheOtherProgramHasEnded) {
  const QString journal = inst.path("sync/data/quarsync.mdb");
  ASSERT_TRUE(QDir(inst.programFolder()).mkpath("sync/data"));
  schema::createDatabase(journal, schema::DbFile::Sync);
  inst.writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(inst.path("sync")));
  inst.loadSettings();
  if (!installAndLetTheOtherProgramReadFirst()) GTEST_SKIP() << skipped_.toStdString();
  ASSERT_EQ(::chmod(QFile::encodeName(inst.path("sync/data")).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0644), 0);
  Station journalReader(kStationUser, plainSqliteClientOn(journal));
  ASSERT_EQ(journalReader.run("read"), "reads");
  const QString opened = openListAndBatch();
  if (opened == kNoUnprivilegedUser) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "ABBA, CHER");
  for (Station* s : {other_.get(), &journalReader}) {
    ASSERT_EQ(s->run("close"), "closed");
    s->end();
  }
  const QString said = asUnprivilegedUserHere([&] {
    runTheBatch("1999");
    return msgs.texts().join("\n--\n");
  });
  EXPECT_EQ(said.toStdString(), (kQuestion + "\n--\nBatchverwerking afgerond").toStdString());
  EXPECT_EQ(years().toStdString(), "ABBA 1999, CHER 1999");
  QStringList rows;
  for (const Row& r : Database::open(journal).rows("SELECT Action, Artiest, Jaartal FROM Audio ORDER BY rowid"))
    rows << QStringLiteral("%1 %2 %3").arg(r.text("Action"), r.text("Artiest"), r.text("Jaartal"));
  EXPECT_EQ(rows.join(", ").toStdString(), "2 ABBA 1999, 2 CHER 1999");
}

// --- the rows the list shows, after a mark's take-over -----------------------

// The list is refreshed and a mark, the first write after the other program
// ended, takes the side files over at once (the ids of the refresh may not
// be read yet then); no refresh follows. Another station then adds a track
// that the list's query would find.
class RowsShown : public AfterTakeOver {
 protected:
  QString markTakesOverThenAnotherStationAdds() {
    if (!installAndLetTheOtherProgramReadFirst()) return skipped_;
    const QString opened = openListAndBatch();
    if (opened != "ABBA, CHER") return opened;
    other_->run("close");
    other_->end();
    const QString marked = asUnprivilegedUserHere([&] {
      msgs.clear();
      clickHeader(TrackListModel::ColArtiest);  // descending, then ascending again
      clickHeader(TrackListModel::ColArtiest);
      markRow(1);
      return msgs.texts().join("\n--\n") + "|" + shown();
    });
    if (marked != "|ABBA, CHER+") return marked;
    bowie_ = anotherStationAddsBowie();
    return {};
  }
};

struct BatchRowsCase {
  const char* name;
  bool deleteTracks;
};
void PrintTo(const BatchRowsCase& c, std::ostream* os) { *os << c.name; }

class BatchRowsShown : public RowsShown, public ::testing::WithParamInterface<BatchRowsCase> {};

TEST_P(BatchRowsShown, TheBatchLeavesATrackAddedSinceAlone) {
  const BatchRowsCase c = GetParam();
  const QString before = markTakesOverThenAnotherStationAdds();
  if (before.startsWith("child:")) GTEST_SKIP() << before.toStdString();
  ASSERT_EQ(before.toStdString(), "");
  const QString said = asUnprivilegedUserHere([&] {
    msgs.clear();
    runTheBatch("1999", c.deleteTracks);
    return msgs.texts().join("\n--\n");
  });
  EXPECT_EQ(said.toStdString(), (kQuestion + "\n--\nBatchverwerking afgerond").toStdString());
  EXPECT_EQ(years().toStdString(),
            c.deleteTracks ? "ABBA gone, BOWIE 1977, CHER gone" : "ABBA 1999, BOWIE 1977, CHER 1999");
}

INSTANTIATE_TEST_SUITE_P(AfterAMarksTakeOver, BatchRowsShown,
                         ::testing::Values(BatchRowsCase{"year", false}, BatchRowsCase{"delete_tracks", true}),
                         [](const ::testing::TestParamInfo<BatchRowsCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(RowsShown, TheTagExportWritesOnlyTheRowsShown) {
  const QString before = markTakesOverThenAnotherStationAdds();
  if (before.startsWith("child:")) GTEST_SKIP() << before.toStdString();
  ASSERT_EQ(before.toStdString(), "");
  const QString said = asUnprivilegedUserHere([&] {
    msgs.clear();
    msgs.answer(msg::Answer::Yes);
    clickListButton(10);
    return msgs.texts().join("\n--\n");
  });
  EXPECT_EQ(said.toStdString(), "De Tag's van de getoonde tracks exporteren ?\n--\nTag-export is voltooid");
  EXPECT_EQ(exportLines().join("\n").toStdString(),
            "TA1;ABBA;Waterloo;/a;waterloo.wav\nTC1;CHER;Believe;/c;believe.wav");
}

// --- a list without a reader of its ids --------------------------------------

// A mark's take-over lets the list's reader of its ids go; the list is then
// refreshed while the database folder may not be written, so that no reader
// can be made (the list's own connection still counts and shows the rows).
// The batch and the tag export say that the rows could not be read and
// change nothing, also after another station changed a track so that the
// query finds it now. The next refresh, once the folder may be written
// again, makes a reader anew: both work then.
TEST_F(RowsShown, WithoutAReaderTheBatchAndTheTagExportRefuseUntilTheNextRefresh) {
  const QString opened = openWhileTheOtherProgramReadsThenEndIt();
  if (opened.startsWith("skip: ")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "");
  const QString marked = asUnprivilegedUserHere([&] {
    msgs.clear();
    markRow(1);  // the take-over
    return msgs.texts().join("\n--\n") + "|" + shown();
  });
  ASSERT_EQ(marked.toStdString(), "|ABBA, CHER+");
  const QString lost = QStringLiteral(
      "De tracks die de lijst toont, konden niet gelezen worden. Vernieuw de lijst (bijvoorbeeld door het type "
      "opnieuw te kiezen) en probeer opnieuw.");

  ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
  const QString refused = asUnprivilegedUserHere([&] {
    QStringList out;
    clickHeader(TrackListModel::ColArtiest);  // a refresh without a reader
    out << shown();
    msgs.clear();
    runTheBatch("1999");
    out << msgs.texts().join("\n--\n");
    msgs.clear();
    clickListButton(10);  // refused before it asks
    out << msgs.texts().join("\n--\n");
    return out.join("\n==\n");
  });
  ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
  EXPECT_EQ(refused.toStdString(),
            ("CHER+, ABBA\n==\n" + kQuestion + "\n--\n" + lost + "\n==\n" + lost).toStdString());
  bowie_ = anotherStationAddsBowie();
  EXPECT_EQ(exportLines().join("\n").toStdString(), "");
  const QString stillRefused = asUnprivilegedUserHere([&] {
    msgs.clear();
    runTheBatch("1999");
    return msgs.texts().join("\n--\n");
  });
  EXPECT_EQ(stillRefused.toStdString(), (kQuestion + "\n--\n" + lost).toStdString()) << "no refresh yet";

  const QString worked = asUnprivilegedUserHere([&] {
    QStringList out;
    clickHeader(TrackListModel::ColArtiest);  // ascending: the reader is made anew
    out << shown();
    msgs.clear();
    msgs.answer(msg::Answer::Yes);
    clickListButton(10);
    out << msgs.texts().join("\n--\n");
    msgs.clear();
    runTheBatch("1999");
    out << msgs.texts().join("\n--\n");
    return out.join("\n==\n");
  });
  EXPECT_EQ(worked.toStdString(), ("ABBA, BOWIE, CHER+\n==\nDe Tag's van de getoonde tracks exporteren ?\n--\n"
                                   "Tag-export is voltooid\n==\n" +
                                   kQuestion + "\n--\nBatchverwerking afgerond")
                                      .toStdString());
  EXPECT_EQ(exportLines().join("\n").toStdString(),
            "TA1;ABBA;Waterloo;/a;waterloo.wav\nTB1;BOWIE;Heroes;/b;heroes.wav\nTC1;CHER;Believe;/c;believe.wav");
  EXPECT_EQ(years().toStdString(), "ABBA 1999, BOWIE 1999, CHER 1999");
}

// --- no wait without an end ----------------------------------------------------

// After a take-over no refresh follows; then a quick search that the
// database refuses (its count fails: a pattern longer than SQLite allows),
// which leaves the rows shown as they were; then a step that needs the ids
// of those rows. It ends, and works on those rows.
struct WaitCase {
  enum Step { BatchAfterAMark, MarkSortedByMarksAfterTheTagExport };
  const char* name;
  Step step;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class NoEndlessWait : public AfterTakeOver, public ::testing::WithParamInterface<WaitCase> {
 protected:
  // Every row of the list is looked at: the pattern starts with a wildcard.
  void refusedQuickSearch() {
    msgs.clear();
    list()->findChild<QLineEdit*>("txtFast")->setText("*" + QString(30000, QChar(0x00E9)));
    refusedSearchSaid_ = msgs.texts().size();
  }
  int refusedSearchSaid_ = 0;
};

TEST_P(NoEndlessWait, AfterARefusedCountTheStepEnds) {
  const WaitCase c = GetParam();
  const QString opened = openWhileTheOtherProgramReadsThenEndIt();
  if (opened.startsWith("skip: ")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "");

  const Deadline deadline(std::chrono::seconds(60), "the step after the refused count");
  const QString said = asUnprivilegedUserHere([&] {
    QStringList out;
    switch (c.step) {
      case WaitCase::BatchAfterAMark:
        markRow(0);  // the take-over
        refusedQuickSearch();
        out << shown();
        msgs.clear();
        runTheBatch("1999");
        out << msgs.texts().join("\n--\n");
        break;
      case WaitCase::MarkSortedByMarksAfterTheTagExport:
        clickHeader(TrackListModel::ColMarker);
        msgs.answer(msg::Answer::Yes);
        clickListButton(10);  // the take-over
        refusedQuickSearch();
        out << shown();
        msgs.clear();
        markRow(1);
        out << msgs.texts().join("\n--\n") << shown();
        break;
    }
    return out.join("\n==\n");
  });
  EXPECT_EQ(refusedSearchSaid_, 1) << "the refused search says why";
  switch (c.step) {
    case WaitCase::BatchAfterAMark:
      EXPECT_EQ(said.toStdString(), ("ABBA+, CHER\n==\n" + kQuestion + "\n--\nBatchverwerking afgerond").toStdString());
      EXPECT_EQ(years().toStdString(), "ABBA 1999, CHER 1999");
      break;
    case WaitCase::MarkSortedByMarksAfterTheTagExport: {
      // Marked first (the first click sorts descending); neither is marked:
      // the later one first. The row marked keeps its place.
      EXPECT_EQ(said.toStdString(), "ABBA, CHER\n==\n\n==\nABBA, CHER+");
      WindowRegistry::instance().closeAll();
      EXPECT_EQ(Database::open(path()).scalar("SELECT Marker FROM Audio WHERE id = ?", {cher_}).toInt(), -1);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NoEndlessWait,
    ::testing::Values(WaitCase{"batch_after_a_marks_take_over", WaitCase::BatchAfterAMark},
                      WaitCase{"mark_sorted_by_marks_after_the_tag_exports_take_over",
                               WaitCase::MarkSortedByMarksAfterTheTagExport}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

}  // namespace
