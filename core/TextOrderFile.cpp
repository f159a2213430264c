/*
 * Moves a database file from SQLite's built-in NOCASE collation to the program's own, and records
 * in kVersionTable which order version its indexes were built in. bringUpToDate first reads the
 * schema state and decides whether any work is needed. If so, it works inside an immediate
 * transaction: it rewrites the collation declarations in sqlite_master through writable_schema,
 * reindexes, and stamps the version. Any failure rolls back and has the schema read again. Stmt
 * and exec are the only paths to the engine here, and each failure throws a DbError through fail;
 * a unique-index refusal is turned into a message naming two look-alike values where they can be
 * found.
 */
#include "core/TextOrderFile.h"

#include "core/CaseFold.h"
#include "core/DbError.h"
#include "core/SystemText.h"
#include "core/TextOrder.h"

#include <QRegularExpression>
#include <QVector>
#include <optional>
#include <utility>
#include <sqlite3.h>

namespace textorder {
namespace {

// A unique index that refused the work, with the table and column it covers.
class UniqueRefused : public DbError {
 public:
  // The columns are kept in the engine's "Table.Column" form, for lookAlikes to split.
  UniqueRefused(const QString& message, const QString& columns)
      : DbError(DbErrorKind::Duplicate, message, SQLITE_CONSTRAINT), columns_(columns) {}
  const QString& columns() const { return columns_; }  // "Uitvoerder.Uitvoerder"

 private:
  QString columns_;
};

// Reads the extended code and the message from the connection, so it must run right after the
// failing call, before any other call replaces them. The message reads "what (path: detail)".
[[noreturn]] void fail(sqlite3* db, const QString& path, const QString& what) {
  const int code = sqlite3_extended_errcode(db);
  const QString engineMessage = QString::fromUtf8(sqlite3_errmsg(db));
  const QString detail = systemtext::ofSqlite(code, engineMessage);
  const QString message = QStringLiteral("%1 (%2: %3)").arg(what, path, detail);
  // Unique and primary-key refusals get their own type, so that bringUpToDate can catch them and
  // look for the two colliding names.
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw UniqueRefused(message, systemtext::uniqueColumnsOf(engineMessage));
  DbErrorKind kind = DbErrorKind::Other;
  // Locked and busy both count as Busy. The kind is chosen from the primary code in the low byte.
  if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) kind = DbErrorKind::Busy;
  else if ((code & 0xFF) == SQLITE_READONLY) kind = DbErrorKind::ReadOnly;
  throw DbError(kind, message);
}

// A prepared statement that finalises itself.
class Stmt {
 public:
  Stmt(sqlite3* db, const QString& path, const QString& sql) : db_(db), path_(path) {
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(db, s.constData(), -1, &st_, nullptr) != SQLITE_OK)
      fail(db, path, QStringLiteral("De database kan niet gelezen worden"));
  }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt& bind(int i, const QString& v) {
    const QByteArray b = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `b` is destroyed when
    // bind returns.
    sqlite3_bind_text(st_, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, int v) {
    sqlite3_bind_int(st_, i, v);
    return *this;
  }
  // Returns true for each row and false when done. Any other result throws through fail, so a
  // constraint failure of an INSERT or UPDATE reaches the caller as UniqueRefused or DbError.
  bool step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db_, path_, QStringLiteral("De database kan niet gelezen worden"));
    return false;
  }
  QString text(int col) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, col)),
                             sqlite3_column_bytes(st_, col));
  }
  int integer(int col) const { return sqlite3_column_int(st_, col); }

 private:
  sqlite3* db_;
  QString path_;
  sqlite3_stmt* st_ = nullptr;
};

void exec(sqlite3* db, const QString& path, const QString& sql, const QString& what) {
  // sqlite3_exec runs every statement in `sql`. The error text is not taken from its out
  // parameter; fail reads it from the connection.
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, path, what);
}

QRegularExpression declaredCollation(const QString& name) {
  // COLLATE followed by the name, bare or quoted in any of SQL's ways.
  return QRegularExpression(QStringLiteral("(\\bCOLLATE\\s+)([\"'`\\[]?)%1([\"'`\\]]?)(?![A-Za-z0-9_$])")
                                .arg(QRegularExpression::escape(name)),
                            QRegularExpression::CaseInsensitiveOption);
}

struct SchemaObject {
  QString type, name, sql;
};

QVector<SchemaObject> schemaObjects(sqlite3* db, const QString& path) {
  QVector<SchemaObject> out;
  // Objects without SQL text, such as the automatic indexes of constraints, are left out.
  Stmt q(db, path, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL"));
  while (q.step()) out.append({q.text(0), q.text(1), q.text(2)});
  return out;
}

struct FileState {
  bool oldDeclared = false;  // text columns still declared with the built-in name
  bool ourDeclared = false;  // text columns declared with the program's own order
  int version = -1;          // recorded version; -1 none
};

FileState readState(sqlite3* db, const QString& path) {
  FileState s;
  // Both patterns are compiled once, on the first call.
  static const QRegularExpression old = declaredCollation(QStringLiteral("NOCASE"));
  static const QRegularExpression ours = declaredCollation(QString::fromLatin1(kCollation));
  bool hasTable = false;
  for (const SchemaObject& o : schemaObjects(db, path)) {
    s.oldDeclared = s.oldDeclared || o.sql.contains(old);
    s.ourDeclared = s.ourDeclared || o.sql.contains(ours);
    // The version table is recognised case-blind, as SQLite compares table names that way.
    hasTable = hasTable || (o.type == QLatin1String("table") &&
                            o.name.compare(QLatin1String(kVersionTable), Qt::CaseInsensitive) == 0);
  }
  // The version is queried only when the table exists, since preparing the query would otherwise
  // fail with "no such table".
  if (hasTable) {
    Stmt q(db, path, QStringLiteral("SELECT Version FROM [%1] WHERE Name = ?").arg(kVersionTable));
    q.bind(1, QString::fromLatin1(kCollation));
    // No row for the collation leaves the version at -1.
    if (q.step()) s.version = q.integer(0);
  }
  return s;
}

void writeVersion(sqlite3* db, const QString& path) {
  const QString what = QStringLiteral("De versie van de tekstvolgorde kan niet bewaard worden");
  exec(db, path,
       QStringLiteral("CREATE TABLE IF NOT EXISTS [%1] (Name TEXT PRIMARY KEY, Version INTEGER NOT NULL)")
           .arg(kVersionTable),
       what);
  // Deleting before inserting keeps exactly one row per collation name. A plain INSERT would hit
  // the primary key when a row is already there.
  Stmt del(db, path, QStringLiteral("DELETE FROM [%1] WHERE Name = ?").arg(kVersionTable));
  del.bind(1, QString::fromLatin1(kCollation)).step();
  Stmt ins(db, path, QStringLiteral("INSERT INTO [%1] (Name, Version) VALUES (?, ?)").arg(kVersionTable));
  ins.bind(1, QString::fromLatin1(kCollation)).bind(2, casefold::kOrderVersion).step();
}

}  // namespace

// Stamps the current version without looking at the schema.
void stampNewFile(sqlite3* db, const QString& path) { writeVersion(db, path); }

void redeclareCollation(sqlite3* db, const QString& path, const QString& from, const QString& to) {
  const QRegularExpression re = declaredCollation(from);
  QVector<SchemaObject> changed;
  for (SchemaObject o : schemaObjects(db, path)) {
    if (!o.sql.contains(re)) continue;
    // Every declaration in the object's SQL is replaced, not just the first.
    o.sql.replace(re, QStringLiteral("\\1") + to);
    changed.append(o);
  }
  if (changed.isEmpty()) return;
  const QString what = QStringLiteral("De tekstvolgorde van de database kan niet bijgewerkt worden");
  int defensive = 0;
  // The -1 only reads the current defensive setting, which is then switched off. Defensive mode
  // forbids writes to sqlite_master even with writable_schema on.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  // The destructor puts the earlier setting back on every way out of the function, a throw
  // included.
  struct RestoreDefensive {
    sqlite3* db;
    int was;
    ~RestoreDefensive() { sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, was, nullptr); }
  } restore{db, defensive};
  // The schema cookie is read before any edit, so that it can be set one higher afterwards.
  int schemaVersion = 0;
  {
    Stmt v(db, path, QStringLiteral("PRAGMA schema_version"));
    if (v.step()) schemaVersion = v.integer(0);
  }
  exec(db, path, QStringLiteral("PRAGMA writable_schema = ON"), what);
  try {
    for (const SchemaObject& o : changed) {
      Stmt u(db, path, QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = ? AND name = ?"));
      u.bind(1, o.sql).bind(2, o.type).bind(3, o.name).step();
    }
    // A new schema cookie makes every other connection read the new schema.
    exec(db, path, QStringLiteral("PRAGMA schema_version = %1").arg(schemaVersion + 1), what);
  } catch (...) {
    // Before rethrowing, writable_schema is reset so that the connection does not go on working
    // with the half-edited schema text.
    sqlite3_exec(db, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr);
    throw;
  }
  exec(db, path, QStringLiteral("PRAGMA writable_schema = RESET"), what);  // off, and the schema read again
}

namespace {

// Leaves the file as it was before the upgrade began.
void undo(sqlite3* db) {
  // Rolls back first, so that the reset that follows reloads the schema as stored before the
  // transaction.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr);  // the schema as stored
}

// Two names of a column that the old order kept apart and the new one takes
// for the same ("Édith Piaf" written in two ways), the ones the unique index
// refused; nothing when they cannot be told.
std::optional<std::pair<QString, QString>> lookAlikes(sqlite3* db, const QString& path, const QString& columns) {
  // Only a single "Table.Column" is handled. A multi-column index ("T.a, T.b") or a name with
  // brackets is skipped, because the names are pasted inside [ ] in the SQL.
  const QStringList parts = columns.split(QLatin1Char('.'));
  if (parts.size() != 2 || columns.contains(QLatin1Char(','))) return std::nullopt;
  for (const QString& name : parts)
    if (name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('['))) return std::nullopt;
  try {
    // Not through the index: it is still in the old order.
    Stmt q(db, path,
           QStringLiteral("SELECT MIN([%2] COLLATE BINARY), MAX([%2] COLLATE BINARY) FROM [%1] NOT INDEXED "
                          "WHERE [%2] IS NOT NULL GROUP BY [%2] COLLATE %3 HAVING COUNT(*) > 1 LIMIT 1")
               .arg(parts[0], parts[1], QString::fromLatin1(kCollation)));
    // Grouping under the new order while taking the binary MIN and MAX yields two spellings in one
    // group, e.g. "Édith Piaf" and "édith piaf".
    if (q.step()) return std::make_pair(q.text(0), q.text(1));
  } catch (const DbError&) {
  }
  return std::nullopt;
}

[[noreturn]] void refuseLookAlikes(sqlite3* db, const QString& path, const UniqueRefused& refused) {
  const auto names = lookAlikes(db, path, refused.columns());
  if (!names) throw refused;
  throw DbError(DbErrorKind::Duplicate,
                QStringLiteral("De database %1 kan niet bijgewerkt worden naar de nieuwe tekstvolgorde: in %2 "
                               "staan \"%3\" en \"%4\", die voortaan als dezelfde naam gelden. Geef één van "
                               "beide een andere naam met de vorige versie van het programma; de database "
                               "blijft ongewijzigd.")
                    .arg(path, refused.columns(), names->first, names->second),
                SQLITE_CONSTRAINT);
}

}  // namespace

void bringUpToDate(sqlite3* db, const QString& path, bool writable) {
  FileState s = readState(db, path);
  // Nothing to do: no old declarations are left and the stamp is current.
  if (!s.oldDeclared && s.version == casefold::kOrderVersion) return;
  // A file with text in neither order and no stamp is left untouched and unstamped.
  if (!s.oldDeclared && !s.ourDeclared && s.version < 0) return;  // no text in our order: not ours to stamp
  if (s.version > casefold::kOrderVersion)
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("De database %1 werd bijgewerkt door een nieuwere versie van het programma "
                                 "en kan met deze versie niet geopend worden.")
                      .arg(path));
  // A read-only file is refused only once it is known that work is needed.
  if (!writable)
    throw DbError(DbErrorKind::ReadOnly,
                  QStringLiteral("De database %1 moet bijgewerkt worden voor deze versie van het programma, "
                                 "maar kan niet beschreven worden.")
                      .arg(path));
  const QString what = QStringLiteral("De database kan niet bijgewerkt worden naar de nieuwe tekstvolgorde");
  // IMMEDIATE takes the write lock at once, so the state read again next cannot change before the
  // commit.
  exec(db, path, QStringLiteral("BEGIN IMMEDIATE"), what);
  try {
    s = readState(db, path);  // another program may have done it meanwhile
    if (s.oldDeclared)
      redeclareCollation(db, path, QStringLiteral("NOCASE"), QString::fromLatin1(kCollation));
    // A file already declared with the program's name but stamped with another version only gets a
    // REINDEX and a new stamp.
    if (s.oldDeclared || s.version != casefold::kOrderVersion) {
      exec(db, path, QStringLiteral("REINDEX %1").arg(kCollation), what);
      writeVersion(db, path);
    }
    exec(db, path, QStringLiteral("COMMIT"), what);
  } catch (const UniqueRefused& refused) {
    // The rollback comes before the lookup, so lookAlikes queries the file as it was, through its
    // explicit collation and without the index.
    undo(db);
    refuseLookAlikes(db, path, refused);
  } catch (...) {
    undo(db);
    throw;
  }
}

}  // namespace textorder
