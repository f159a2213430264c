/*
 * Bulk-loads rows into an existing SQLite file. RawConnection owns the handle and turns every
 * failure into a GeneratorError naming the file. RawInserter collects the first row's column names
 * and values, prepares one INSERT from them when that row ends, and binds each later row's values
 * straight into that statement.
 */
#include "bench/generator/RawInserter.h"

#include "bench/generator/TrackGenerator.h"
#include "core/Database.h"

#include <cstring>
#include <sqlite3.h>

namespace benchgen {

RawConnection::RawConnection(const QString& path) : path_(path) {
  const QByteArray p = path.toUtf8();
  // There is no create flag, so the file and its tables must already exist. A failed open can
  // still return a handle, so its message is read before the handle is closed.
  if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const QString err = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    throw GeneratorError(QStringLiteral("Cannot open %1: %2").arg(path, err));
  }
  // Registered before any insert, so the indexes filled here follow the program's text order.
  if (textorder::registerFunctions(db_) != SQLITE_OK) {
    const QString err = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    throw GeneratorError(QStringLiteral("Cannot register the text order on %1: %2").arg(path, err));
  }
  // A fresh file that nobody else holds: no need to wait for the disk per row.
  exec("PRAGMA synchronous=OFF");
  // A negative cache_size counts KiB, so this asks for 262144 KiB of page cache.
  exec("PRAGMA cache_size=-262144");
}

RawConnection::~RawConnection() { sqlite3_close(db_); }

void RawConnection::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // err may be null when SQLite gives no message, and it is freed before the throw.
    const QString e = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    throw GeneratorError(QStringLiteral("%1: %2 (%3)").arg(path_, e, QString::fromUtf8(sql)));
  }
}

void RawConnection::fail(const QString& what) const {
  throw GeneratorError(QStringLiteral("%1: %2: %3").arg(path_, what, QString::fromUtf8(sqlite3_errmsg(db_))));
}

RawInserter::RawInserter(RawConnection& db, const char* table) : db_(db), table_(table) {}

RawInserter::~RawInserter() { sqlite3_finalize(stmt_); }

RawInserter& RawInserter::put(const char* column, qint64 value) {
  Value v;
  v.kind = Value::Integer;
  v.i = value;
  add(column, std::move(v));
  return *this;
}

RawInserter& RawInserter::put(const char* column, double value) {
  Value v;
  v.kind = Value::Real;
  v.d = value;
  add(column, std::move(v));
  return *this;
}

RawInserter& RawInserter::put(const char* column, const QString& value) {
  Value v;
  if (!value.isNull()) {
    v.kind = Value::Text;
    v.text = value.toUtf8();
  }
  add(column, std::move(v));
  return *this;
}

RawInserter& RawInserter::putNull(const char* column) {
  add(column, Value{});
  return *this;
}

void RawInserter::add(const char* column, Value v) {
  if (!stmt_) {
    columns_.append(column);
    firstRow_.append(std::move(v));
    return;
  }
  // Placeholders are positional, so a later row must put exactly columns_[index_] next; a skipped,
  // reordered or extra column throws. Parameters count from 1, hence the ++index_.
  if (index_ >= columns_.size() || std::strcmp(columns_[index_], column) != 0)
    throw GeneratorError(QStringLiteral("%1: column %2 out of order").arg(QString::fromUtf8(table_), column));
  bind(++index_, v);
}

void RawInserter::bind(int index, const Value& v) {
  int rc = SQLITE_OK;
  switch (v.kind) {
    case Value::Null: rc = sqlite3_bind_null(stmt_, index); break;
    case Value::Integer: rc = sqlite3_bind_int64(stmt_, index, v.i); break;
    case Value::Real: rc = sqlite3_bind_double(stmt_, index, v.d); break;
    case Value::Text:
      // SQLITE_TRANSIENT makes SQLite copy the text at once, because the Value holding it dies
      // when add returns.
      rc = sqlite3_bind_text(stmt_, index, v.text.constData(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) db_.fail(QStringLiteral("bind"));
}

// Builds, for example, INSERT INTO [Talen] ([Taal]) VALUES (?), then binds the buffered first row.
// Setting index_ to n marks that row complete for endRow.
void RawInserter::prepare() {
  QByteArray sql = "INSERT INTO [" + table_ + "] (";
  QByteArray marks;
  for (int i = 0; i < columns_.size(); ++i) {
    if (i) {
      sql += ", ";
      marks += ", ";
    }
    sql += '[';
    sql += columns_[i];
    sql += ']';
    marks += '?';
  }
  sql += ") VALUES (" + marks + ")";
  if (sqlite3_prepare_v2(db_.handle(), sql.constData(), -1, &stmt_, nullptr) != SQLITE_OK)
    db_.fail(QStringLiteral("prepare"));
  for (int i = 0; i < firstRow_.size(); ++i) bind(i + 1, firstRow_[i]);
  firstRow_.clear();
  index_ = static_cast<int>(columns_.size());
}

void RawInserter::endRow() {
  if (!stmt_) prepare();
  // A later row with fewer puts than the first fails here, before anything is stepped.
  if (index_ != columns_.size())
    throw GeneratorError(QStringLiteral("%1: row with missing columns").arg(QString::fromUtf8(table_)));
  if (sqlite3_step(stmt_) != SQLITE_DONE) db_.fail(QStringLiteral("insert"));
  // The reset keeps the bindings, but index_ back at 0 means the next row must put every column
  // again.
  sqlite3_reset(stmt_);
  index_ = 0;
}

}  // namespace benchgen
