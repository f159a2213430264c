/*
 * Tests the program's database layer on real SQLite files made in a temporary install. Text
 * compares and orders without regard to case, unique names refuse another case of a name, updates
 * write only the columns they change, and files that are not the program's databases are refused
 * and left as they were. Later groups cover the write lock and transactions beside other
 * connections, the journal mode chosen for local folders and network shares, read-only attaching,
 * stopping a statement, and binding and reading values the way Qt's SQLite driver does.
 * OnANetworkShare replaces the process-wide network probe and restores it in TearDown, and
 * AttachTest moves the current folder and moves it back.
 */
#include "CoreTestSupport.h"

#include "PlainSqlite.h"

#include "data/Schema.h"
#include "core/Database.h"
#include "core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own install with the track and reference databases already open. Members are
// initialised in declaration order, so inst must stay above tracks and ref, which open files
// inside it.
class DatabaseTest : public ::testing::Test {
 protected:
  TempInstall inst;
  Database tracks = inst.open("quarnel.mdb");
  Database ref = inst.open("data.mdb");
};

// Case-insensitive matching must hold for accented capitals too. "édith piaf" finds the row stored
// as "ÉDITH PIAF", while "edith piaf" finds nothing. The decomposed form, E followed by a
// combining accent, still counts 1, so both spellings of É compare alike.
TEST_F(DatabaseTest, TextComparesWithoutRegardToCaseForEveryLetter) {
  tracks.insert("Audio", {{"Artiest", "ÉDITH PIAF"}, {"Titel", "Non"}});
  // Column names given in lower case are accepted on insert. This second row matches none of the
  // Artiest cases, so each expected count is 0 or 1.
  tracks.insert("Audio", {{"artiest", "zz top"}, {"titel", "La Grange"}});
  struct Case {
    const char* where;
    QVariant value;
    int expected;
  } cases[] = {
      {"Artiest = ?", "édith piaf", 1},
      {"Artiest = ?", "Édith Piaf", 1},
      {"Artiest = ?", "edith piaf", 0},  // an accent is not a case
      {"Artiest = ?", "E\u0301DITH PIAF", 1},  // decomposed
  };
  for (const Case& c : cases) {
    Query q;
    q.where = c.where;
    q.binds = {c.value};
    EXPECT_EQ(tracks.count(q), c.expected) << c.where << " " << c.value.toString().toStdString();
  }
  // LIKE through andLike also ignores case. "la gr_nge" matches "La Grange" because _ stands for
  // one letter, and "%GRANGE" matches its end. "grange" has no wildcard and must match the whole
  // value, so it counts 0.
  struct LikeCase {
    const char* column;
    const char* pattern;
    int expected;
  } likes[] = {
      {"Artiest", "éd%", 1}, {"Artiest", "ÉD%", 1}, {"Titel", "la gr_nge", 1}, {"Titel", "%GRANGE", 1},
      {"Titel", "grange", 0},
  };
  for (const LikeCase& c : likes) {
    Query q;
    q.andLike(c.column, QString::fromUtf8(c.pattern));
    EXPECT_EQ(tracks.count(q), c.expected) << c.column << " " << c.pattern;
  }
}

// A plain byte order would put "beatles" after "Cher", since capitals sort before small letters.
// Ordering without regard to case gives ABBA, beatles, Cher, and the row with no Artiest comes
// first as null.
TEST_F(DatabaseTest, OrderIgnoresCaseAndPutsNullFirst) {
  tracks.insert("Audio", {{"Artiest", "beatles"}});
  tracks.insert("Audio", {{"Artiest", "ABBA"}});
  tracks.insert("Audio", {{"Titel", "no performer"}});
  tracks.insert("Audio", {{"Artiest", "Cher"}});
  Query q;
  q.orderBy = "Artiest";
  QStringList got;
  // The second argument of text is what a null value reads as. Here the column is asked for in
  // lower case.
  for (const Row& r : tracks.select(q)) got << r.text("artiest", "<null>");
  EXPECT_EQ(got, (QStringList{"<null>", "ABBA", "beatles", "Cher"}));
}

// "CHANSON" is refused as a duplicate of "Chanson", and it must fail with the Duplicate kind. The
// count staying 1 shows the refused insert left no row behind.
TEST_F(DatabaseTest, UniqueNamesRefuseAnotherCaseAsDuplicate) {
  ref.insert("Genres", {{"Genre", "Chanson"}});
  try {
    ref.insert("Genres", {{"genre", "CHANSON"}});
    FAIL() << "duplicate accepted";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbErrorKind::Duplicate);
  }
  ref.insert("Uitvoerder", {{"Uitvoerder", "ÉDITH"}});
  EXPECT_THROW(ref.insert("Uitvoerder", {{"Uitvoerder", "édith"}}), DbError);
  EXPECT_EQ(ref.count({"Genres"}), 1);
}

// Table and column names may be written in any case, on insert ("audio", "startpos"), in a query
// ("AUDIO") and on reading ("Titel", "StartPos").
TEST_F(DatabaseTest, ColumnNamesMatchInAnyCase) {
  qint64 id = tracks.insert("audio", {{"titel", "A"}, {"startpos", 1500}});
  auto row = tracks.first(Query{"AUDIO", "id = ?", {id}, {}});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->text("Titel"), "A");
  EXPECT_EQ(row->integer("StartPos"), 1500);
}

// The other connection raises the play count from 3 to 4 between this connection's insert and its
// update. Had the update written the whole row, the count would go back to 3. Writing only Titel
// keeps 4.
TEST_F(DatabaseTest, UpdateWritesOnlyTheChangedColumns) {
  qint64 id = tracks.insert("Audio", {{"Titel", "A"}, {"Aantal_keer_gedraaid", 3}});
  // The playout program counts a play meanwhile.
  Database playout = inst.open("quarnel.mdb");
  playout.exec("UPDATE Audio SET Aantal_keer_gedraaid = 4 WHERE id = ?", {id});
  tracks.update("Audio", "id", id, {{"Titel", "B"}});
  auto row = tracks.first(Query{"Audio", "id = ?", {id}, {}});
  EXPECT_EQ(row->text("Titel"), "B");
  EXPECT_EQ(row->integer("Aantal_keer_gedraaid"), 4);
}

// integer returns its second argument for a null. Expecting 0 rather than -1 therefore proves a
// default of 0 was stored, while Jaarcat and Comment stay null.
TEST_F(DatabaseTest, NewTrackRowDefaults) {
  qint64 id = tracks.insert("Audio", {{"Titel", "A"}});
  auto row = tracks.first(Query{"Audio", "id = ?", {id}, {}});
  EXPECT_EQ(row->integer("tracknr", -1), 0);
  EXPECT_EQ(row->integer("M1", -1), 0);
  EXPECT_TRUE(row->isNull("Jaarcat"));
  EXPECT_TRUE(row->isNull("Comment"));
}

// Every case must throw with the expected kind and a non-empty message. The third file is asked
// for an Audio table it does not hold. Afterwards the junk file's bytes must be unchanged and the
// missing file must not have been created by the attempt.
TEST(DatabaseOpen, FilesThatAreNotOurDatabasesGiveAClearErrorAndStayUntouched) {
  TempInstall inst;
  const QString junk = inst.path("junk.mdb");
  {
    QFile f(junk);
    f.open(QIODevice::WriteOnly);
    f.write("Standard Jet DB\0 this is not sqlite at all", 40);
  }
  // A copy of the junk bytes taken before any open, compared at the end.
  const QByteArray before = [&] { QFile f(junk); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  struct Case {
    QString path;
    QStringList tables;
    DbErrorKind kind;
  } cases[] = {
      {junk, {}, DbErrorKind::NotADatabase},
      {inst.path("missing.mdb"), {}, DbErrorKind::Missing},
      {inst.dbFolder() + "/tagbase.mdb", {"Audio"}, DbErrorKind::MissingTable},
  };
  for (const Case& c : cases) {
    try {
      Database::open(c.path, c.tables);
      ADD_FAILURE() << "opened " << c.path.toStdString();
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.path.toStdString();
      EXPECT_FALSE(e.message().isEmpty());
    }
  }
  QFile f(junk);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), before);
  EXPECT_FALSE(QFileInfo::exists(inst.path("missing.mdb")));
}

// The file's size staying 0 shows the failed open wrote nothing into it, not even a header.
TEST(DatabaseOpen, EmptyFileIsNotADatabase) {
  TempInstall inst;
  QFile f(inst.path("empty.mdb"));
  f.open(QIODevice::WriteOnly);
  f.close();
  EXPECT_THROW(Database::open(inst.path("empty.mdb")), DbError);
  EXPECT_EQ(QFileInfo(inst.path("empty.mdb")).size(), 0);
}

// createDatabase throws rather than replace the existing file. createMissingDatabases finds
// nothing missing and so reports nothing. The kept row still counting 1 proves the file was not
// remade.
TEST(DatabaseCreate, NeverOverwritesAnExistingFile) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  db.insert("Audio", {{"Titel", "keep me"}});
  db.close();
  EXPECT_THROW(schema::createDatabase(inst.dbFolder() + "/quarnel.mdb", schema::DbFile::Tracks), DbError);
  EXPECT_TRUE(schema::createMissingDatabases(inst.dbFolder()).isEmpty());
  EXPECT_EQ(inst.open("quarnel.mdb").count({"Audio"}), 1);
}

// The second insert differs only in case and is refused as a duplicate. The whole transaction
// rolls back, so the first row goes too: the count is 0, not 1.
TEST(DatabaseTransaction, RollsBackWhenTheWorkThrows) {
  TempInstall inst;
  Database db = inst.open("data.mdb");
  EXPECT_THROW(db.transaction([&] {
    db.insert("Talen", {{"Taal", "Nederlands"}});
    db.insert("Talen", {{"Taal", "NEDERLANDS"}});
  }),
               DbError);
  EXPECT_EQ(db.count({"Talen"}), 0);
}

// The write lock for work that writes nothing itself: another client's
// write waits while it is held, on a connection that can take it and in a
// transaction that holds it; a connection that can only read, or a
// transaction that only reads, is refused before the work runs.
TEST(DatabaseWriteLock, KeepsOtherWritersOutOrRefusesWhereItCannotBeTaken) {
  TempInstall inst;
  const QString path = inst.dbFolder() + "/data.mdb";
  const Database db = inst.open("data.mdb");
  PlainSqlite other(path, PlainSqlite::Extension::Loaded);
  // With no busy timeout, the other connection's attempt to write fails at once instead of waiting
  // for the lock.
  ASSERT_TRUE(other.exec("PRAGMA busy_timeout = 0"));
  // BEGIN IMMEDIATE succeeds only when no other connection holds the write lock. ROLLBACK gives
  // the lock straight back.
  const auto otherWrites = [&] { return other.exec("BEGIN IMMEDIATE") && other.exec("ROLLBACK"); };

  bool ran = false;
  // While the work runs, the lock is held and the other writer is kept out. Once underWriteLock
  // returns, the other connection can write again.
  db.underWriteLock([&] {
    ran = true;
    EXPECT_FALSE(otherWrites()) << "another writer got in";
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(otherWrites());
  // Inside a transaction that has already written, underWriteLock also keeps the other writer out.
  db.transaction([&] {
    db.insert("Talen", {{"Taal", "Nederlands"}});
    db.underWriteLock([&] { EXPECT_FALSE(otherWrites()) << "another writer got in"; });
  });

  // Runs underWriteLock wrapped by `around`. The lock must be refused with a DbError of the given
  // kind whose message names the file, and the work must never run.
  const auto refused = [&](const Database& on, DbErrorKind kind, const std::function<void(const std::function<void()>&)>& around) {
    bool workRan = false;
    try {
      around([&] { on.underWriteLock([&] { workRan = true; }); });
      ADD_FAILURE() << "the lock was not refused";
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), kind) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_FALSE(workRan);
  };
  const auto alone = [](const std::function<void()>& w) { w(); };
  refused(Database::openForReading(path), DbErrorKind::ReadOnly, alone);
  // writeRefusal gives the reason a connection cannot write. It is the reading-only text for a
  // connection opened for reading, and empty for a writable one.
  EXPECT_EQ(Database::openForReading(path).writeRefusal(), "het werd geopend om alleen te lezen");
  EXPECT_TRUE(db.writeRefusal().isEmpty());
  // A transaction that has only read holds no lock.
  refused(db, DbErrorKind::Other, [&](const std::function<void()>& w) {
    db.exec("BEGIN");
    db.scalar("SELECT COUNT(*) FROM Talen");
    try {
      w();
    } catch (...) {
      db.exec("ROLLBACK");
      throw;
    }
    db.exec("ROLLBACK");
  });
}

// The folder is made read-only while its files stay writable by their owner, and another user
// opens the track database. The answer packs the error kind's number and its message, split by
// '|'. The message must name the folder and must not call the file invalid.
TEST(DatabaseFolders, AFolderTheProgramCannotWriteIsNamedNotCalledInvalid) {
  TempInstall inst;
  const QString folder = inst.dbFolder();
  openToOthers(folder);
  const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
  QFile::setPermissions(folder, readOnly);
  for (const char* file : {"quarnel.mdb", "data.mdb"})
    QFile::setPermissions(folder + "/" + file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // When no unprivileged user can be used, the answer is kNoUnprivilegedUser and the test is
  // skipped.
  const QString answer = asUnprivilegedUser([&] {
    try {
      Database::open(folder + "/quarnel.mdb");
      return QStringLiteral("opened");
    } catch (const DbError& e) {
      return QString::number(static_cast<int>(e.kind())) + QLatin1Char('|') + e.message();
    }
  });
  // The folder's write permission is given back before the possible skip, so the temporary install
  // can be removed either way.
  QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();
  EXPECT_TRUE(answer.startsWith(QString::number(static_cast<int>(DbErrorKind::ReadOnly)) + "|"))
      << answer.toStdString();
  EXPECT_TRUE(answer.contains(folder)) << answer.toStdString();
  EXPECT_FALSE(answer.contains("geen geldige database")) << answer.toStdString();
}

// A test name, a statfs type value, and the network file system name expected for it, which is
// empty for a local type.
struct FsTypeCase {
  const char* name;
  unsigned long statfsType;
  const char* network;
};
void PrintTo(const FsTypeCase& c, std::ostream* os) { *os << c.name; }

class NetworkFileSystemType : public ::testing::TestWithParam<FsTypeCase> {};

TEST_P(NetworkFileSystemType, IsToldApartByTheStatfsType) {
  EXPECT_EQ(filesystem::networkTypeName(GetParam().statfsType), GetParam().network);
}

INSTANTIATE_TEST_SUITE_P(Types, NetworkFileSystemType,
                         ::testing::Values(FsTypeCase{"nfs", 0x6969, "nfs"}, FsTypeCase{"smb", 0x517B, "smb"},
                                           FsTypeCase{"cifs", 0xFF534D42UL, "cifs"},
                                           FsTypeCase{"smb2", 0xFE534D42UL, "smb2"},
                                           FsTypeCase{"ceph", 0x00C36400, "ceph"},
                                           FsTypeCase{"ext4_is_local", 0xEF53, ""},
                                           FsTypeCase{"tmpfs_is_local", 0x01021994, ""},
                                           FsTypeCase{"btrfs_is_local", 0x9123683E, ""},
                                           FsTypeCase{"overlay_is_local", 0x794C7630, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A temporary folder on the machine's own disk has no network name, so WAL is the journal mode
// chosen for a database there.
TEST(DatabaseFolders, TheTestFolderIsLocal) {
  QTemporaryDir dir;
  EXPECT_EQ(filesystem::networkFileSystemOf(dir.path()), "");
  EXPECT_EQ(Database::journalModeFor(dir.filePath("quarnel.mdb")), "WAL");
}

// A network share where the machine has none: the probe answers "nfs".
class OnANetworkShare : public ::testing::Test {
 protected:
  // Only paths under the share are reported as NFS. TearDown puts back an empty probe, because the
  // setter is process-wide and would otherwise affect later tests.
  void SetUp() override {
    filesystem::setNetworkProbeForTests([this](const QString& path) {
      return path.startsWith(share.path()) ? QStringLiteral("nfs") : QString();
    });
  }
  void TearDown() override { filesystem::setNetworkProbeForTests({}); }
  QTemporaryDir share;
};

// Databases created on the share must carry a rollback journal ("delete"), read straight from the
// file by a separate connection.
TEST_F(OnANetworkShare, NewDatabasesUseARollbackJournal) {
  schema::createMissingDatabases(share.path());
  PlainSqlite plain(share.filePath("quarnel.mdb"), PlainSqlite::Extension::Loaded);
  EXPECT_EQ(plain.scalar("PRAGMA journal_mode").toString(), "delete");
}

// Copies of databases made in WAL mode on a local disk are placed on the share. Opening one
// switches it to "delete", and writing to it leaves no -wal file.
TEST_F(OnANetworkShare, AnExistingDatabaseInWalModeIsOpenedWithARollbackJournal) {
  TempInstall local;  // made on a local disk: WAL
  for (const char* file : {"quarnel.mdb", "data.mdb"})
    ASSERT_TRUE(QFile::copy(local.dbFolder() + "/" + file, share.filePath(file)));
  {
    // A plain connection confirms the copy still carries WAL before Database opens it.
    PlainSqlite plain(share.filePath("quarnel.mdb"), PlainSqlite::Extension::None);
    ASSERT_EQ(plain.scalar("PRAGMA journal_mode").toString(), "wal");
  }
  Database db = Database::open(share.filePath("quarnel.mdb"));
  EXPECT_EQ(db.scalar("PRAGMA journal_mode").toString(), "delete");
  db.insert("Audio", {{"Artiest", "Abba"}});
  EXPECT_FALSE(QFile::exists(share.filePath("quarnel.mdb-wal")));
  EXPECT_EQ(db.count(Query{"Audio", "Artiest = ?", {"ABBA"}, {}}), 1);
}

// With a rollback journal a commit waits for every other connection's read,
// even one with nothing to write: a transaction that wrote nothing, and the
// write lock taken only to keep others' writes out, end without one, beside
// a reader that holds its read all along. What did write is committed all
// the same (once the reader lets go): rows, and a table or index made alone.
TEST_F(OnANetworkShare, WhatWritesNothingEndsWithoutWaitingForAReader) {
  // The reader opens a read transaction and keeps it open through the loop, so any commit that
  // needs the write to reach the file would have to wait for it.
  schema::createMissingDatabases(share.path());
  const QString path = share.filePath("data.mdb");
  const Database db = Database::open(path);
  ASSERT_EQ(db.scalar("PRAGMA journal_mode").toString(), "delete");
  PlainSqlite reader(path, PlainSqlite::Extension::Loaded);
  ASSERT_TRUE(reader.exec("BEGIN"));
  ASSERT_EQ(reader.scalar("SELECT COUNT(*) FROM Talen").toInt(), 0);
  PlainSqlite other(path, PlainSqlite::Extension::Loaded);
  ASSERT_TRUE(other.exec("PRAGMA busy_timeout = 0"));

  // Three ways of running work. In each, the work reads and runs an UPDATE that matches no row, so
  // nothing is written. The other writer must still be refused during the work, and each way must
  // return without throwing and leave no transaction open.
  const std::pair<const char*, std::function<void(const std::function<void()>&)>> ends[] = {
      {"the write lock", [&](const std::function<void()>& w) { db.underWriteLock(w); }},
      {"a transaction", [&](const std::function<void()>& w) { db.transaction(w); }},
      {"a transaction keeping what it did", [&](const std::function<void()>& w) { db.transactionKeepingDone(w); }},
  };
  for (const auto& [what, around] : ends) {
    bool ran = false;
    EXPECT_NO_THROW(around([&] {
      ran = true;
      db.scalar("SELECT COUNT(*) FROM Talen");
      db.exec("UPDATE Talen SET Taal = 'x' WHERE id = -1");  // no row
      EXPECT_FALSE(other.exec("BEGIN IMMEDIATE")) << what << ": another writer got in";
    })) << what;
    EXPECT_TRUE(ran) << what;
    EXPECT_FALSE(db.inTransaction()) << what;
  }
  // Once the loop has ended, no lock is left over, so the other connection can take the write
  // lock.
  EXPECT_TRUE(other.exec("BEGIN IMMEDIATE")) << other.error().toStdString();
  EXPECT_TRUE(other.exec("ROLLBACK"));
  // The reader lets go first. Only then do the writes below commit, and the reader sees one row
  // and the new index.
  ASSERT_TRUE(reader.exec("ROLLBACK"));

  db.underWriteLock([&] { db.insert("Talen", {{"Taal", "Nederlands"}}); });
  db.transaction([&] { db.exec("CREATE INDEX ix_Talen_id ON Talen(id)"); });
  EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM Talen").toInt(), 1);
  EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_Talen_id'").toInt(), 1);
}

// While a connection holds the copied file open in WAL mode, both ways of opening must refuse it
// with Busy, naming the file and the mode. The station's own inserted row must still be there
// afterwards.
TEST_F(OnANetworkShare, ADatabaseThatStaysInWalModeThereIsRefusedNotUsed) {
  TempInstall local;  // made on a local disk: WAL
  ASSERT_TRUE(QFile::copy(local.dbFolder() + "/quarnel.mdb", share.filePath("quarnel.mdb")));
  const QString path = share.filePath("quarnel.mdb");
  {
    // A station on the folder's own machine has the file open in WAL mode.
    PlainSqlite station(path, PlainSqlite::Extension::Loaded);
    ASSERT_EQ(station.scalar("PRAGMA journal_mode").toString(), "wal");
    ASSERT_TRUE(station.exec("INSERT INTO Audio (Artiest) VALUES ('Abba')")) << station.error().toStdString();
    // Database::open and Database::openForReading are called through pointers, so both are tried
    // with the same arguments.
    for (auto open : {&Database::open, &Database::openForReading}) {
      try {
        (*open)(path, {});
        ADD_FAILURE() << "opened while in WAL mode on a network share";
      } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Busy) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("WAL-modus")) << e.message().toStdString();
      }
    }
    EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
  }
  // Once that station has let go, the switch is made and the file is used.
  Database db = Database::open(path);
  EXPECT_EQ(db.scalar("PRAGMA journal_mode").toString(), "delete");
  EXPECT_EQ(db.count(Query{"Audio", "Artiest = ?", {"ABBA"}, {}}), 1);
}

}  // namespace

namespace {

// A track database in a folder whose name holds what a URI would read otherwise.
class AttachTest : public ::testing::Test {
 protected:
  // The current folder is an empty one of the test's own, wherever the
  // tests were started: a URI taken for a plain name would make its file there.
  void SetUp() override {
    // SetUp changes the current folder and TearDown changes it back. A failed assertion here ends
    // SetUp before the track database is created.
    ASSERT_TRUE(current.isValid());
    startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    ASSERT_TRUE(QDir().mkpath(folder));
    schema::createDatabase(path, schema::DbFile::Tracks);
    writer = Database::open(path);
    // Two rows that differ only in case, used to show the attached file is read with the program's
    // own comparison.
    writer.insert("Audio", {{"Artiest", QString::fromUtf8("ÉDITH PIAF")}});
    writer.insert("Audio", {{"Artiest", QString::fromUtf8("édith piaf")}});
  }
  void TearDown() override { QDir::setCurrent(startedIn); }
  QStringList inCurrentFolder() const {
    return QDir(current.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  QTemporaryDir current;
  QString startedIn;
  TempInstall inst;
  // folder depends on inst and path depends on folder, so their declaration order matters. The
  // name mixes '?', '#', "%20", spaces and non-ASCII letters.
  QString folder = inst.path(QString::fromUtf8("map ?#%20 één"));
  QString path = folder + "/quarnel.mdb";
  Database writer;
  Database reader = inst.open("data.mdb");
};

TEST_F(AttachTest, ReadsTheFileInTheProgramsOrderAndNeverWritesIt) {
  reader.attachReadOnly(path, "src");
  // Both rows equal "Édith Piaf" without regard to case, so the count is 2. Grouping puts them in
  // one group, so the second count is 1.
  EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM src.Audio WHERE Artiest = ?", {"Édith Piaf"}).toInt(), 2);
  EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM (SELECT 1 FROM src.Audio GROUP BY Artiest)").toInt(), 1);
  // What the other connection writes meanwhile is read too (the write-ahead log is shared).
  writer.insert("Audio", {{"Artiest", "Cher"}});
  EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM src.Audio").toInt(), 3);
  try {
    // A write through the attached schema is refused as ReadOnly, and the writer still counts 3
    // rows.
    reader.exec("INSERT INTO src.Audio (Artiest) VALUES ('x')");
    FAIL() << "written";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbErrorKind::ReadOnly) << e.message().toStdString();
  }
  EXPECT_EQ(writer.scalar("SELECT COUNT(*) FROM Audio").toInt(), 3);
  EXPECT_EQ(inCurrentFolder().join(", ").toStdString(), "") << "no file under the URI's text";
}

TEST_F(AttachTest, AMissingOrDamagedFileIsRefused) {
  // A missing file is refused and never created, and 4096 bytes of filler are refused as damaged.
  // Attaching the real file under "src" afterwards shows the failed attempts left the name unused.
  EXPECT_THROW(reader.attachReadOnly(folder + "/elders.mdb", "src"), DbError);
  EXPECT_FALSE(QFileInfo::exists(folder + "/elders.mdb")) << "never created";
  QFile junk(folder + "/kapot.mdb");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'q'));
  junk.close();
  EXPECT_THROW(reader.attachReadOnly(junk.fileName(), "src"), DbError);
  reader.attachReadOnly(path, "src");  // the name is free again
  EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM src.Audio").toInt(), 2);
}

// With the flag already set, the long recursive count is ended with a DbError. Once the flag is
// cleared, statements run again. The flag lives only in this test body, and the reader is handed
// nullptr before the flag goes away.
TEST_F(AttachTest, AStopEndsTheStatementUnderWay) {
  std::atomic_bool stop{true};
  reader.interruptWhen(&stop);
  const QString longRun =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000000) SELECT COUNT(*) FROM n";
  EXPECT_THROW(reader.scalar(longRun), DbError);
  stop = false;
  EXPECT_EQ(reader.scalar("SELECT 1").toInt(), 1);
  reader.interruptWhen(nullptr);
}

// The program binds and reads values on SQLite's own interface; what lands in
// the file and what is read back must be what Qt's SQLite driver gives.
struct ValueCase {
  // The name is used as the test's name; the value is bound once through Database and once through
  // Qt's driver.
  const char* name;
  QVariant value;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class BoundLikeQt : public ::testing::TestWithParam<ValueCase> {
 protected:
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
};

// typeof() and quote() of what a statement stored, read by SQL itself.
QString storedForm(const Database& db, qint64 id) {
  // Reads back how SQLite stored the value. An int of -7, for example, gives "integer:-7". A
  // missing row gives "no row".
  QSqlQuery q(db.connection());
  q.prepare("SELECT typeof(v) || ':' || quote(v) FROM Probe WHERE rowid = ?");
  q.addBindValue(id);
  if (!q.exec() || !q.next()) return "no row";
  return q.value(0).toString();
}

TEST_P(BoundLikeQt, StoresWhatQtsDriverStores) {
  // The column has no declared type, so SQLite applies no affinity and keeps each value in the
  // form it was bound.
  db.exec("CREATE TABLE Probe (v)");
  const qint64 ours = db.insert("Probe", Row{{"v", GetParam().value}});
  QSqlQuery qt(db.connection());
  ASSERT_TRUE(qt.prepare("INSERT INTO Probe (v) VALUES (?)"));
  qt.addBindValue(GetParam().value);
  ASSERT_TRUE(qt.exec());
  // The rowid of Qt's insert, compared with the one from Database's own insert.
  const qint64 theirs = qt.lastInsertId().toLongLong();
  EXPECT_EQ(storedForm(db, ours), storedForm(db, theirs));
}

// The cases include null and empty text and bytes, an invalid variant, an unsigned value beyond
// int's range, and date and time types, where the two binding routes could store different forms.
INSTANTIATE_TEST_SUITE_P(
    Values, BoundLikeQt,
    ::testing::Values(ValueCase{"Text", QString("Édith; 'x'")}, ValueCase{"NullText", QString()},
                      ValueCase{"EmptyText", QString("")}, ValueCase{"Invalid", QVariant()},
                      ValueCase{"True", true}, ValueCase{"Int", -7}, ValueCase{"LongLong", qint64(1) << 40},
                      ValueCase{"UInt", 4000000000u}, ValueCase{"ULongLong", qulonglong(9)},
                      ValueCase{"Double", 1.5}, ValueCase{"Bytes", QByteArray("\0\1", 2)},
                      ValueCase{"NullBytes", QByteArray()},
                      ValueCase{"DateTime", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6))},
                      ValueCase{"InvalidDateTime", QDateTime()}, ValueCase{"Date", QDate(2026, 1, 2)},
                      ValueCase{"Time", QTime(3, 4, 5, 6)}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, ReadsValuesAsQtsDriverReadsThem) {
  // One row holding each kind of value. 9000000000 does not fit a 32-bit int, so it checks reading
  // 64-bit integers.
  const QString sql = "SELECT 1 AS i, 2.5 AS r, 'tekst' AS t, NULL AS n, x'0001' AS b, 9000000000 AS big";
  const QVector<Row> ours = tracks.rows(sql);
  ASSERT_EQ(ours.size(), 1);
  QSqlQuery qt(tracks.connection());
  ASSERT_TRUE(qt.exec(sql));
  ASSERT_TRUE(qt.next());
  ASSERT_EQ(ours[0].size(), qt.record().count());
  // Column names, type ids, nullness and values must match what Qt's driver reads, column by
  // column.
  for (int i = 0; i < qt.record().count(); ++i) {
    SCOPED_TRACE(qt.record().fieldName(i).toStdString());
    EXPECT_EQ(ours[0].columns()[i], qt.record().fieldName(i));
    EXPECT_EQ(ours[0].at(i).typeId(), qt.value(i).typeId());
    EXPECT_EQ(ours[0].at(i).isNull(), qt.value(i).isNull());
    EXPECT_EQ(ours[0].at(i), qt.value(i));
  }
  EXPECT_EQ(tracks.scalar("SELECT 2.5").typeId(), QMetaType::Double);
  // A query with no row gives an invalid QVariant, not a null value.
  EXPECT_FALSE(tracks.scalar("SELECT 1 WHERE 0").isValid()) << "no row: no value";
}

// A text holding two statements, and too many or too few values for the placeholders, are each
// refused with DbError. A later statement must still run, so a refusal leaves the connection
// usable.
TEST_F(DatabaseTest, RefusesTwoStatementsAtOnceOrAWrongCountOfValues) {
  EXPECT_THROW(tracks.exec("SELECT 1; SELECT 2"), DbError);
  EXPECT_THROW(tracks.exec("SELECT ?", {1, 2}), DbError);
  EXPECT_THROW(tracks.scalar("SELECT ?, ?", {1}), DbError);
  EXPECT_EQ(tracks.scalar("SELECT ? + 1", {1}).toInt(), 2) << "the statement is usable again";
}

}  // namespace
