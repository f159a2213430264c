// Two users share a track database on a local disk: its owner's station may
// write it (mode 664, user and group 4242), nobody's may only read it (not in
// its group), each in a process of its own. Whatever the order in which they
// start and end, the one that may only read never keeps the other from
// writing: SQLite's side files (the write-ahead log and its index) that a
// reader makes get the database's rights, and those an older version left
// are taken over when no connection uses them.
#include "CoreTestSupport.h"
#include "CaseNames.h"

#include "PlainSqlite.h"

#include "core/Database.h"
#include "core/DatabaseEngine.h"
#include "core/FileRights.h"
#include "core/FileSystem.h"
#include "core/OwnConnections.h"
#include "core/StationFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <acl/libacl.h>
#include <sqlite3.h>
#include <sys/acl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr unsigned kNobody = 65534;
constexpr unsigned kThirdUser = 4243;

// SQLite's own file layer, but with a look at the write-ahead log the
// moment SQLite opens it: whether it is there, and its rights then.
sqlite3_vfs* below = nullptr;
sqlite3_vfs looking;
QString& seenAtOpen() {
  static QString seen = QStringLiteral("not opened");
  return seen;
}
int openLooking(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  if (name && (flags & SQLITE_OPEN_WAL))
    seenAtOpen() = QFile::exists(QString::fromUtf8(name)) ? aclOf(QString::fromUtf8(name)) : QStringLiteral("missing");
  return below->xOpen(below, name, file, flags, outFlags);
}
void lookAtTheLogAsSqliteOpensIt() {
  below = sqlite3_vfs_find(nullptr);
  looking = *below;
  looking.zName = "looking";
  looking.pNext = nullptr;
  looking.xOpen = openLooking;
  sqlite3_vfs_register(&looking, 1);
}

// Another window of a station that keeps a connection between the user's
// steps: to the database itself, or to another file with the database
// attached to it (the sync journal once it has delivered), with a run
// going in it or not.
struct OtherWindow {
  OtherWindow(const QString& title, Database connection, bool runs, bool prepared = false)
      : db(std::move(connection)),
        runs(runs),
        began(dbengine::of(db)),
        holder(title, {[this] { return QList<Database>{db}; }, [this] { return this->runs; }, {}}) {
    if (prepared) step = db.prepare("SELECT COUNT(*) FROM Audio");  // the run's statement, prepared once
  }
  // The run's next step, and whether it goes on the very connection the run
  // began on (the engine's own, which no opening again keeps).
  QString goOn() const {
    const QString counted = step ? step->scalar().toString() : db.scalar("SELECT COUNT(*) FROM Audio").toString();
    return dbengine::of(db) == began ? counted : counted + " on another connection";
  }
  Database db;
  bool runs;
  sqlite3* began;
  std::optional<Database::Statement> step;
  ownconnections::Holder holder;
};

// What a station does, by word: open the database (as the program opens
// it, or for writing as the sync journal does), store a track, count the
// tracks, close it, say what keeps it from writing.
std::function<QString(const QString&)> stationOn(const QString& path) {
  auto db = std::make_shared<Database>();
  auto older = std::make_shared<std::unique_ptr<PlainSqlite>>();
  auto windows = std::make_shared<std::vector<std::unique_ptr<OtherWindow>>>();
  return [path, db, older, windows](const QString& command) -> QString {
    try {
      if (command == "open a window with a run going") {
        windows->push_back(std::make_unique<OtherWindow>("Catalogus", Database::open(path), true));
        return "opened";
      }
      // As the batch runs through the list's connection: between its
      // steps, or with a statement of its own prepared on it.
      if (command.startsWith("open a window with a run going on the station's connection")) {
        windows->push_back(
            std::make_unique<OtherWindow>("Globale bewerking", *db, true, command.endsWith("a statement prepared")));
        return "opened";
      }
      // The journal's file lies beside the database (tagbase.mdb stands in for it).
      if (command == "open a journal with the database attached") {
        Database journal = Database::open(QFileInfo(path).absolutePath() + "/tagbase.mdb");
        journal.attachReadOnly(path, "bron");
        windows->push_back(std::make_unique<OtherWindow>("Journaal", journal, false));
        return "opened";
      }
      if (command == "go on with the run") return windows->back()->goOn();
      if (command == "close the windows") {
        windows->clear();
        return "closed";
      }
      if (command == "open" || command == "open again") {
        if (command == "open") db->close();
        *db = Database::open(path);
        return db->canWrite() ? "writes" : "reads";
      }
      // As a window opens the file again to write: every holder of this
      // process's connections to it (here the station's one) lets go first.
      if (command == "open letting go") {
        ownconnections::Holder holder("Station", {[db] { return QList<Database>{*db}; }, {}, {}});
        ownconnections::whileLetGo(path, [&] { db->openAgain(); });
        return db->canWrite() ? "writes" : "reads";
      }
      if (command == "open for writing") {
        *db = Database::openForWriting(path);
        return "writes";
      }
      if (command.startsWith("store ")) {
        db->insert("Audio", Row{{"Artiest", command.mid(6)}});
        return "stored";
      }
      if (command == "count") return db->scalar("SELECT COUNT(*) FROM Audio").toString();
      if (command == "close") {
        db->close();
        return "closed";
      }
      if (command == "refusal") return db->unwritableFile() + " | " + db->writeRefusal();
      if (command == "writable now") return Database::writableNow(path) ? "yes" : "no";
      if (command == "look at the log") {
        lookAtTheLogAsSqliteOpensIt();
        return "looking";
      }
      if (command == "seen") return seenAtOpen();
      if (command == "journal mode") return db->scalar("PRAGMA journal_mode").toString();
      // A station of an older version: SQLite alone, its side files as SQLite makes them.
      if (command == "open as an older version") {
        *older = std::make_unique<PlainSqlite>(path, PlainSqlite::Extension::Loaded);
        return (*older)->scalar("SELECT COUNT(*) FROM Audio").toString() + (*older)->error();
      }
      return "unknown command " + command;
    } catch (const DbError& e) {
      return e.message();
    }
  };
}

class TwoUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "two users need root to start them";
    openToOthers(inst_.dbFolder());
    ASSERT_EQ(::chmod(QFile::encodeName(inst_.dbFolder()).constData(), 0777), 0);
    ASSERT_TRUE(giveTo(path_, kStationUser, 0664));
    for (const char* side : {"-wal", "-shm"}) ASSERT_FALSE(QFile::exists(path_ + side)) << side;
  }

  // A station on the database, started at its first command: R and S may
  // only read (nobody), W and V may write (the owner, 4242), U is a third
  // user (4243).
  Station& station(char name) {
    auto it = stations_.find(name);
    if (it == stations_.end()) {
      const unsigned user = name == 'R' || name == 'S' ? kNobody : name == 'U' ? kThirdUser : kStationUser;
      it = stations_.emplace(name, std::make_unique<Station>(user, stationOn(path_))).first;
    }
    return *it->second;
  }
  // What the station answers, as text that a failing check shows.
  std::string run(char name, const QString& command) {
    if (command != "end") return station(name).run(command).toStdString();
    station(name).end();
    return "ended";
  }
  void endAll() {
    for (auto& [name, s] : stations_) s->end();
  }

  // What landed: the performers in the order they were stored, and the
  // file's own check, read as root once every station has ended.
  QString stored() {
    endAll();
    const Database db = Database::open(path_);
    QStringList names;
    for (const Row& r : db.rows("SELECT Artiest FROM Audio ORDER BY id")) names << r.text("Artiest");
    return names.join(", ") + " / " + db.scalar("PRAGMA integrity_check").toString();
  }

  uid_t ownerOf(const QString& file) const {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
  }

  // The side files as a station of an older version that could only read
  // left them: its own, with the database file's mode, no ACL.
  void leftByAnOlderReader() {
    for (const char* side : {"-wal", "-shm"}) {
      const QByteArray file = QFile::encodeName(path_ + side);
      ASSERT_EQ(::chown(file.constData(), kNobody, kNobody), 0) << side;
      ::removexattr(file.constData(), "system.posix_acl_access");
      ASSERT_EQ(::chmod(file.constData(), 0664), 0) << side;
    }
  }

  // A commit that only the write-ahead log holds: its station ended
  // suddenly, before any checkpoint.
  void aCommitInTheLog(const QString& artist) {
    Station writer(kStationUser, stationOn(path_));
    ASSERT_EQ(writer.run("open"), "writes");
    ASSERT_EQ(writer.run("store " + artist), "stored");
    writer.end();
    ASSERT_GT(QFile(path_ + "-wal").size(), 0);
  }

  TempInstall inst_;
  QString path_ = inst_.dbFolder() + "/quarnel.mdb";
  std::map<char, std::unique_ptr<Station>> stations_;
};

// A step of a station: R and S may only read (nobody), W and V may write
// (4242); "end" ends the station's program without closing anything.
struct Step {
  char station;
  const char* command;
  const char* answer;
};
struct OrderCase {
  const char* name;
  std::vector<Step> steps;
  const char* stored;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class StartAndEndOrder : public TwoUsers, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(StartAndEndOrder, TheStationThatMayOnlyReadKeepsNoStationThatMayWriteFromWriting) {
  QStringList said, expected;
  for (const Step& s : GetParam().steps) {
    said << QStringLiteral("%1 %2: %3").arg(QChar(s.station), s.command, QString::fromStdString(run(s.station, s.command)));
    expected << QStringLiteral("%1 %2: %3").arg(QChar(s.station), s.command, s.answer);
  }
  EXPECT_EQ(said.join('\n').toStdString(), expected.join('\n').toStdString());
  EXPECT_EQ(stored().toStdString(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, StartAndEndOrder,
    ::testing::Values(
        OrderCase{"reader_first_then_the_writer_while_it_runs",
                  {{'R', "open", "reads"},
                   {'W', "open", "writes"},
                   {'W', "store Abba", "stored"},
                   {'R', "count", "1"},
                   {'W', "store Blondie", "stored"},
                   {'R', "close", "closed"},
                   {'W', "store Cher", "stored"}},
                  "Abba, Blondie, Cher / ok"},
        OrderCase{"reader_first_then_the_writer_for_the_journal_while_it_runs",
                  {{'R', "open", "reads"}, {'W', "open for writing", "writes"}, {'W', "store Abba", "stored"}},
                  "Abba / ok"},
        OrderCase{"reader_ends_then_the_writer",
                  {{'R', "open", "reads"},
                   {'R', "count", "0"},
                   {'R', "close", "closed"},
                   {'R', "end", "ended"},
                   {'W', "open", "writes"},
                   {'W', "store Abba", "stored"}},
                  "Abba / ok"},
        OrderCase{"reader_ends_suddenly_then_the_writer",
                  {{'R', "open", "reads"},
                   {'R', "count", "0"},
                   {'R', "end", "ended"},
                   {'W', "open", "writes"},
                   {'W', "store Abba", "stored"}},
                  "Abba / ok"},
        OrderCase{"writer_first_then_the_reader_then_another_writer",
                  {{'W', "open", "writes"},
                   {'W', "store Abba", "stored"},
                   {'R', "open", "reads"},
                   {'R', "count", "1"},
                   {'W', "store Blondie", "stored"},
                   {'R', "count", "2"},
                   {'W', "close", "closed"},
                   {'W', "end", "ended"},
                   {'V', "open", "writes"},
                   {'V', "store Cher", "stored"},
                   {'R', "count", "3"}},
                  "Abba, Blondie, Cher / ok"},
        OrderCase{"two_readers_the_first_ends_then_the_writer",
                  {{'R', "open", "reads"},
                   {'S', "open", "reads"},
                   {'R', "close", "closed"},
                   {'R', "end", "ended"},
                   {'W', "open", "writes"},
                   {'W', "store Abba", "stored"},
                   {'S', "count", "1"}},
                  "Abba / ok"}),
    ReadableName());

// A database that only its owner may write (mode 644): SQLite gives the
// side files a reader made the database file's mode bits as it opens them,
// which narrows their ACL; the reader gives the owner's rights back.
TEST_F(TwoUsers, OnlyTheOwnersDatabaseIsWrittenWhileAReaderRuns) {
  ASSERT_TRUE(giveTo(path_, kStationUser, 0644));
  EXPECT_EQ(run('R', "open"), "reads");
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Abba"), "stored");
  EXPECT_EQ(run('R', "count"), "1");
  EXPECT_EQ(aclOf(path_ + "-wal").toStdString(), "user::rw-,user:4242:rw-,group::r--,group:4242:r--,mask::rw-,other::r--");
  EXPECT_EQ(stored().toStdString(), "Abba / ok");
}

// The side files of an older version's reader, its own with the database
// file's mode and no ACL, the log holding a commit: a station that may
// write takes them over when no connection uses them, keeping the commit.
// A copy that an earlier take-over of the station left when it ended
// suddenly goes with the next one.
TEST_F(TwoUsers, SideFilesAnOlderReaderLeftAreTakenOverWithTheCommitsInTheLog) {
  aCommitInTheLog("Abba");
  leftByAnOlderReader();
  Station ended(kStationUser, [&](const QString&) {
    const QString name = stationfiles::nameBeside(inst_.dbFolder(), "quarnel.mdb-wal");
    QFile(name).open(QIODevice::WriteOnly);
    return name;
  });
  const QString leftover = ended.run("leave a copy");
  ended.end();
  ASSERT_TRUE(QFile::exists(leftover)) << leftover.toStdString();
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Blondie"), "stored");
  EXPECT_EQ(ownerOf(path_ + "-wal"), kStationUser);
  EXPECT_FALSE(QFile::exists(leftover));
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// While the older version's reader still runs, the station that may write
// reads only and says which file keeps it from writing and why; once the
// reader has ended it writes.
TEST_F(TwoUsers, WhileAnOlderReaderUsesItsSideFilesTheStationThatMayWriteIsToldWhich) {
  aCommitInTheLog("Abba");
  leftByAnOlderReader();
  ASSERT_EQ(run('R', "open as an older version"), "1");
  const QString why = "toegang geweigerd; eigenaar " + userNameOf(kNobody) +
                      ", rechten rw-rw-r--; in gebruik door een ander programma of werkstation";
  EXPECT_EQ(run('W', "open"), "reads");
  EXPECT_EQ(run('W', "refusal"), (path_ + "-wal | " + why).toStdString());
  EXPECT_EQ(run('W', "open for writing"),
            QStringLiteral("Het bestand %1-wal kan niet beschreven worden (%2): de database quarnel.mdb heeft er "
                           "schrijfrechten op nodig en kan niet geopend worden.")
                .arg(path_, why)
                .toStdString());
  EXPECT_EQ(run('W', "close"), "closed");
  run('R', "end");
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Blondie"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// A reader of this version that finds an older reader's side files gives
// them the database file's rights: the station that may write writes while
// it runs.
TEST_F(TwoUsers, AReaderGivesTheSideFilesItOwnsTheDatabasesRights) {
  aCommitInTheLog("Abba");
  leftByAnOlderReader();
  EXPECT_EQ(run('R', "open"), "reads");
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Blondie"), "stored");
  EXPECT_EQ(run('R', "count"), "2");
  EXPECT_EQ(ownerOf(path_ + "-wal"), kNobody);
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// Rights given back while the station runs: a connection opened again
// writes, beside the one that reads.
TEST_F(TwoUsers, WhenTheRightsComeBackAConnectionOpenedAgainWrites) {
  EXPECT_EQ(run('R', "open"), "reads");
  EXPECT_EQ(run('R', "writable now"), "no");
  ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0666), 0);
  EXPECT_EQ(run('R', "writable now"), "yes");
  EXPECT_EQ(run('R', "open again"), "writes");
  EXPECT_EQ(run('R', "store Abba"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba / ok");
}

// SQLite shares one index of the log among the connections of a process,
// opened as the first of them could: a reader's, opened for reading only
// while the side files were the owner's, keeps a connection the station
// opens beside it from writing after the rights came back. That one reads
// only and says so; once the station has let go of the other, it writes.
TEST_F(TwoUsers, AnIndexTheStationHoldsForReadingKeepsItsNewConnectionReadingOnly) {
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Abba"), "stored");
  EXPECT_EQ(run('R', "open"), "reads");
  ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0666), 0);
  EXPECT_EQ(run('W', "open again"), "writes");  // gives its side files the rights of now
  EXPECT_EQ(aclOf(path_ + "-shm").toStdString(), "user::rw-,group::rw-,other::rw-");
  EXPECT_EQ(run('R', "open again"), "reads");
  EXPECT_EQ(run('R', "refusal"), (path_ + "-shm | dit programma heeft het nog open om alleen te lezen").toStdString());
  EXPECT_EQ(run('R', "open"), "writes");
  EXPECT_EQ(run('R', "store Blondie"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// The side files a station that may write made under the rights of then
// are its own: a station whose rights came back is told which file keeps it
// out while it is used, and takes it over once only its own connection had
// it open (it lets that one go first).
TEST_F(TwoUsers, WhenTheRightsComeBackTheWritersSideFilesAreTakenOverOnceNoOtherUsesThem) {
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Abba"), "stored");
  EXPECT_EQ(run('R', "open"), "reads");
  ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0666), 0);
  EXPECT_EQ(run('R', "open again"), "reads");
  EXPECT_EQ(run('R', "refusal"),
            (path_ + "-wal | toegang geweigerd; eigenaar " + userNameOf(kStationUser) +
             ", rechten rw-rw-r--; in gebruik door een ander programma of werkstation")
                .toStdString());
  run('W', "end");
  EXPECT_EQ(run('R', "open"), "writes");
  EXPECT_EQ(run('R', "store Blondie"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// The reader that comes first finds the write-ahead log there, with the
// database file's rights for the owner, the group and everyone else, the
// moment SQLite opens it: no other station ever sees it otherwise.
TEST_F(TwoUsers, TheLogHasTheDatabasesRightsBeforeSqliteOpensIt) {
  ASSERT_EQ(run('R', "look at the log"), "looking");
  EXPECT_EQ(run('R', "open"), "reads");
  EXPECT_EQ(run('R', "seen"), "user::rw-,user:4242:rw-,group::r--,group:4242:rw-,mask::rw-,other::r--");
  EXPECT_EQ(aclOf(path_ + "-shm").toStdString(), "user::rw-,user:4242:rw-,group::r--,group:4242:rw-,mask::rw-,other::r--");
}

// A database a program keeps with a rollback journal on a local disk: a
// reader makes nothing beside it. A user the database's ACL lets write (not
// its owner, not in its group) switches it to WAL mode; the side files
// SQLite makes then get the database's rights, so its owner writes while
// that station runs.
TEST_F(TwoUsers, ARollbackJournalDatabaseGetsNoFilesFromAReaderAndTheSwitchToWalGivesThemItsRights) {
  {
    PlainSqlite plain(path_, PlainSqlite::Extension::None);
    ASSERT_EQ(plain.scalar("PRAGMA journal_mode=DELETE").toString(), "delete");
  }
  acl_t acl = acl_from_text("user::rw-,user:4243:rw-,group::rw-,mask::rw-,other::r--");
  ASSERT_EQ(acl_set_file(QFile::encodeName(path_).constData(), ACL_TYPE_ACCESS, acl), 0);
  acl_free(acl);
  EXPECT_EQ(run('R', "open"), "reads");
  EXPECT_EQ(run('R', "count"), "0");
  EXPECT_FALSE(QFile::exists(path_ + "-wal"));
  EXPECT_FALSE(QFile::exists(path_ + "-shm"));
  EXPECT_EQ(run('R', "close"), "closed");
  EXPECT_EQ(run('U', "open"), "writes");
  EXPECT_EQ(run('U', "journal mode"), "wal");
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Abba"), "stored");
  EXPECT_EQ(run('U', "store Blondie"), "stored");
  EXPECT_EQ(ownerOf(path_ + "-wal"), kThirdUser);
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// On a network folder the database has a rollback journal: the station that
// may only read makes no file beside it, and the one that may write writes
// while it runs, as before.
TEST_F(TwoUsers, OnANetworkFolderTheReaderMakesNoFileBesideTheDatabase) {
  filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
  const QString root = Database::open(path_).scalar("PRAGMA journal_mode").toString();
  const std::string reader = run('R', "open");
  const QStringList beside = QDir(inst_.dbFolder()).entryList({"quarnel.mdb?*"}, QDir::Files | QDir::Hidden);
  const std::string writer = run('W', "open");
  const std::string store = run('W', "store Abba");
  const std::string count = run('R', "count");
  const std::string mode = run('R', "journal mode");
  filesystem::setNetworkProbeForTests({});
  EXPECT_EQ(root, "delete");
  EXPECT_EQ(reader, "reads");
  EXPECT_EQ(beside.join(", ").toStdString(), "");
  EXPECT_EQ(writer, "writes");
  EXPECT_EQ(store, "stored");
  EXPECT_EQ(count, "1");
  EXPECT_EQ(mode, "delete");
  EXPECT_EQ(stored().toStdString(), "Abba / ok");
}

// On a file system without ACLs a reader's side files cannot carry the
// owner's rights: the station that may write reads only, told which file
// and why, while the reader runs, and takes them over once it has ended.
TEST_F(TwoUsers, WithoutAclsTheWriterTakesTheReadersSideFilesOverOnceItHasEnded) {
  filerights::setAclsForTests(false);
  const std::string reader = run('R', "open");
  const std::string writer = run('W', "open");
  const std::string refusal = run('W', "refusal");
  filerights::setAclsForTests(true);
  EXPECT_EQ(reader, "reads");
  EXPECT_EQ(writer, "reads");
  EXPECT_EQ(refusal, (path_ + "-wal | toegang geweigerd; eigenaar " + userNameOf(kNobody) +
                      ", rechten rw-r--r--; in gebruik door een ander programma of werkstation")
                         .toStdString());
  EXPECT_EQ(run('R', "close"), "closed");
  run('R', "end");
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Abba"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba / ok");
}

// Who keeps the take-over out is told apart: another program, or the
// station's own connection (a window still open). Its own the station lets
// go of, and takes the side files over; another program's it waits for.
TEST_F(TwoUsers, TheStationsOwnConnectionsAreToldApartFromAnotherProgramAndLetGoOf) {
  aCommitInTheLog("Abba");
  leftByAnOlderReader();
  ASSERT_EQ(run('R', "open as an older version"), "1");
  const QString side = path_ + "-wal | toegang geweigerd; eigenaar " + userNameOf(kNobody) + ", rechten rw-rw-r--; ";
  EXPECT_EQ(run('W', "open"), "reads");
  EXPECT_EQ(run('W', "open letting go"), "reads");
  EXPECT_EQ(run('W', "refusal"), (side + "in gebruik door een ander programma of werkstation").toStdString());
  run('R', "end");
  EXPECT_EQ(run('W', "open again"), "reads");
  EXPECT_EQ(run('W', "refusal"),
            (side + "in gebruik door dit programma zelf (een ander venster heeft de database nog open)").toStdString());
  EXPECT_EQ(run('W', "open letting go"), "writes");
  EXPECT_EQ(run('W', "store Blondie"), "stored");
  EXPECT_EQ(ownerOf(path_ + "-wal"), kStationUser);
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// In a folder with the sticky bit only a file's owner, the folder's owner and
// root may replace it: the station says so instead of trying, naming every
// side file another user left, whose they are and what the administrator
// can do, in one command. Done either way, the station writes, the commit
// in the log kept.
struct StickyCase {
  const char* name;
  bool takeTheBitAway;  // chmod -t of the folder; else chown of the side files to the station's user
};
void PrintTo(const StickyCase& c, std::ostream* os) { *os << c.name; }

class InAFolderWithTheStickyBit : public TwoUsers, public ::testing::WithParamInterface<StickyCase> {};

TEST_P(InAFolderWithTheStickyBit, AnotherUsersSideFilesAreNamedWithWhatToDo) {
  const QByteArray folder = QFile::encodeName(inst_.dbFolder());
  ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
  aCommitInTheLog("Abba");
  leftByAnOlderReader();
  EXPECT_EQ(run('W', "open"), "reads");
  EXPECT_EQ(run('W', "refusal"),
            QStringLiteral("%1-wal | toegang geweigerd; eigenaar %3, rechten rw-rw-r--; de map %2 heeft het sticky "
                           "bit, waardoor alleen de eigenaar van een bestand of root het daar kan vervangen: neem het "
                           "sticky bit weg (chmod -t %2) of laat de beheerder de bestanden aan %4 geven (chown %4 "
                           "%1-wal %1-shm) terwijl geen programma de database open heeft")
                .arg(path_, inst_.dbFolder(), userNameOf(kNobody), userNameOf(kStationUser))
                .toStdString());
  EXPECT_EQ(run('W', "close"), "closed");
  if (GetParam().takeTheBitAway) {
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
  } else {
    for (const char* side : {"-wal", "-shm"})
      ASSERT_EQ(::chown(QFile::encodeName(path_ + side).constData(), kStationUser, gid_t(-1)), 0) << side;
  }
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Blondie"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

INSTANTIATE_TEST_SUITE_P(WhatToDo, InAFolderWithTheStickyBit,
                         ::testing::Values(StickyCase{"the sticky bit taken away", true},
                                           StickyCase{"the side files given to the station", false}),
                         ReadableName());

// The station's other windows let go of the file for the take-over, also
// one that has it attached beside another file (the sync journal). One in
// which a run goes keeps it: the refusal names that window, and once it has
// closed the station writes.
TEST_F(TwoUsers, TheStationsOtherWindowsLetGoUnlessARunGoesInOneWhichTheRefusalNames) {
  aCommitInTheLog("Abba");
  leftByAnOlderReader();
  ASSERT_TRUE(giveTo(inst_.dbFolder() + "/tagbase.mdb", kStationUser, 0664));
  ASSERT_EQ(run('R', "open as an older version"), "1");
  EXPECT_EQ(run('W', "open"), "reads");
  EXPECT_EQ(run('W', "open a journal with the database attached"), "opened");
  EXPECT_EQ(run('W', "open a window with a run going"), "opened");
  run('R', "end");
  EXPECT_EQ(run('W', "open letting go"), "reads");
  EXPECT_EQ(run('W', "refusal"),
            QStringLiteral("%1-wal | toegang geweigerd; eigenaar %2, rechten rw-rw-r--; in gebruik door dit programma "
                           "zelf (het venster \"Catalogus\" heeft de database nog open: sluit het en probeer opnieuw)")
                .arg(path_, userNameOf(kNobody))
                .toStdString());
  EXPECT_EQ(run('W', "close the windows"), "closed");
  EXPECT_EQ(run('W', "open a journal with the database attached"), "opened");
  EXPECT_EQ(run('W', "open letting go"), "writes");
  EXPECT_EQ(run('W', "store Blondie"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

// A run that goes through a connection another window keeps too (the batch
// through the list's): that connection is not let go, nor replaced under
// the run, whether it is between its steps or has a statement prepared, and
// the refusal names the run's window.
class RunOnASharedConnection : public TwoUsers, public ::testing::WithParamInterface<const char*> {};

TEST_P(RunOnASharedConnection, IsNotLetGoWhereAnotherWindowKeepsItToo) {
  aCommitInTheLog("Abba");
  leftByAnOlderReader();
  ASSERT_EQ(run('R', "open as an older version"), "1");
  EXPECT_EQ(run('W', "open"), "reads");
  EXPECT_EQ(run('W', QStringLiteral("open a window with a run going on the station's connection, %1").arg(GetParam())),
            "opened");
  run('R', "end");
  EXPECT_EQ(run('W', "open letting go"), "reads");
  EXPECT_EQ(run('W', "go on with the run"), "1");
  EXPECT_EQ(run('W', "refusal"),
            QStringLiteral("%1-wal | toegang geweigerd; eigenaar %2, rechten rw-rw-r--; in gebruik door dit programma "
                           "zelf (het venster \"Globale bewerking\" heeft de database nog open: sluit het en probeer "
                           "opnieuw)")
                .arg(path_, userNameOf(kNobody))
                .toStdString());
  EXPECT_EQ(run('W', "close the windows"), "closed");
  EXPECT_EQ(run('W', "open letting go"), "writes");
  EXPECT_EQ(run('W', "store Blondie"), "stored");
  EXPECT_EQ(stored().toStdString(), "Abba, Blondie / ok");
}

INSTANTIATE_TEST_SUITE_P(Runs, RunOnASharedConnection, ::testing::Values("between its steps", "a statement prepared"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return QString(info.param).replace(' ', '_').toStdString();
                         });

// A database reached through a symbolic link: SQLite keeps its side files
// beside the file itself, so that is where they are made with the
// database's rights, and none beside the link.
TEST_F(TwoUsers, ADatabaseReachedThroughALinkHasItsSideFilesBesideTheFileItself) {
  const QString elsewhere = inst_.path("elders");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  openToOthers(elsewhere);
  ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
  const QString real = elsewhere + "/quarnel-echt.mdb";
  ASSERT_EQ(::rename(QFile::encodeName(path_).constData(), QFile::encodeName(real).constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(path_).constData()), 0);
  EXPECT_EQ(run('R', "open"), "reads");
  EXPECT_EQ(run('W', "open"), "writes");
  EXPECT_EQ(run('W', "store Abba"), "stored");
  EXPECT_EQ(run('R', "count"), "1");
  EXPECT_EQ(aclOf(real + "-wal").toStdString(), "user::rw-,user:4242:rw-,group::r--,group:4242:rw-,mask::rw-,other::r--");
  EXPECT_EQ(QDir(inst_.dbFolder()).entryList({"quarnel.mdb?*"}, QDir::Files | QDir::Hidden | QDir::System).join(", ").toStdString(),
            "");
  EXPECT_EQ(stored().toStdString(), "Abba / ok");
}

}  // namespace

// A side file that is a symbolic link, which SQLite does not open (the log's
// bytes would go to another file): the opening is refused, naming it, and
// nothing is written through it. So is a rollback journal that is one, also
// on a network folder, where SQLite keeps that journal instead of the log.
struct LinkCase {
  const char* name;
  const char* side;
  bool network = false;  // a network folder, where SQLite keeps a rollback journal instead
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SideFileLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SideFileLink, TheOpeningIsRefusedNamingIt) {
  std::optional<NetworkFolderMode> network;
  if (GetParam().network) network.emplace();
  TempInstall inst;
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  const QString side = path + GetParam().side;
  // It names a file elsewhere that holds bytes (a journal SQLite would roll
  // the database back from, or a log it would write on).
  const QString target = inst.path("elders.bin");
  const QByteArray elsewhere(4096, 'x');
  ASSERT_TRUE(putBytes(target, elsewhere));
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(side).constData()), 0);
  QString said = "opened";
  try {
    Database::open(path);
  } catch (const DbError& e) {
    said = e.message();
  }
  EXPECT_EQ(said.toStdString(),
            QStringLiteral("Het bestand %1 kan niet gebruikt worden (het is een symbolische koppeling en geen gewoon "
                           "bestand; verwijder het terwijl geen programma de database open heeft): de database "
                           "quarnel.mdb kan niet geopend worden.")
                .arg(side)
                .toStdString());
  EXPECT_EQ(bytesIn(target), elsewhere) << "written through the link";
}

INSTANTIATE_TEST_SUITE_P(Sides, SideFileLink,
                         ::testing::Values(LinkCase{"the_log", "-wal"}, LinkCase{"the_index", "-shm"},
                                           LinkCase{"the_journal", "-journal"},
                                           LinkCase{"the_journal_on_a_network_folder", "-journal", true}),
                         ReadableName());

// SQLite keeps its journal files beside the file itself: a database reached
// through a link needs the write right on that folder, and the refusal
// names it.
TEST(DatabaseThroughALink, NeedsTheWriteRightWhereTheFileItselfLies) {
  TempInstall inst;
  const QString elsewhere = inst.path("elders");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString link = inst.dbFolder() + "/quarnel.mdb";
  ASSERT_EQ(::rename(QFile::encodeName(link).constData(), QFile::encodeName(elsewhere + "/quarnel.mdb").constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + "/quarnel.mdb").constData(), QFile::encodeName(link).constData()), 0);
  handToUnprivilegedUser(inst.programFolder());
  ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0555), 0);
  const QString said = asUnprivilegedUser([&] {
    try {
      Database::open(link);
      return QStringLiteral("opened");
    } catch (const DbError& e) {
      return e.message();
    }
  });
  if (said == kNoUnprivilegedUser) GTEST_SKIP() << said.toStdString();
  EXPECT_EQ(said.toStdString(), QStringLiteral("In de map %1 kan niet geschreven worden: de database quarnel.mdb heeft "
                                               "daar schrijfrechten nodig en kan niet geopend worden.")
                                    .arg(elsewhere)
                                    .toStdString());
}
