/*
 * Tests the numbering of tracks whose tracknr is 0. Loading the main window numbers them on from
 * the highest number and shows frmCheckNum as a progress window. The last toolbar button numbers
 * them and then ends the program. A missing database, a write lock held by another connection, or
 * no number left above qint32's maximum each leave the numbers as they were and end nothing.
 */
#include "AppTestSupport.h"

#include "app/MainWindow.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <limits>

namespace {

class CheckNumTest : public ShellTest {
 protected:
  // Adds one track per number and returns the ids in the same order; a null QVariant stores a Null
  // tracknr.
  QVector<qint64> addNumbered(const QList<QVariant>& numbers) {
    QVector<qint64> ids;
    for (const QVariant& n : numbers) ids << addTrack({{"Artiest", "X"}, {"tracknr", n}});
    return ids;
  }
  // The numbers as text, "NULL" for a Null.
  QStringList numbers(const QVector<qint64>& ids) const {
    // Each id is read with its own query, so the list keeps the order of the ids.
    Database db = inst.open("quarnel.mdb");
    QStringList out;
    for (qint64 id : ids) {
      const QVariant v = db.scalar("SELECT tracknr FROM Audio WHERE id = ?", {id});
      out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    }
    return out;
  }
};

TEST_F(CheckNumTest, StartNumbersTheTracksAtZeroWithItsProgressWindow) {
  const auto ids = addNumbered({1, 2, 5, 0, 0});
  WindowWatch watch("frmCheckNum");
  MainWindow main;
  main.load();
  // The highest number is 5, so the two zeros become 6 and 7; the gauge's maximum and value are
  // both 2, one step for each zeroed track.
  EXPECT_EQ(numbers(ids), (QStringList{"1", "2", "5", "6", "7"}));
  EXPECT_EQ(watch.shown, 1);
  EXPECT_EQ(watch.title, "Database controle");
  EXPECT_EQ(watch.barMax, 2);
  EXPECT_EQ(watch.barValue, 2);
  QWidget* w = WindowRegistry::instance().window(wnd::kCheckNum);
  EXPECT_TRUE(!w || !w->isVisible());
  EXPECT_TRUE(msgs.asked().empty());
}

TEST_F(CheckNumTest, NothingAtZeroShowsNoWindow) {
  // Only a 0 is numbered: 3, a Null and -1 stay as they are, and no progress window shows.
  const auto ids = addNumbered({3, QVariant(), -1});
  WindowWatch watch("frmCheckNum");
  MainWindow main;
  main.load();
  EXPECT_EQ(watch.shown, 0);
  EXPECT_EQ(numbers(ids), (QStringList{"3", "NULL", "-1"}));
}

TEST_F(CheckNumTest, MissingTrackDatabaseNumbersNothingAndOpensTheSettings) {
  // Without the track database the load reports a wrong path and opens the settings window instead
  // of numbering.
  QFile::remove(inst.dbFolder() + "/quarnel.mdb");
  WindowWatch watch("frmCheckNum");
  MainWindow main;
  main.load();
  EXPECT_EQ(watch.shown, 0);
  ASSERT_EQ(msgs.texts(), QStringList{"Path naar databases is onjuist"});
  EXPECT_TRUE(WindowRegistry::instance().isLoaded(wnd::kSetup));
}

TEST_F(CheckNumTest, LastToolbarButtonNumbersThenEnds) {
  MainWindow main;
  main.load();
  const auto ids = addNumbered({10, 0, 0});
  bool ended = false;
  // The handler sets ended in place of ending the program and is cleared right after, so no later
  // test calls it.
  MainWindow::setQuitHandler([&] { ended = true; });
  WindowWatch watch("frmCheckNum");
  // 10 is the highest number, so the zeros become 11 and 12.
  main.button(7)->trigger();
  MainWindow::setQuitHandler(nullptr);
  EXPECT_TRUE(ended);
  EXPECT_EQ(numbers(ids), (QStringList{"10", "11", "12"}));
  EXPECT_EQ(watch.barValue, 2);
}

// The last toolbar button ends the program only after a numbering that ran to its end.
struct FailedNumbering {
  const char* name;
  bool lockDatabase;      // another program holds the write lock: an error report
  QVariant highestNumber; // the largest number taken: no number is left
  msg::Icon icon;
};

void PrintTo(const FailedNumbering& c, std::ostream* os) { *os << c.name; }

class LastButtonAfterAFailedNumbering : public CheckNumTest,
                                        public ::testing::WithParamInterface<FailedNumbering> {};

TEST_P(LastButtonAfterAFailedNumbering, KeepsTheProgramRunning) {
  const FailedNumbering c = GetParam();
  MainWindow main;
  main.load();
  const auto ids = addNumbered({c.highestNumber, 0});
  bool ended = false;
  MainWindow::setQuitHandler([&] { ended = true; });
  QSqlDatabase other;
  QSqlQuery lock;
  // BEGIN IMMEDIATE on a second SQLite connection takes the write lock, so the numbering's write
  // fails.
  if (c.lockDatabase) {
    other = QSqlDatabase::addDatabase("QSQLITE", "locker");
    other.setDatabaseName(inst.dbFolder() + "/quarnel.mdb");
    ASSERT_TRUE(other.open());
    lock = QSqlQuery(other);
    ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
  }
  main.button(7)->trigger();
  MainWindow::setQuitHandler(nullptr);
  // The lock is released and the connection removed before the checks, so the retry below can
  // write.
  if (c.lockDatabase) {
    lock.exec("ROLLBACK");
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("locker");
  }
  EXPECT_FALSE(ended);
  EXPECT_EQ(numbers(ids).last(), "0");
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].icon, c.icon);
  // Once the numbering works, the same button numbers and ends.
  if (c.lockDatabase) {
    MainWindow::setQuitHandler([&] { ended = true; });
    // With the lock gone the highest number is 5, so the zero becomes 6 and the program ends.
    main.button(7)->trigger();
    MainWindow::setQuitHandler(nullptr);
    EXPECT_TRUE(ended);
    EXPECT_EQ(numbers(ids).last(), "6");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LastButtonAfterAFailedNumbering,
    ::testing::Values(FailedNumbering{"LockedDatabase", true, 5, msg::Icon::Critical},
                      FailedNumbering{"NoNumberLeft", false, std::numeric_limits<qint32>::max(), msg::Icon::Exclamation}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckNumTest, FullNumberingSaysSoAndStartGoesOn) {
  const qint64 max = std::numeric_limits<qint32>::max();
  const auto ids = addNumbered({max, 0});
  MainWindow main;
  main.load();
  // Start goes on after a full numbering: one Foutmelding names the maximum and the zeroed track
  // stays 0.
  EXPECT_EQ(numbers(ids), (QStringList{"2147483647", "0"}));
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_TRUE(msgs.asked()[0].text.contains("2147483647"));
  EXPECT_EQ(msgs.asked()[0].title, "Foutmelding");
  QWidget* w = WindowRegistry::instance().window(wnd::kCheckNum);
  EXPECT_TRUE(!w || !w->isVisible());
}

TEST_F(CheckNumTest, LockedDatabaseIsReportedAndNothingIsNumbered) {
  const auto ids = addNumbered({4, 0});
  // Another program holds the write lock on the track database.
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
    other.setDatabaseName(inst.dbFolder() + "/quarnel.mdb");
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
    MainWindow main;
    main.load();
    lock.exec("ROLLBACK");
    lock.finish();
    other.close();
  }
  // removeDatabase comes after the block, once no QSqlDatabase object for the connection is left.
  QSqlDatabase::removeDatabase("locker");
  EXPECT_EQ(numbers(ids), (QStringList{"4", "0"}));
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Critical);
  EXPECT_TRUE(msgs.asked()[0].text.contains("in gebruik")) << msgs.asked()[0].text.toStdString();
  QWidget* w = WindowRegistry::instance().window(wnd::kCheckNum);
  EXPECT_TRUE(!w || !w->isVisible());
}

}  // namespace
