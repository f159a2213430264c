// A station (nobody) whose track database (its own, mode 644) another
// program of another user (4242, a plain SQLite client that may only read)
// held first: the side files are that user's. Once that program has ended,
// the station's next save takes them over, its list and editor letting go
// of their connections meanwhile. Whatever cause makes that opening fail,
// every window keeps a connection (or opens one at its next use and tells
// why it cannot), keeps what it shows and the user's input, and once the
// cause has gone the same editor saves and the list marks, without closing
// anything. On a network folder, where nothing is taken over, the same.
#include "EditorTestSupport.h"

#include "core/OwnConnections.h"
#include "reflists/RefListWindows.h"
#include "tracklist/TrackListModel.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/LedWidgets.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLabel>
#include <QTest>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

// What makes the opening that is to take the side files over fail, and
// when it comes: while the windows have let go of their connections, or
// before the save.
struct Cause {
  enum Kind { FolderReadOnly, SideFileLink, OtherProgramAgain, DatabaseMoved };
  const char* name;
  Kind kind;
  bool atTheLetGo;
  bool windowsReadMeanwhile;  // the list reads on while the cause lasts
};
void PrintTo(const Cause& c, std::ostream* os) { *os << c.name; }

// The user's name as the system gives it, the number where it has none.
QString userName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

class TakeOver : public EditorTest {
 protected:
  QString path() const { return inst.dbFolder() + "/quarnel.mdb"; }
  QString folder() const { return inst.dbFolder(); }

  // Three tracks, two of them hits (the first one marked); the program
  // folder the station's (nobody's), its database 644 in a folder everyone
  // may write.
  void install(const char* mode) {
    Row abba = sampleTrack();
    abba.set("path", wav("waterloo.wav", 165000));
    abba_ = insertTrack(abba);
    Row blondie = sampleTrack();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"Artiest", "BLONDIE"}, {"Titel", "Atomic"},
                                        {"tracknr", 58}, {"Marker", 0}, {"TrackID", "TB1"}})
      blondie.set(column, value);
    blondie_ = insertTrack(blondie);
    Row cher = sampleTrack();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"Artiest", "CHER"}, {"Titel", "Believe"},
                                        {"tracknr", 59}, {"Type", "NORM"}, {"TrackID", "TC1"}})
      cher.set(column, value);
    insertTrack(cher);
    for (Database* db : {&tracksDb, &refDb, &tagDb, &syncDb}) db->close();
    handToUnprivilegedUser(inst.programFolder());
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), std::stoi(mode, nullptr, 8)), 0);
  }

  // The other program (a plain SQLite client of user 4242) reads first, so
  // that the side files are its user's; then the station opens the list
  // and the editor and types. What the list shows then, or why it did not
  // run ("child: ...").
  QString otherProgramFirstThenTheStationTypes(Station& other) {
    const QString read = other.run("read");
    return read == "reads" ? openAndType() : read;
  }

  // The list shows the hits, the editor the first of them with the user's
  // input typed; what the list shows then.
  QString openAndType() {
    return asUnprivilegedUserHere([&] {
      auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show(wnd::kList));
      if (!list) return QStringLiteral("the list did not open");
      for (int i = 0; i < 2; ++i) QTest::keyClick(list->findChild<SpinButton*>("spiType"), Qt::Key_Up);
      list->grid()->setCurrentRow(1);
      if (!openOn(abba_)) return QStringLiteral("the editor did not open");
      type("txtJaar", "2001");
      type("txtTitel", "WATERLOO LIVE");
      return shownByTheList();
    });
  }

  // The list's type, its rows with their marks, and its current row.
  static QString shownByTheList() {
    auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
    QStringList rows;
    const QAbstractItemModel* model = list->grid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
      rows << model->index(r, TrackListModel::ColArtiest).data().toString() +
                  (model->index(r, TrackListModel::ColMarker).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "+" : "");
    return QStringLiteral("%1: %2 @%3")
        .arg(list->findChild<QLabel*>("ledType")->text(), rows.join(", "))
        .arg(list->grid()->currentRow());
  }

  // Another type and back: the list reads its rows again.
  static void stepTheTypeDownAndUp() {
    auto* spin = WindowRegistry::instance().get<TrackListWindow>(wnd::kList)->findChild<SpinButton*>("spiType");
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Up);
  }

  // What landed, read once every window has closed: the first track's year
  // and title, the second's mark, the file's own check and the log's owner.
  QString stored() {
    WindowRegistry::instance().closeAll();
    const Database db = Database::open(path());
    const Row a = db.rows("SELECT Jaartal, Titel FROM Audio WHERE id = ?", {abba_}).value(0);
    return QStringLiteral("%1 %2, marked %3, %4")
        .arg(a.text("Jaartal"), a.text("Titel"),
             db.scalar("SELECT Marker FROM Audio WHERE id = ?", {blondie_}).toString(),
             db.scalar("PRAGMA integrity_check").toString());
  }

  qint64 abba_ = 0;
  qint64 blondie_ = 0;
};

class TakeOverFails : public TakeOver, public ::testing::WithParamInterface<Cause> {};

TEST_P(TakeOverFails, EveryWindowKeepsWorkingAndTheSameEditorSavesOnceTheCauseHasGone) {
  const Cause cause = GetParam();
  install("644");
  Station other(kStationUser, plainSqliteClientOn(path()));
  ScriptedMessages msgs;
  const QString before = otherProgramFirstThenTheStationTypes(other);
  if (before.startsWith("child:")) GTEST_SKIP() << before.toStdString();
  ASSERT_EQ(before.toStdString(), "HITS: ABBA+, BLONDIE @1");
  ASSERT_EQ(other.run("close"), "closed");

  const QString wal = path() + "-wal";
  const QString walAside = folder() + "/wal-opzij";
  const QString dbAside = folder() + "/quarnel-elders.mdb";
  const auto bring = [&] {
    switch (cause.kind) {
      case Cause::FolderReadOnly: ::chmod(QFile::encodeName(folder()).constData(), 0555); break;
      case Cause::SideFileLink:
        ::rename(QFile::encodeName(wal).constData(), QFile::encodeName(walAside).constData());
        ::symlink(QFile::encodeName(walAside).constData(), QFile::encodeName(wal).constData());
        break;
      case Cause::OtherProgramAgain: other.run("read"); break;
      case Cause::DatabaseMoved:
        ::rename(QFile::encodeName(path()).constData(), QFile::encodeName(dbAside).constData());
        break;
    }
  };
  const auto takeAway = [&] {
    switch (cause.kind) {
      case Cause::FolderReadOnly: ::chmod(QFile::encodeName(folder()).constData(), 0777); break;
      case Cause::SideFileLink:
        ::unlink(QFile::encodeName(wal).constData());
        ::rename(QFile::encodeName(walAside).constData(), QFile::encodeName(wal).constData());
        break;
      case Cause::OtherProgramAgain: other.run("close"); break;
      case Cause::DatabaseMoved:
        ::rename(QFile::encodeName(dbAside).constData(), QFile::encodeName(path()).constData());
        break;
    }
  };
  const QString refused = [&]() -> QString {
    switch (cause.kind) {
      case Cause::FolderReadOnly:
        return QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                              "schrijfrechten nodig en kan niet geopend worden.")
            .arg(folder());
      case Cause::SideFileLink:
        return QStringLiteral("Het bestand %1 kan niet gebruikt worden (het is een symbolische koppeling en geen "
                              "gewoon bestand; verwijder het terwijl geen programma de database open heeft): de "
                              "database quarnel.mdb kan niet geopend worden.")
            .arg(wal);
      case Cause::OtherProgramAgain:
        return QStringLiteral("Het bestand %1 kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                              "rw-r--r--; in gebruik door een ander programma of werkstation): de database "
                              "quarnel.mdb heeft er schrijfrechten op nodig.")
            .arg(wal, userName(kStationUser));
      case Cause::DatabaseMoved:
        return QStringLiteral("Het bestand %1 kan niet beschreven worden (het bestaat niet meer: het werd verplaatst "
                              "of verwijderd nadat het geopend werd): de database quarnel.mdb heeft er "
                              "schrijfrechten op nodig.")
            .arg(path());
    }
    return {};
  }();
  // What a read of a window says meanwhile: the same, but for a file moved
  // away, which a read cannot open again.
  const QString readRefused =
      cause.kind == Cause::DatabaseMoved
          ? QStringLiteral("Het bestand %1 kan niet geopend worden (het bestaat niet meer: het werd verplaatst of "
                           "verwijderd nadat het geopend werd).")
                .arg(path())
          : refused;

  // The save while the cause lasts is refused naming it, and so is the next
  // one; the list shows what it showed, and reads on (or says why it cannot:
  // the rows stay; another type puts it on its first row).
  if (!cause.atTheLetGo) bring();
  ownconnections::setLetGoWatcherForTests(cause.atTheLetGo ? std::function<void()>(bring) : nullptr);
  const QString meanwhile = asUnprivilegedUserHere([&] {
    msgs.clear();
    save();
    ownconnections::setLetGoWatcherForTests(nullptr);
    QStringList said{msgs.texts().join("\n--\n"), shownByTheList()};
    msgs.clear();
    stepTheTypeDownAndUp();
    said << msgs.texts().join("\n--\n") << shownByTheList();
    msgs.clear();
    save();  // every later save is told the same
    said << msgs.texts().join("\n--\n");
    return said.join("\n==\n");
  });
  ownconnections::setLetGoWatcherForTests(nullptr);
  takeAway();
  const QString readMeanwhile = cause.windowsReadMeanwhile ? QString() : readRefused + "\n--\n" + readRefused;
  const QString steppedBack = cause.windowsReadMeanwhile ? "HITS: ABBA+, BLONDIE @0" : "HITS: ABBA+, BLONDIE @1";
  EXPECT_EQ(meanwhile.toStdString(),
            QStringList({refused, "HITS: ABBA+, BLONDIE @1", readMeanwhile, steppedBack, refused})
                .join("\n==\n")
                .toStdString());
  if (cause.kind == Cause::OtherProgramAgain) other.end();

  // The cause gone: the same editor saves what was typed before, browses on,
  // and the list, as it was, marks a track.
  const QString after = asUnprivilegedUserHere([&] {
    msgs.clear();
    save();
    QStringList said{msgs.texts().join("\n--\n")};
    click("sdbNext");
    said << QString::number(editor()->shownTrackId().value_or(-1) == blondie_) << shownByTheList();
    TrackGridView* grid = WindowRegistry::instance().get<TrackListWindow>(wnd::kList)->grid();
    grid->setCurrentIndex(grid->model()->index(1, TrackListModel::ColMarker));
    QTest::keyClick(grid, Qt::Key_Space);
    said << msgs.texts().join("\n--\n") << shownByTheList();
    return said.join("\n==\n");
  });
  EXPECT_EQ(after.toStdString(),
            QStringList({"", "1", steppedBack, "", "HITS: ABBA+, BLONDIE+ @1"}).join("\n==\n").toStdString());
  // The rows the batch walks are still those the list's last refresh found:
  // not a hit another station adds afterwards.
  Database::open(path()).insert("Audio", Row{{"Artiest", "DONNA SUMMER"}, {"Titel", "Hot Stuff"}, {"Type", "HITS"}});
  const QString held = asUnprivilegedUserHere(
      [&] { return QString::number(WindowRegistry::instance().get<TrackListWindow>(wnd::kList)->heldIds().size()); });
  EXPECT_EQ(held.toStdString(), "2");
  EXPECT_EQ(stored().toStdString(), "2001 WATERLOO LIVE, marked -1, ok");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, TakeOverFails,
    ::testing::Values(Cause{"folder_read_only_before_the_save", Cause::FolderReadOnly, false, true},
                      Cause{"folder_read_only_at_the_let_go", Cause::FolderReadOnly, true, false},
                      Cause{"log_replaced_by_a_link_at_the_let_go", Cause::SideFileLink, true, false},
                      Cause{"other_program_opens_it_again_at_the_let_go", Cause::OtherProgramAgain, true, true},
                      Cause{"database_moved_away_at_the_let_go", Cause::DatabaseMoved, true, false}),
    [](const ::testing::TestParamInfo<Cause>& info) { return std::string(info.param.name); });

// The conflict pairs' window keeps the track database open between the
// user's steps: it lets go of it for the take-over as the list and the
// editor do, and the list's mark is stored while it stays open.
TEST_F(TakeOver, TheConflictPairsWindowLetsGoOfTheDatabaseForTheTakeOver) {
  install("644");
  defineRefListWindows();
  Station other(kStationUser, plainSqliteClientOn(path()));
  const QString read = other.run("read");
  if (read.startsWith("child:")) GTEST_SKIP() << read.toStdString();
  ASSERT_EQ(read, "reads");
  ScriptedMessages msgs;
  const QString opened = asUnprivilegedUserHere([&] {
    const bool list = WindowRegistry::instance().show(wnd::kList) != nullptr;
    const bool pairs = WindowRegistry::instance().show(wnd::kConflict) != nullptr;
    return QStringLiteral("%1 %2").arg(list).arg(pairs);
  });
  if (opened == kNoUnprivilegedUser) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "1 1");
  ASSERT_EQ(other.run("close"), "closed");
  other.end();
  const QString marked = asUnprivilegedUserHere([&] {
    TrackGridView* grid = WindowRegistry::instance().get<TrackListWindow>(wnd::kList)->grid();
    grid->setCurrentIndex(grid->model()->index(1, TrackListModel::ColMarker));
    QTest::keyClick(grid, Qt::Key_Space);
    return msgs.texts().join("\n--\n") + QStringLiteral(" | %1").arg(WindowRegistry::instance().isLoaded(wnd::kConflict));
  });
  EXPECT_EQ(marked.toStdString(), " | 1");
  EXPECT_EQ(stored().toStdString(), "1974 Waterloo, marked -1, ok");
}

// A refusal gives the cause of the moment: the database moved away after
// the other program ended is named as such, not that program. Once it is
// back, the same editor saves.
TEST_F(TakeOver, TheRefusalGivesTheCauseOfTheMoment) {
  install("644");
  Station other(kStationUser, plainSqliteClientOn(path()));
  ScriptedMessages msgs;
  const QString before = otherProgramFirstThenTheStationTypes(other);
  if (before.startsWith("child:")) GTEST_SKIP() << before.toStdString();
  ASSERT_EQ(other.run("close"), "closed");
  other.end();
  const QString aside = folder() + "/quarnel-elders.mdb";
  ASSERT_EQ(::rename(QFile::encodeName(path()).constData(), QFile::encodeName(aside).constData()), 0);
  const auto saved = [&] {
    return asUnprivilegedUserHere([&] {
      msgs.clear();
      save();
      return msgs.texts().join("\n--\n");
    });
  };
  EXPECT_EQ(saved().toStdString(),
            QStringLiteral("Het bestand %1 kan niet beschreven worden (het bestaat niet meer: het werd verplaatst of "
                           "verwijderd nadat het geopend werd): de database quarnel.mdb heeft er schrijfrechten op "
                           "nodig.")
                .arg(path())
                .toStdString());
  ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path()).constData()), 0);
  EXPECT_EQ(saved().toStdString(), "");
  EXPECT_EQ(stored().toStdString(), "2001 WATERLOO LIVE, marked 0, ok");
}

// A refusal names the editor by the caption the user sees then, which
// follows the track it shows: not by the caption it had when it opened.
TEST_F(TakeOver, ARefusalNamesTheEditorByItsCaptionOfTheMoment) {
  install("644");
  Station other(kStationUser, plainSqliteClientOn(path()));
  ScriptedMessages msgs;
  const QString read = other.run("read");
  if (read.startsWith("child:")) GTEST_SKIP() << read.toStdString();
  ASSERT_EQ(read, "reads");
  // The editor's connections to the track file: those it opened.
  QStringList editors;
  const QString opened = asUnprivilegedUserHere([&] {
    if (!WindowRegistry::instance().show(wnd::kList)) return QStringLiteral("the list did not open");
    const QStringList before = QSqlDatabase::connectionNames();
    if (!openOn(abba_)) return QStringLiteral("the editor did not open");
    for (const QString& name : QSqlDatabase::connectionNames())
      if (!before.contains(name) && QSqlDatabase::database(name, false).databaseName() == path()) editors << name;
    return editor()->windowTitle();
  });
  if (opened == kNoUnprivilegedUser) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened.toStdString(), "ABBA - Waterloo");
  ASSERT_FALSE(editors.isEmpty());
  ASSERT_EQ(other.run("close"), "closed");
  other.end();

  // A run goes on the editor's connection (a statement of its own prepared
  // on it): the editor keeps the file, and the list's mark is refused,
  // naming it; so again once it shows the next track.
  const QString refusals = asUnprivilegedUserHere([&] {
    std::vector<std::unique_ptr<QSqlQuery>> runs;
    for (const QString& name : editors) {
      runs.push_back(std::make_unique<QSqlQuery>(QSqlDatabase::database(name, false)));
      runs.back()->prepare("SELECT COUNT(*) FROM Audio");
    }
    TrackGridView* grid = WindowRegistry::instance().get<TrackListWindow>(wnd::kList)->grid();
    const auto mark = [&] {
      msgs.clear();
      grid->setCurrentIndex(grid->model()->index(1, TrackListModel::ColMarker));
      QTest::keyClick(grid, Qt::Key_Space);
      return msgs.texts().join("\n--\n");
    };
    QStringList said{mark()};
    click("sdbNext");
    said << editor()->windowTitle() << mark();
    runs.clear();
    return said.join("\n==\n");
  });
  const auto namingTheEditor = [&](const QString& caption) {
    return QStringLiteral("Het bestand %1-wal kan niet beschreven worden (toegang geweigerd; eigenaar %2, rechten "
                          "rw-r--r--; in gebruik door dit programma zelf (het venster \"%3\" heeft de database nog "
                          "open: sluit het en probeer opnieuw)): de database quarnel.mdb heeft er schrijfrechten op "
                          "nodig.")
        .arg(path(), userName(kStationUser), caption);
  };
  EXPECT_EQ(refusals.toStdString(),
            QStringList({namingTheEditor("ABBA - Waterloo"), "BLONDIE - Atomic", namingTheEditor("BLONDIE - Atomic")})
                .join("\n==\n")
                .toStdString());
}

// On a network folder nothing is let go: a station whose rights came back
// opens the file again beside its connections, which stay when that fails.
TEST_F(TakeOver, OnANetworkFolderAFailedOpeningLeavesEveryWindowAsItWas) {
  NetworkFolderMode network;
  install("644");
  Database::open(path());  // with the rollback journal of a network folder from now on
  ASSERT_TRUE(giveTo(path(), kStationUser, 0644));  // the station may only read it
  ScriptedMessages msgs;
  const QString before = openAndType();
  if (before == kNoUnprivilegedUser) GTEST_SKIP() << before.toStdString();
  ASSERT_EQ(before.toStdString(), "HITS: ABBA+, BLONDIE @1");
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0666), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
  const QString meanwhile = asUnprivilegedUserHere([&] {
    msgs.clear();
    save();
    QStringList said{msgs.texts().join("\n--\n")};
    msgs.clear();
    stepTheTypeDownAndUp();
    said << msgs.texts().join("\n--\n") << shownByTheList();
    return said.join("\n==\n");
  });
  EXPECT_EQ(meanwhile.toStdString(),
            QStringList({QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft daar "
                                        "schrijfrechten nodig en kan niet geopend worden.")
                             .arg(folder()),
                         "", "HITS: ABBA+, BLONDIE @0"})
                .join("\n==\n")
                .toStdString());
  ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
  const QString after = asUnprivilegedUserHere([&] {
    msgs.clear();
    save();
    QStringList said{msgs.texts().join("\n--\n")};
    click("sdbNext");
    said << QString::number(editor()->shownTrackId().value_or(-1) == blondie_);
    return said.join("\n==\n");
  });
  EXPECT_EQ(after.toStdString(), "\n==\n1");
  EXPECT_EQ(stored().toStdString(), "2001 WATERLOO LIVE, marked 0, ok");
}

}  // namespace
