#pragma once
// A connection as any other SQLite client opens the program's files: the
// library alone, without the program's text order, optionally with the
// project's loadable extension (as "sqlite3" with ".load" does).
#include <QString>
#include <QVariantList>

struct sqlite3;

class PlainSqlite {
 public:
  enum class Extension { None, Loaded };
  PlainSqlite(const QString& path, Extension ext);
  ~PlainSqlite();
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;

  // The first column of the first row (null when none); empty text and the
  // error in error() when the statement fails.
  QVariant scalar(const QString& sql, const QVariantList& binds = {});
  // Runs a statement that returns no rows; false with error() when it fails.
  bool exec(const QString& sql, const QVariantList& binds = {});
  QString error() const { return error_; }
  // Every row of PRAGMA integrity_check joined by '\n' ("ok" when sound), or
  // "error: ..." when the check cannot run.
  QString integrityCheck();

 private:
  sqlite3* db_ = nullptr;
  QString error_;
};

// The project's extension where every user of the machine may load it (a
// copy of the built one while the tests run), and the command-line tool's
// answer to sql on a file with it loaded (stdout and stderr, trimmed).
QString extensionPath();
QString sqliteCli(const QString& dbPath, const QString& sql, bool loadExtension = true);
