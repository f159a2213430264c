#include "platform/Database.h"

#include "platform/FileSystem.h"
#include "platform/TextOrderFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <sqlite3.h>
#include <unordered_map>
#include <unistd.h>

DbError::DbError(DbErrorKind kind, const QString& message, int engineCode)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), engineCode_(engineCode) {}

namespace {

QString quoteName(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('[')))
    throw DbError(DbErrorKind::Other, QStringLiteral("Ongeldige kolomnaam: %1").arg(name));
  return QLatin1Char('[') + name + QLatin1Char(']');
}

// Decided by the size alone: reading the file here would open and close it,
// and closing any descriptor of a file drops every lock this process holds on
// it (POSIX locks belong to the process). A second connection to a database
// that is open already would then let another program (the playout program)
// take it as unused and delete its write-ahead log. SQLite itself refuses a
// file without its header at the first query.
bool tooSmallForSqlite(const QFileInfo& info) { return info.size() < 512; }

// SQLite writes its journal (or the write-ahead log and its index) beside the
// file, also for a reader of a file in WAL mode.
bool folderWritable(const QString& folder) {
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

sqlite3* rawHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
    return *static_cast<sqlite3* const*>(handle.data());
  return nullptr;
}

}  // namespace

namespace {

// The statements a connection ran lately, kept prepared: parsing one (a row
// of a hundred columns, an insert into a table with many indexes) can cost
// more than running it. One in use is never handed out twice.
class StatementCache {
 public:
  struct Entry {
    std::unique_ptr<QSqlQuery> query;
    bool busy = false;
  };
  static constexpr int kMost = 64;

  // A prepared statement of sql, or nullptr when none is free.
  Entry* find(const QString& sql) {
    const auto it = entries_.find(sql);
    return it == entries_.end() || it->second.busy ? nullptr : &it->second;
  }
  Entry* keep(const QString& sql, std::unique_ptr<QSqlQuery> query) {
    if (entries_.size() >= kMost) {
      // Those not in use go; they are prepared again when needed.
      for (auto it = entries_.begin(); it != entries_.end();) it = it->second.busy ? std::next(it) : entries_.erase(it);
    }
    if (entries_.count(sql)) return nullptr;
    Entry& e = entries_[sql];
    e.query = std::move(query);
    return &e;
  }
  void forget(const QString& sql) { entries_.erase(sql); }
  void clear() { entries_.clear(); }

 private:
  std::unordered_map<QString, Entry> entries_;
};

}  // namespace

struct Database::Impl {
  QString connectionName;
  QString path;
  StatementCache statements;
  ~Impl() {
    statements.clear();  // before the connection goes
    {
      QSqlDatabase db = QSqlDatabase::database(connectionName, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
  }
};

namespace {

[[noreturn]] void throwSql(const QSqlError& e, const QString& path) {
  const QString text = e.databaseText();
  const QString code = e.nativeErrorCode();
  // SQLite's primary result code: the low byte of an extended one.
  const int engine = code.toInt() & 0xff;
  if (text.contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive) || code == "2067" ||
      code == "1555")
    throw DbError(DbErrorKind::Duplicate, QStringLiteral("Deze waarde bestaat reeds (%1).").arg(text), engine);
  if (code == "5" || code == "6" || text.contains(QLatin1String("locked"), Qt::CaseInsensitive))
    throw DbError(DbErrorKind::Busy,
                  QStringLiteral("De database %1 is in gebruik door een ander programma.").arg(path), engine);
  if (code == "8" || text.contains(QLatin1String("readonly"), Qt::CaseInsensitive))
    throw DbError(DbErrorKind::ReadOnly,
                  QStringLiteral("De database %1 kan niet beschreven worden.").arg(path), engine);
  if (code == "26" || code == "11" || text.contains(QLatin1String("not a database")))
    throw DbError(DbErrorKind::NotADatabase,
                  QStringLiteral("Het bestand %1 is geen geldige database.").arg(path), engine);
  if (code == "14")
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("De database %1 kan niet geopend worden (%2).").arg(path, e.text()), engine);
  throw DbError(DbErrorKind::Other, QStringLiteral("Databasefout in %1: %2").arg(path, e.text()), engine);
}

// Opens a transaction. One on a file it may write takes the write lock at
// once, waiting up to the busy timeout while another connection (another
// work station) writes: a transaction that read first and writes later
// cannot wait then (SQLite refuses it at once, as its reading may be stale).
void beginTransaction(QSqlDatabase& db, const QString& path) {
  sqlite3* raw = rawHandle(db);
  if (!raw || sqlite3_db_readonly(raw, "main") != 0) {
    if (!db.transaction()) throwSql(db.lastError(), path);
    return;
  }
  QSqlQuery begin(db);
  if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) throwSql(begin.lastError(), path);
}

}  // namespace

QString Database::journalModeFor(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  return filesystem::networkFileSystemOf(folder).isEmpty() ? QStringLiteral("WAL") : QStringLiteral("DELETE");
}

Database Database::open(const QString& path, const QStringList& requiredTables) {
  return openFile(path, requiredTables, false);
}

Database Database::openForReading(const QString& path, const QStringList& requiredTables) {
  return openFile(path, requiredTables, true);
}

Database Database::openFile(const QString& path, const QStringList& requiredTables, bool readOnly) {
  QFileInfo info(path);
  if (!info.exists() || !info.isFile())
    throw DbError(DbErrorKind::Missing, QStringLiteral("Het bestand %1 bestaat niet.").arg(path));
  if (tooSmallForSqlite(info))
    throw DbError(DbErrorKind::NotADatabase,
                  QStringLiteral("Het bestand %1 is geen database van dit programma.").arg(path));
  const QString folder = info.absolutePath();
  if (!folderWritable(folder))
    throw DbError(DbErrorKind::ReadOnly,
                  QStringLiteral("In de map %1 kan niet geschreven worden: de database %2 heeft daar "
                                 "schrijfrechten nodig en kan niet geopend worden.")
                      .arg(folder, info.fileName()));

  static std::atomic<int> counter{0};
  auto impl = std::make_shared<Impl>();
  impl->connectionName = QStringLiteral("quarnel-%1").arg(++counter);
  impl->path = path;

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), impl->connectionName);
  db.setDatabaseName(path);
  const bool writable = !readOnly && info.isWritable();
  // URI file names let a connection attach another file read only (attachReadOnly).
  db.setConnectOptions(writable ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI")
                                : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
  if (!db.open()) throwSql(db.lastError(), path);

  sqlite3* raw = rawHandle(db);
  if (!raw || textorder::registerFunctions(raw) != SQLITE_OK)
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("De tekstvolgorde kan niet ingesteld worden voor %1.").arg(path));

  Database result;
  result.d_ = impl;

  QSqlQuery check(db);
  if (!check.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
    throwSql(check.lastError(), path);
  QStringList tables;
  while (check.next()) tables << check.value(0).toString();
  check.finish();
  for (const QString& t : requiredTables) {
    bool found = false;
    for (const QString& have : tables) found = found || have.compare(t, Qt::CaseInsensitive) == 0;
    if (!found)
      throw DbError(DbErrorKind::MissingTable,
                    QStringLiteral("De database %1 bevat geen tabel %2.").arg(path, t));
  }
  if (writable) {
    // Stays in its mode where the other cannot be had (another program holds the file).
    QSqlQuery mode(db);
    mode.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journalModeFor(path)));
  }
  textorder::bringUpToDate(raw, path, writable);
  return result;
}

QString Database::path() const { return d_ ? d_->path : QString(); }

QSqlDatabase Database::connection() const {
  if (!d_) throw DbError(DbErrorKind::Other, QStringLiteral("De database is niet geopend."));
  return QSqlDatabase::database(d_->connectionName, false);
}

// A statement of the connection's cache, run with its values; handed back
// (its reading ended) when the lease ends.
class Database::Lease {
 public:
  Lease(const Database& owner, const QString& sql, const QVariantList& binds)
      : impl_(implOf(owner)), sql_(sql) {
    Database::Impl& impl = impl_;
    entry_ = impl.statements.find(sql);
    if (!entry_) {
      auto q = std::make_unique<QSqlQuery>(owner.connection());
      q->setForwardOnly(true);
      if (!q->prepare(sql)) throwSql(q->lastError(), impl.path);
      entry_ = impl.statements.keep(sql, std::move(q));
      if (!entry_) throw DbError(DbErrorKind::Other, QStringLiteral("Databasefout in %1").arg(impl.path));
    }
    entry_->busy = true;
    QSqlQuery& q = *entry_->query;
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
    if (!q.exec()) {
      const QSqlError e = q.lastError();
      release(true);
      throwSql(e, impl.path);
    }
  }
  ~Lease() { release(false); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  QSqlQuery& query() { return *entry_->query; }

 private:
  static Database::Impl& implOf(const Database& owner) {
    if (!owner.d_) throw DbError(DbErrorKind::Other, QStringLiteral("De database is niet geopend."));
    return *owner.d_;
  }
  void release(bool failed) {
    if (!entry_) return;
    entry_->query->finish();  // no read left open on the connection
    entry_->busy = false;
    entry_ = nullptr;
    if (failed) impl_.statements.forget(sql_);  // prepared afresh next time
  }
  Database::Impl& impl_;
  QString sql_;
  StatementCache::Entry* entry_ = nullptr;
};

namespace {

QVector<Row> collect(QSqlQuery& q) {
  QVector<Row> out;
  QSqlRecord rec = q.record();
  const int n = rec.count();
  QStringList names;
  for (int i = 0; i < n; ++i) names << rec.fieldName(i);
  while (q.next()) {
    Row r;
    for (int i = 0; i < n; ++i) r.set(names[i], q.value(i));
    out.append(std::move(r));
  }
  return out;
}

}  // namespace

QVector<Row> Database::rows(const QString& sql, const QVariantList& binds) const {
  Lease l(*this, sql, binds);
  return collect(l.query());
}

QVector<Row> Database::select(const Query& query, int limit, int offset) const {
  QString sql = query.selectSql();
  QVariantList binds = query.binds;
  if (limit >= 0 || offset > 0) {
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    binds << (limit >= 0 ? limit : -1) << offset;
  }
  return rows(sql, binds);
}

std::optional<Row> Database::first(const Query& q) const {
  QVector<Row> r = select(q, 1);
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

qint64 Database::count(const Query& q) const { return scalar(q.countSql(), q.binds).toLongLong(); }

QVariant Database::scalar(const QString& sql, const QVariantList& binds) const {
  Lease l(*this, sql, binds);
  return l.query().next() ? l.query().value(0) : QVariant();
}

int Database::exec(const QString& sql, const QVariantList& binds) const {
  Lease l(*this, sql, binds);
  return l.query().numRowsAffected();
}

qint64 Database::insert(const QString& table, const Row& values) const {
  QString sql;
  QVariantList binds;
  if (values.isEmpty()) {
    sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table));
  } else {
    QStringList cols, marks;
    for (int i = 0; i < values.size(); ++i) {
      cols << quoteName(values.columns()[i]);
      marks << QStringLiteral("?");
      binds << values.at(i);
    }
    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quoteName(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  }
  Lease l(*this, sql, binds);
  return l.query().lastInsertId().toLongLong();
}

int Database::update(const QString& table, const QString& keyColumn, const QVariant& key,
                     const Row& changed) const {
  if (changed.isEmpty()) return 0;
  QStringList sets;
  QVariantList binds;
  for (int i = 0; i < changed.size(); ++i) {
    sets << quoteName(changed.columns()[i]) + QStringLiteral("=?");
    binds << changed.at(i);
  }
  binds << key;
  return exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                  .arg(quoteName(table), sets.join(QLatin1Char(',')), quoteName(keyColumn)),
              binds);
}

int Database::remove(const QString& table, const QString& keyColumn, const QVariant& key) const {
  return exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoteName(table), quoteName(keyColumn)),
              {key});
}

bool Database::hasTable(const QString& table) const {
  return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE %1")
                    .arg(textorder::kCollation),
                {table})
             .toInt() > 0;
}

QStringList Database::columns(const QString& table) const {
  QStringList out;
  for (const Row& r : rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
    out << r.text(QStringLiteral("name"));
  return out;
}

namespace {

// Inside a transaction already (a long run's batch): the work becomes a
// savepoint of it, so that its failure takes back only its own writes.
const QString kNested = QStringLiteral("quarnel_nested");

bool insideTransaction(const QSqlDatabase& db) {
  sqlite3* raw = rawHandle(db);
  return raw && sqlite3_get_autocommit(raw) == 0;
}

void nested(const Database& self, const std::function<void()>& work, bool keepDone) {
  self.exec(QStringLiteral("SAVEPOINT ") + kNested);
  try {
    work();
  } catch (...) {
    // The engine may have given up the whole transaction (a full disk): then
    // there is no savepoint left to go back to, and the caller hears of that.
    if (insideTransaction(self.connection())) {
      try {
        if (!keepDone) self.exec(QStringLiteral("ROLLBACK TO ") + kNested);
        self.exec(QStringLiteral("RELEASE ") + kNested);
      } catch (const DbError&) {
      }
    }
    throw;
  }
  self.exec(QStringLiteral("RELEASE ") + kNested);
}

}  // namespace

void Database::transaction(const std::function<void()>& work) const {
  QSqlDatabase db = connection();
  if (insideTransaction(db)) return nested(*this, work, false);
  beginTransaction(db, path());
  try {
    work();
  } catch (...) {
    db.rollback();
    throw;
  }
  if (!db.commit()) {
    QSqlError e = db.lastError();
    db.rollback();
    throwSql(e, path());
  }
}

void Database::transactionKeepingDone(const std::function<void()>& work) const {
  QSqlDatabase db = connection();
  if (insideTransaction(db)) return nested(*this, work, true);
  beginTransaction(db, path());
  try {
    work();
  } catch (...) {
    // The caller hears of the first error, not of a commit that fails after it.
    if (!db.commit()) db.rollback();
    throw;
  }
  if (!db.commit()) {
    QSqlError e = db.lastError();
    db.rollback();
    throwSql(e, path());
  }
}

bool Database::inTransaction() const { return d_ && insideTransaction(connection()); }

void Database::makeDurable() const {
  sqlite3* raw = rawHandle(connection());
  const bool wal = scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
  sqlite3_file* log = nullptr;
  if (wal && raw && sqlite3_file_control(raw, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
      log->pMethods) {
    const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK)
      throw DbError(DbErrorKind::Other, QStringLiteral("De database %1 kan niet naar schijf geschreven worden.").arg(path()), rc & 0xff);
    return;
  }
  scalar(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
}

Database::Statement Database::prepare(const QString& sql) const {
  Statement st;
  st.path_ = path();
  st.q_ = std::make_shared<QSqlQuery>(connection());
  st.q_->setForwardOnly(true);
  if (!st.q_->prepare(sql)) throwSql(st.q_->lastError(), st.path_);
  return st;
}

namespace {
void runPrepared(QSqlQuery& q, const QString& path, const QVariantList& binds) {
  for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
  if (!q.exec()) {
    const QSqlError e = q.lastError();
    q.finish();
    throwSql(e, path);
  }
}
}  // namespace

int Database::Statement::exec(const QVariantList& binds) const {
  runPrepared(*q_, path_, binds);
  const int n = q_->numRowsAffected();
  q_->finish();
  return n;
}

QVariant Database::Statement::scalar(const QVariantList& binds) const {
  runPrepared(*q_, path_, binds);
  QVariant v = q_->next() ? q_->value(0) : QVariant();
  q_->finish();  // no read left open on the connection
  return v;
}

namespace {

sqlite3* handleOf(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
    return *static_cast<sqlite3* const*>(handle.data());
  return nullptr;
}

// A file name as an SQLite URI that opens it read only: every byte but the
// plain ones written as %HH, so that "?", "#" and "%" in a name stay part of it.
QString readOnlyUri(const QString& path) {
  const QByteArray bytes = QFileInfo(path).absoluteFilePath().toUtf8();
  QString uri = QStringLiteral("file://");
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
        c == '-' || c == '_' || c == '~')
      uri += QLatin1Char(static_cast<char>(c));
    else
      uri += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
  }
  return uri + QStringLiteral("?mode=ro");
}

int stopRequested(void* flag) { return static_cast<const std::atomic_bool*>(flag)->load() ? 1 : 0; }

}  // namespace

void Database::attachReadOnly(const QString& path, const QString& schemaName) const {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile())
    throw DbError(DbErrorKind::Missing, QStringLiteral("Het bestand %1 bestaat niet.").arg(path));
  if (tooSmallForSqlite(info))
    throw DbError(DbErrorKind::NotADatabase,
                  QStringLiteral("Het bestand %1 is geen database van dit programma.").arg(path));
  exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteName(schemaName)), {readOnlyUri(path)});
  // The attached file is read at once, so that a damaged one fails here.
  try {
    scalar(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master").arg(quoteName(schemaName)));
  } catch (const DbError&) {
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteName(schemaName)));
    throw;
  }
}

void Database::interruptWhen(const std::atomic_bool* stop) const {
  sqlite3* raw = handleOf(connection());
  if (!raw) return;
  if (stop)
    sqlite3_progress_handler(raw, 1000, stopRequested, const_cast<std::atomic_bool*>(stop));
  else
    sqlite3_progress_handler(raw, 0, nullptr, nullptr);
}
