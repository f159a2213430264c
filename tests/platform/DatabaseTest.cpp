/*
 * Tests of the Database wrapper against throwaway installs: how text compares and sorts, how
 * unique names and column names treat case, what an update writes, the defaults of a new track
 * row, how files that are not ours are refused and left as they were, and how a failing
 * transaction rolls back. Each test gets its own fixture, so every test starts on fresh copies of
 * the track and reference databases.
 */
#include "TestSupport.h"

#include "data/Schema.h"
#include "platform/Database.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  // Declared before tracks and ref because members are built in declaration order, and both of
  // them open their files through inst.
  TempInstall inst;
  Database tracks = inst.open("quarnel.mdb");
  Database ref = inst.open("data.mdb");
};

// Upper and lower case count as equal for accented letters too, but an accent is not folded away.
// So "edith piaf" finds nothing, while "édith piaf" finds the row stored as "ÉDITH PIAF".
TEST_F(DatabaseTest, TextComparesWithoutRegardToCaseForEveryLetter) {
  tracks.insert("Audio", {{"Artiest", "ÉDITH PIAF"}, {"Titel", "Non"}});
  tracks.insert("Audio", {{"artiest", "zz top"}, {"titel", "La Grange"}});
  struct Case {
    const char* where;
    QVariant value;
    int expected;
  } cases[] = {
      {"Artiest = ?", "édith piaf", 1},
      {"Artiest = ?", "Édith Piaf", 1},
      {"Artiest = ?", "edith piaf", 0},  // an accent is not a case
      {"Artiest LIKE ?", "éd%", 1},
      {"Artiest LIKE ?", "ÉD%", 1},
      {"Titel LIKE ?", "la gr_nge", 1},
      {"Titel LIKE ?", "%GRANGE", 1},
      {"Titel LIKE ?", "grange", 0},
  };
  for (const Case& c : cases) {
    Query q;
    q.where = c.where;
    q.binds = {c.value};
    // The where text and the value are streamed so that a failure names the case that broke.
    EXPECT_EQ(tracks.count(q), c.expected) << c.where << " " << c.value.toString().toStdString();
  }
}

// Ordering is case-blind and a null Artiest sorts before every name, which gives <null>, ABBA,
// beatles, Cher. A byte order would put Cher before beatles.
TEST_F(DatabaseTest, OrderIgnoresCaseAndPutsNullFirst) {
  tracks.insert("Audio", {{"Artiest", "beatles"}});
  tracks.insert("Audio", {{"Artiest", "ABBA"}});
  tracks.insert("Audio", {{"Titel", "no performer"}});
  tracks.insert("Audio", {{"Artiest", "Cher"}});
  Query q;
  q.orderBy = "Artiest";
  QStringList got;
  // "<null>" is the fallback text that r.text returns for a null Artiest.
  for (const Row& r : tracks.select(q)) got << r.text("artiest", "<null>");
  EXPECT_EQ(got, (QStringList{"<null>", "ABBA", "beatles", "Cher"}));
}

// A unique name that differs only in case is refused with the Duplicate kind. The count at the end
// shows that the refused insert left no row behind.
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

// Table and column names may be given in any case, both when writing and when reading.
TEST_F(DatabaseTest, ColumnNamesMatchInAnyCase) {
  qint64 id = tracks.insert("audio", {{"titel", "A"}, {"startpos", 1500}});
  auto row = tracks.first(Query{"AUDIO", "id = ?", {id}, {}});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->text("Titel"), "A");
  EXPECT_EQ(row->integer("StartPos"), 1500);
}

// A second connection changes the play count between the insert and the update. Because the update
// writes only Titel, the count stays 4; if the whole row were written back, it would return to 3.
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

TEST_F(DatabaseTest, NewTrackRowDefaults) {
  qint64 id = tracks.insert("Audio", {{"Titel", "A"}});
  auto row = tracks.first(Query{"Audio", "id = ?", {id}, {}});
  // The -1 fallback tells a stored 0 apart from a null.
  EXPECT_EQ(row->integer("tracknr", -1), 0);
  EXPECT_EQ(row->integer("M1", -1), 0);
  EXPECT_TRUE(row->isNull("Jaarcat"));
  EXPECT_TRUE(row->isNull("Comment"));
}

// Three kinds of failure are checked: a file that is not SQLite, a file that is missing, and a
// database that lacks a required table. Each must throw with its own kind and a non-empty message,
// leave the junk bytes unchanged and create no missing file.
TEST(DatabaseOpen, FilesThatAreNotOurDatabasesGiveAClearErrorAndStayUntouched) {
  TempInstall inst;
  const QString junk = inst.path("junk.mdb");
  {
    QFile f(junk);
    f.open(QIODevice::WriteOnly);
    // The length is passed explicitly because the literal holds an embedded NUL, and a plain
    // C-string write would stop there.
    f.write("Standard Jet DB\0 this is not sqlite at all", 40);
  }
  // The original bytes are kept so that they can be compared after every open attempt.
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

// A zero-byte file is refused as well, and it must still be zero bytes afterwards.
TEST(DatabaseOpen, EmptyFileIsNotADatabase) {
  TempInstall inst;
  QFile f(inst.path("empty.mdb"));
  f.open(QIODevice::WriteOnly);
  f.close();
  EXPECT_THROW(Database::open(inst.path("empty.mdb")), DbError);
  EXPECT_EQ(QFileInfo(inst.path("empty.mdb")).size(), 0);
}

// createDatabase throws on an existing file, and createMissingDatabases reports nothing when all
// the files are already there. The stored row surviving shows that neither call replaced the file.
TEST(DatabaseCreate, NeverOverwritesAnExistingFile) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  db.insert("Audio", {{"Titel", "keep me"}});
  db.close();
  EXPECT_THROW(schema::createDatabase(inst.dbFolder() + "/quarnel.mdb", schema::DbFile::Tracks), DbError);
  EXPECT_TRUE(schema::createMissingDatabases(inst.dbFolder()).isEmpty());
  EXPECT_EQ(inst.open("quarnel.mdb").count({"Audio"}), 1);
}

// The second insert breaks the case-blind unique Taal, so the whole transaction throws and the
// first insert is undone, leaving 0 rows.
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

}  // namespace
