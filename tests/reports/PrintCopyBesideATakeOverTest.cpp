// The print copy reads the track database on a thread of its own. A station
// (nobody) whose track database (its own, mode 644) another user's program
// (4242, a plain SQLite client) held first, so that the side files are that
// user's: where the station may write the file, the side files are taken
// over before the copy reads, so that the list marks beside the copy; while
// the copy holds the file, a take-over that it keeps out names its window.
#include "PrintFixture.h"

#include "CoreTestSupport.h"
#include "reports/PrintDatabase.h"
#include "reports/PrintWindow.h"
#include "tracklist/TrackListModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <sys/stat.h>

namespace {

// Holds the copy's thread at its first stop between two reads, the track
// database attached, until the test lets it go (at most 30 s).
class CopyHeld {
 public:
  CopyHeld() { printdb::setBetweenReadsWatcherForTests([this] { hold(); }); }
  ~CopyHeld() {
    release();
    printdb::setBetweenReadsWatcherForTests(nullptr);
  }
  CopyHeld(const CopyHeld&) = delete;
  CopyHeld& operator=(const CopyHeld&) = delete;
  bool held() const { return held_; }
  void release() { released_ = true; }

 private:
  void hold() {
    if (held_.exchange(true)) return;
    QElapsedTimer waited;
    waited.start();
    while (!released_ && waited.elapsed() < 30000) QThread::msleep(2);
  }
  std::atomic_bool held_{false};
  std::atomic_bool released_{false};
};

class PrintCopyBesideATakeOver : public PrintFixture {
 protected:
  QString folder() const { return install_->dbFolder(); }
  QString path() const { return folder() + "/quarnel.mdb"; }

  // Three tracks; the program folder the station's (nobody's), its track
  // database 644 in a folder everyone may write.
  void install() {
    for (const char* n : {"ABBA", "BLONDIE", "CHER"}) addTrack(n, "t");
    db_.close();
    handToUnprivilegedUser(install_->programFolder());
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
  }
  // The user marks the list's second row: its mark column, the space bar.
  void markTheSecondRow() {
    TrackGridView* grid = list()->grid();
    grid->setCurrentIndex(grid->model()->index(1, TrackListModel::ColMarker));
    QTest::keyClick(grid, Qt::Key_Space);
  }
  // The print request of the window, its copy held at its first stop: false
  // when the copy did not get there.
  bool printUpToTheHeldCopy(PrintWindow* w, const CopyHeld& copy) {
    click(w, "cmdPrint");
    return waitUntil([&] { return copy.held(); });
  }
  static bool printEnded(QSignalSpy& ended) { return !ended.isEmpty() || ended.wait(30000); }
  QString marked() const {
    QStringList out;
    for (const Row& r : install_->open("quarnel.mdb").rows("SELECT Artiest FROM Audio WHERE Marker <> 0 ORDER BY id"))
      out << r.text("Artiest");
    return out.join(",");
  }
};

// The other program ended before the print: the copy's read does not keep
// the mark's take-over out.
TEST_F(PrintCopyBesideATakeOver, TheListMarksWhileTheCopyReads) {
  install();
  const QString opened = openedWhileAnotherUserRead(path(), [&] { return QString::number(openList() != nullptr); });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1");

  CopyHeld copy;
  const QString said = asUnprivilegedUserHere([&] {
    PrintWindow* w = openPrint();
    QSignalSpy ended(w, &PrintWindow::requestEnded);
    if (!printUpToTheHeldCopy(w, copy)) return QStringLiteral("the copy did not start");
    messages_->clear();
    markTheSecondRow();
    QStringList s{messages_->texts().join("\n--\n")};
    copy.release();
    s << QString::number(printEnded(ended)) << messages_->texts().join("\n--\n");
    return s.join("\n==\n");
  });
  EXPECT_EQ(said.toStdString(), "\n==\n1\n==\n");
  EXPECT_EQ(marked().toStdString(), "BLONDIE");
}

// The other program ends while the copy reads: the mark's take-over is kept
// out by the copy, which the refusal names; once the copy has ended the list
// marks.
TEST_F(PrintCopyBesideATakeOver, ARefusalWhileTheCopyReadsNamesItsWindow) {
  install();
  Station other(kStationUser, plainSqliteClientOn(path()));
  const QString read = other.run("read");
  if (read.startsWith("child:")) GTEST_SKIP() << read.toStdString();
  ASSERT_EQ(read, "reads");
  const QString opened = asUnprivilegedUserHere([&] { return QString::number(openList() != nullptr); });
  if (opened == kNoUnprivilegedUser) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1");

  CopyHeld copy;
  const QString said = asUnprivilegedUserHere([&] {
    PrintWindow* w = openPrint();
    QSignalSpy ended(w, &PrintWindow::requestEnded);
    if (!printUpToTheHeldCopy(w, copy)) return QStringLiteral("the copy did not start");
    QStringList s{other.run("close")};
    messages_->clear();
    markTheSecondRow();
    s << messages_->texts().join("\n--\n");
    copy.release();
    s << QString::number(printEnded(ended));
    messages_->clear();
    markTheSecondRow();
    s << messages_->texts().join("\n--\n");
    return s.join("\n==\n");
  });
  other.end();
  const QString refused =
      QStringLiteral("Het bestand %1-wal kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                     "rw-r--r--; in gebruik door dit programma zelf (het venster \"Afdrukken\" heeft de database nog "
                     "open: sluit het en probeer opnieuw)): de database quarnel.mdb heeft er schrijfrechten op nodig.")
          .arg(path(), userNameOf(kStationUser));
  EXPECT_EQ(said.toStdString(), QStringList({"closed", refused, "1", ""}).join("\n==\n").toStdString());
  EXPECT_EQ(marked().toStdString(), "BLONDIE");
}

}  // namespace
