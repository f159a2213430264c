// The reasons the system gives for a failure reach the user in Dutch: file
// errors met for real, and database errors provoked on a real file.
#include "CaseNames.h"
#include "CoreTestSupport.h"

#include "core/Database.h"
#include "core/SystemText.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The English of the C library, SQLite and Qt that used to reach the user.
const char* const kEnglish[] = {"Is a directory", "Unable to", "constraint failed", "No such", "Permission denied",
                                "No space", "interrupted", "no such table", "syntax error", "error"};

::testing::AssertionResult saysNoEnglish(const QString& text) {
  // Tries each phrase of kEnglish in turn, ignoring case, and fails on the first one found, naming
  // it together with the whole text. Because "error" is in the list, any text that contains that
  // word at all fails.
  for (const char* english : kEnglish)
    if (text.contains(QLatin1String(english), Qt::CaseInsensitive))
      return ::testing::AssertionFailure() << "\"" << english << "\" in: " << text.toStdString();
  return ::testing::AssertionSuccess();
}

// One errno case: name is only the printed test name, err is the number given to
// systemtext::ofErrno, and dutch is the exact UTF-8 text expected back.
struct ErrnoCase {
  const char* name;
  int err;
  const char* dutch;
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << c.name; }

class ErrnoText : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoText, IsDutch) {
  const ErrnoCase& c = GetParam();
  // Besides the exact Dutch, the text must differ from what strerror gives for the same number, so
  // a plain pass-through of the C library's wording fails.
  EXPECT_EQ(systemtext::ofErrno(c.err), QString::fromUtf8(c.dutch));
  EXPECT_NE(systemtext::ofErrno(c.err), QString::fromLocal8Bit(std::strerror(c.err)));
}

// The number 4242 has no known meaning and expects "systeemfout 4242", so an unknown errno is
// reported as a fixed Dutch word with the number appended.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrnoText,
    ::testing::Values(ErrnoCase{"is a directory", EISDIR, "het is een map"},
                      ErrnoCase{"missing", ENOENT, "het bestand of de map bestaat niet"},
                      ErrnoCase{"no rights", EACCES, "toegang geweigerd"},
                      ErrnoCase{"disk full", ENOSPC, "geen ruimte meer op het apparaat"},
                      ErrnoCase{"read only file system", EROFS, "het bestandssysteem is alleen-lezen"},
                      ErrnoCase{"unknown number", 4242, "systeemfout 4242"}),
    ReadableName());

// Each failure here is met for real: a folder opened for appending, a file under a folder that
// does not exist, and a write to /dev/full.
TEST(SystemText, AFilesFailureIsGivenInDutch) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("log"));
  QFile folder(dir.filePath("log"));
  EXPECT_FALSE(folder.open(QIODevice::WriteOnly | QIODevice::Append));
  EXPECT_EQ(systemtext::ofFile(folder), "het is een map");

  QFile missing(dir.filePath("nergens/a.txt"));
  EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
  EXPECT_EQ(systemtext::ofFile(missing), "het bestand of de map bestaat niet");

  QFile full("/dev/full");
  // With Unbuffered the one-byte write reaches the device straight away, so the failure shows on
  // write() itself and not at a later flush.
  ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  EXPECT_NE(full.write("x", 1), 1);
  EXPECT_EQ(systemtext::ofFile(full), "geen ruimte meer op het apparaat");

  // A file that opened without trouble has no reason to give, and ofFile returns an empty text.
  QFile fine(dir.filePath("goed.txt"));
  ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
  EXPECT_EQ(systemtext::ofFile(fine), "");
}

// The failure of a database call, as the user reads it.
QString failureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const DbError& e) {
    return e.message();
  }
  return QStringLiteral("(no failure)");
}

TEST(SystemText, DatabaseFailuresAreGivenInDutch) {
  TempInstall inst;
  Database names = inst.open("data.mdb");
  names.insert("Uitvoerder", {{"Uitvoerder", "Abba"}});

  // "ABBA" differs from the stored "Abba" only in case, yet the unique column refuses it. The
  // message names the table and the column as Uitvoerder.Uitvoerder.
  const QString duplicate = failureOf([&] { names.insert("Uitvoerder", {{"Uitvoerder", "ABBA"}}); });
  EXPECT_EQ(duplicate, "Deze waarde bestaat reeds in Uitvoerder.Uitvoerder.");

  const QString noTable = failureOf([&] { names.scalar("SELECT COUNT(*) FROM Artiesten"); });
  EXPECT_TRUE(noTable.contains("de tabel Artiesten bestaat niet")) << noTable.toStdString();
  // The message for a missing table also carries the path of the database file.
  EXPECT_TRUE(noTable.contains(names.path())) << noTable.toStdString();

  // stop is already true before the query starts, so the recursive count of up to 50000000 rows is
  // cut off rather than run to its end.
  std::atomic_bool stop{true};
  names.interruptWhen(&stop);
  const QString stopped = failureOf([&] {
    names.scalar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000000) "
                 "SELECT COUNT(*) FROM n");
  });
  // The flag is taken away again so that later calls on names, such as the trigger insert below,
  // are not interrupted as well.
  names.interruptWhen(nullptr);
  EXPECT_TRUE(stopped.contains("de bewerking werd onderbroken")) << stopped.toStdString();

  for (const QString& said : {duplicate, noTable, stopped}) EXPECT_TRUE(saysNoEnglish(said));

  // Another program's trigger refuses in words of its own: those are the reason.
  names.exec("CREATE TRIGGER weiger BEFORE INSERT ON Talen BEGIN SELECT RAISE(ABORT, 'Talen zijn vergrendeld'); END");
  const QString refused = failureOf([&] { names.insert("Talen", {{"Taal", "Frans"}}); });
  // A RAISE(ABORT) text from a trigger is passed on in its own words after a colon, with a period
  // added at the end.
  EXPECT_TRUE(refused.endsWith(": Talen zijn vergrendeld.")) << refused.toStdString();
}

// The QSqlError here is built from a driver text, an engine text, an error type and a native code,
// the way the SQLite driver fills them in.
TEST(SystemText, QtsOwnWordsForADatabaseFailureAreReplaced) {
  // As Qt's SQLite driver hands over a row that cannot be read.
  const QSqlError fetch(QStringLiteral("Unable to fetch row"), QStringLiteral("disk I/O error"),
                        QSqlError::StatementError, QStringLiteral("10"));
  EXPECT_EQ(systemtext::ofSqlError(fetch), "invoer-/uitvoerfout bij het lezen of schrijven van de database");
  const QSqlError unique(QStringLiteral("Unable to fetch row"),
                         QStringLiteral("UNIQUE constraint failed: Uitvoerder.Uitvoerder"), QSqlError::StatementError,
                         QStringLiteral("2067"));
  // The table and column named in the engine's English text come back inside the Dutch sentence.
  EXPECT_EQ(systemtext::ofSqlError(unique), "deze waarde staat al in Uitvoerder.Uitvoerder");
  // There is no engine text and no code here, so only the absence of English is checked.
  const QSqlError noDriver(QStringLiteral("Driver not loaded"), QString(), QSqlError::ConnectionError);
  EXPECT_TRUE(saysNoEnglish(systemtext::ofSqlError(noDriver)));
  // Every result code from 0 up to and including SQLITE_NOTADB must have a text without English.
  for (int code = 0; code <= SQLITE_NOTADB; ++code)
    EXPECT_TRUE(saysNoEnglish(systemtext::ofSqlite(code))) << code;
  // Qt hands a refused commit over with the engine's words and without its code.
  const QSqlError commit(QStringLiteral("Unable to commit transaction"), QStringLiteral("database or disk is full"),
                         QSqlError::TransactionError);
  // With no code available, the Dutch is chosen from the engine's own words alone.
  EXPECT_EQ(systemtext::ofSqlError(commit), "de database of de schijf is vol");
}

TEST(SystemText, TheReasonsADatabaseCannotBeWrittenAreToldApart) {
  const QString plain = systemtext::ofSqlite(SQLITE_READONLY);
  QStringList said;
  // Each extended read-only code must give its own reason: one that differs from the plain
  // SQLITE_READONLY text and from every reason already gathered in said. The engine's English text
  // is passed in too and must not leak into the result.
  for (int code : {SQLITE_READONLY_RECOVERY, SQLITE_READONLY_CANTLOCK, SQLITE_READONLY_ROLLBACK,
                   SQLITE_READONLY_DBMOVED, SQLITE_READONLY_CANTINIT, SQLITE_READONLY_DIRECTORY}) {
    const QString reason = systemtext::ofSqlite(code, QStringLiteral("attempt to write a readonly database"));
    EXPECT_TRUE(saysNoEnglish(reason)) << code;
    EXPECT_NE(reason, plain) << code;
    EXPECT_FALSE(said.contains(reason)) << code;
    said << reason;
  }
  // Called here with only the code, so the engine text is optional.
  EXPECT_EQ(systemtext::ofSqlite(SQLITE_READONLY_ROLLBACK),
            "een onderbroken schrijfbewerking moet eerst teruggedraaid worden (een achtergebleven journaal)");
}

}  // namespace
