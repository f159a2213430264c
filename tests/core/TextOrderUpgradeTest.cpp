// Files written before the text order had its own name, or with an older
// version of it, are brought up to date when the program opens them.
#include "PlainSqlite.h"
#include "CoreTestSupport.h"

#include "data/Schema.h"
#include "core/CaseFold.h"
#include "core/Database.h"
#include "core/TextOrderFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The order the program used to put in place of the built-in NOCASE: each
// code point case-folded on its own, then compared by code point.
int oldNocase(void*, int na, const void* a, int nb, const void* b) {
  const QList<uint> x = QString::fromUtf8(static_cast<const char*>(a), na).toCaseFolded().toUcs4();
  const QList<uint> y = QString::fromUtf8(static_cast<const char*>(b), nb).toCaseFolded().toUcs4();
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())   ? -1
         : std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end()) ? 1
                                                                                 : 0;
}

// Text backwards: indexes built with it are in the wrong order for any other.
int reversedOrder(void*, int na, const void* a, int nb, const void* b) {
  return -casefold::compareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

using Collation = int (*)(void*, int, const void*, int, const void*);

// A raw connection with the given comparison under the given name, as an
// older program had it.
class OldProgram {
 public:
  OldProgram(const QString& path, const char* name, Collation compare) {
    sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_create_collation(db_, name, SQLITE_UTF8, nullptr, compare);
  }
  ~OldProgram() { sqlite3_close(db_); }
  void exec(const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
      ADD_FAILURE() << sql.toStdString() << ": " << (err ? err : "");
    sqlite3_free(err);
  }
  void insert(const QString& table, const QString& column, const QStringList& values) {
    for (const QString& v : values) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db_, QStringLiteral("INSERT INTO [%1] ([%2]) VALUES (?)").arg(table, column).toUtf8().constData(),
                         -1, &st, nullptr);
      const QByteArray b = v.toUtf8();
      sqlite3_bind_text(st, 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE) ADD_FAILURE() << "insert " << v.toStdString();
      sqlite3_finalize(st);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

// A database file made the old way: the schema with "COLLATE NOCASE", in WAL
// mode, filled on a connection whose NOCASE was the program's own.
void makeOldDatabase(const QString& path, schema::DbFile f) {
  OldProgram old(path, "NOCASE", oldNocase);
  old.exec("PRAGMA journal_mode=WAL");
  for (QString sql : schema::statements(f)) old.exec(sql.replace("QUARNEL_NOCASE", "NOCASE"));
}

const QStringList kPerformers = {"Zoë", "Eddy", "Édith", "Edwin", "ABBA", "Øystein", "Oxford", "Ozzy", "åsa"};

QStringList storedSchema(const QString& path) {
  PlainSqlite plain(path, PlainSqlite::Extension::None);
  const QString all = plain.scalar("SELECT group_concat(sql, ';') FROM sqlite_master WHERE sql IS NOT NULL").toString();
  return all.split(';');
}

int recordedVersion(const QString& path) {
  PlainSqlite plain(path, PlainSqlite::Extension::None);
  const QVariant v = plain.scalar(QStringLiteral("SELECT Version FROM [%1]").arg(textorder::kVersionTable));
  return plain.error().isEmpty() && !v.isNull() ? v.toInt() : -1;
}

const QRegularExpression kOldDeclaration(QStringLiteral("COLLATE\\s+NOCASE"), QRegularExpression::CaseInsensitiveOption);

TEST(TextOrderUpgrade, ADatabaseMadeTheOldWayIsRewrittenAndReindexedOnOpen) {
  QTemporaryDir dir;
  const QString tracks = dir.filePath("quarnel.mdb");
  const QString names = dir.filePath("data.mdb");
  makeOldDatabase(tracks, schema::DbFile::Tracks);
  makeOldDatabase(names, schema::DbFile::Reference);
  {
    OldProgram old(tracks, "NOCASE", oldNocase);
    old.insert("Audio", "Artiest", kPerformers);
    OldProgram oldNames(names, "NOCASE", oldNocase);
    oldNames.insert("Uitvoerder", "Uitvoerder", kPerformers);
  }
  ASSERT_TRUE(storedSchema(tracks).join(';').contains(kOldDeclaration));

  for (const QString& path : {tracks, names}) {
    Database::open(path);
    const QStringList sql = storedSchema(path);
    EXPECT_FALSE(sql.join(';').contains(kOldDeclaration)) << path.toStdString();
    EXPECT_TRUE(sql.join(';').contains("COLLATE QUARNEL_NOCASE")) << path.toStdString();
    EXPECT_EQ(recordedVersion(path), casefold::kOrderVersion);
    PlainSqlite plain(path, PlainSqlite::Extension::Loaded);
    EXPECT_EQ(plain.integrityCheck(), "ok") << path.toStdString();
    EXPECT_EQ(sqliteCli(path, "PRAGMA integrity_check"), "ok");
  }

  // The rows are all there, in the new order, and found case-blind.
  Database db = Database::open(tracks);
  Query all{"Audio", {}, {}, "Artiest"};
  QStringList order;
  for (const Row& r : db.select(all)) order << r.text("Artiest");
  EXPECT_EQ(order, (QStringList{"ABBA", "åsa", "Eddy", "Édith", "Edwin", "Oxford", "Øystein", "Ozzy", "Zoë"}));
  EXPECT_EQ(db.count(Query{"Audio", "Artiest = ?", {"ÉDITH"}, {}}), 1);
  Database ref = Database::open(names);
  EXPECT_THROW(ref.insert("Uitvoerder", {{"Uitvoerder", "zOË"}}), DbError);
}

TEST(TextOrderUpgrade, LookAlikesTheOldOrderAllowedStopTheUpgradeAndLeaveTheFile) {
  QTemporaryDir dir;
  const QString names = dir.filePath("data.mdb");
  makeOldDatabase(names, schema::DbFile::Reference);
  {
    OldProgram old(names, "NOCASE", oldNocase);
    old.insert("Uitvoerder", "Uitvoerder", {"Édith Piaf", QString::fromUtf8("E\xcc\x81" "dith Piaf")});
  }
  const QStringList before = storedSchema(names);
  try {
    Database::open(names);
    FAIL() << "opened";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbErrorKind::Duplicate);
    EXPECT_TRUE(e.message().contains(names)) << e.message().toStdString();
    // The two names the user must tell apart, and where they are.
    EXPECT_TRUE(e.message().contains(QString::fromUtf8("\"Édith Piaf\""))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QString::fromUtf8("\"E\xcc\x81" "dith Piaf\""))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("Uitvoerder.Uitvoerder")) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains("constraint")) << e.message().toStdString();
  }
  EXPECT_EQ(storedSchema(names), before);
  EXPECT_EQ(recordedVersion(names), -1);
}

TEST(TextOrderUpgrade, AnOlderVersionIsReindexedANewerOneRefused) {
  TempInstall inst;
  const QString path = inst.dbFolder() + "/quarnel.mdb";
  {
    // Indexes filled in some other order, as an older version of the order would.
    OldProgram older(path, "QUARNEL_NOCASE", reversedOrder);
    older.insert("Audio", "Artiest", kPerformers);
    older.exec(QStringLiteral("UPDATE [%1] SET Version = %2").arg(textorder::kVersionTable).arg(casefold::kOrderVersion - 1));
  }
  {
    PlainSqlite plain(path, PlainSqlite::Extension::Loaded);
    ASSERT_NE(plain.integrityCheck(), "ok");
  }
  Database::open(path);
  EXPECT_EQ(recordedVersion(path), casefold::kOrderVersion);
  {
    PlainSqlite plain(path, PlainSqlite::Extension::Loaded);
    EXPECT_EQ(plain.integrityCheck(), "ok");
    plain.exec(QStringLiteral("UPDATE [%1] SET Version = %2").arg(textorder::kVersionTable).arg(casefold::kOrderVersion + 1));
  }
  try {
    Database::open(path);
    FAIL() << "opened a file of a newer order";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("nieuwere versie")) << e.message().toStdString();
  }
}

TEST(TextOrderUpgrade, AFileWithoutTextInTheOrderIsLeftAlone) {
  QTemporaryDir dir;
  const QString path = dir.filePath("other.db");
  {
    PlainSqlite plain(path, PlainSqlite::Extension::None);
    plain.exec("CREATE TABLE t (a INTEGER, b TEXT)");
    plain.exec("INSERT INTO t VALUES (1, 'x')");
  }
  Database::open(path);
  EXPECT_EQ(storedSchema(path), QStringList{"CREATE TABLE t (a INTEGER, b TEXT)"});
}

}  // namespace
