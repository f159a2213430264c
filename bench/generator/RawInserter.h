#pragma once
// Bulk rows into one SQLite file through a raw connection: one transaction,
// one prepared INSERT per table, values bound. The connection carries the
// program's text order (textorder::registerFunctions), so the indexes it
// fills agree with the program's.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace benchgen {

class RawConnection {
 public:
  explicit RawConnection(const QString& path);  // throws GeneratorError
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void exec(const char* sql);
  void begin() { exec("BEGIN"); }
  void commit() { exec("COMMIT"); }
  // Folds the write-ahead log back into the file, so the data set is one file.
  void checkpoint() { exec("PRAGMA wal_checkpoint(TRUNCATE)"); }
  sqlite3* handle() const { return db_; }
  QString path() const { return path_; }
  [[noreturn]] void fail(const QString& what) const;

 private:
  sqlite3* db_ = nullptr;
  QString path_;
};

// Rows of one table. The first row names its columns with put(); the statement
// is prepared from them when that row ends, and every later row must put the
// same columns in the same order. Column names must outlive the inserter
// (string literals).
class RawInserter {
 public:
  RawInserter(RawConnection& db, const char* table);
  ~RawInserter();

  RawInserter& put(const char* column, qint64 value);
  RawInserter& put(const char* column, int value) { return put(column, static_cast<qint64>(value)); }
  RawInserter& put(const char* column, double value);
  RawInserter& put(const char* column, const QString& value);  // a null QString stores NULL
  RawInserter& putNull(const char* column);
  void endRow();

 private:
  struct Value {
    enum Kind { Null, Integer, Real, Text } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray text;
  };
  void add(const char* column, Value v);
  void bind(int index, const Value& v);
  void prepare();

  RawConnection& db_;
  QByteArray table_;
  QVector<const char*> columns_;
  QVector<Value> firstRow_;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
};

}  // namespace benchgen
