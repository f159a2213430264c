#include "core/Database.h"
#include "core/DatabaseEngine.h"

#include "core/FileSystem.h"
#include "core/FileUtility.h"
#include "core/SideFiles.h"
#include "core/SystemText.h"
#include "core/WriteRefusal.h"
#include "core/TextOrderFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <QDateTime>
#include <QDeadlineTimer>
#include <algorithm>
#include <iterator>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <sqlite3.h>
#include <unordered_map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void appendQuoted(QString& sql, const QString& name) {
  bool bracket = name.isEmpty();
  for (const QChar c : name) bracket = bracket || c == QLatin1Char(']') || c == QLatin1Char('[');
  if (bracket) throw DbError(DbErrorKind::Other, QStringLiteral("Ongeldige kolomnaam: %1").arg(name));
  sql += QLatin1Char('[');
  sql += name;
  sql += QLatin1Char(']');
}

QString quoteName(const QString& name) {
  QString out;
  out.reserve(name.size() + 2);
  appendQuoted(out, name);
  return out;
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

// Why the program may not write the file (the C library's error number), 0
// when it may. Asked without opening it, for the reason tooSmallForSqlite
// gives.
int writeRefusalOf(const QString& path) {
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0 ? 0 : errno;
}

[[noreturn]] void refuseUnwritableFile(const QString& file, const QString& database, const QString& reason) {
  throw DbError(DbErrorKind::ReadOnly,
                QStringLiteral("Het bestand %1 kan niet beschreven worden (%2): de database %3 heeft er "
                               "schrijfrechten op nodig en kan niet geopend worden.")
                    .arg(file, reason, database));
}

[[noreturn]] void refuseUnwritableFile(const QString& file, const QString& database, int err) {
  refuseUnwritableFile(file, database, systemtext::ofErrno(err));
}

// A side file SQLite would not open (a symbolic link): the opening fails
// with SQLite's bare "unable to open", which names neither it nor why.
void refuseUnopenable(const sidefiles::Refusal& refused, const QString& database) {
  if (!refused.opening) return;
  throw DbError(DbErrorKind::Other,
                QStringLiteral("Het bestand %1 kan niet gebruikt worden (%2): de database %3 kan niet geopend worden.")
                    .arg(refused.file, refused.reason, database));
}

// The file, and on a network folder the write-ahead log and its index
// beside it where a program left them: SQLite opens a file it may not write
// for reading, without an error, and a connection could then read and never
// write. On a local disk the side files are sidefiles::prepare's.
void refuseUnlessWritable(const QString& path, bool sideFilesToo) {
  const QString name = QFileInfo(path).fileName();
  const QString real = sidefiles::databaseFileOf(path);
  for (const QString& file : {path, real + QStringLiteral("-wal"), real + QStringLiteral("-shm")}) {
    if (file != path && !sideFilesToo) break;
    const int err = writeRefusalOf(file);
    if (err != 0 && !(err == ENOENT && file != path)) refuseUnwritableFile(file, name, err);
  }
}

// Openings of this process go one at a time from the making of the side
// files up to the first read that opens them: a file this process makes and
// closes must not be one another of its connections has opened meanwhile
// (closing it would drop that connection's locks on it).
std::mutex& openingLock() {
  static std::mutex m;
  return m;
}

// A long statement's progress handler: it ends the statement once the flag is set.
int stopRequested(void* flag) { return static_cast<const std::atomic_bool*>(flag)->load() ? 1 : 0; }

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
class DirectCache {
 public:
  struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
  };
  static constexpr int kMost = 64;

  ~DirectCache() { clear(); }
  Entry* find(const QString& sql) {
    const auto it = entries_.find(sql);
    return it == entries_.end() || it->second.busy ? nullptr : &it->second;
  }
  Entry* keep(const QString& sql, sqlite3_stmt* stmt) {
    if (entries_.size() >= kMost) {
      for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.busy) {
          ++it;
        } else {
          sqlite3_finalize(it->second.stmt);
          it = entries_.erase(it);
        }
      }
    }
    if (entries_.count(sql)) return nullptr;
    Entry& e = entries_[sql];
    e.stmt = stmt;
    return &e;
  }
  void clear() {
    for (auto& [sql, e] : entries_) sqlite3_finalize(e.stmt);
    entries_.clear();
  }
  void swap(DirectCache& other) { entries_.swap(other.entries_); }
  bool holds(sqlite3_stmt* st) const {
    return std::any_of(entries_.begin(), entries_.end(), [st](const auto& e) { return e.second.stmt == st; });
  }

 private:
  std::unordered_map<QString, Entry> entries_;
};

}  // namespace

struct Database::Impl {
  QString connectionName;  // empty while the connection is let go
  QString path;
  // How it was asked to be opened, for each opening again.
  Access access = Access::AsTheFileAllows;
  QStringList requiredTables;
  // The file the path named at the opening (its device and number).
  dev_t device = 0;
  ino_t number = 0;
  // What kept a connection that would have written from writing: a side
  // file of the database (sidefiles::Refusal); empty otherwise.
  QString refusedFile;
  QString refusal;
  // Why the connection, let go, could not be opened again the last time.
  QString takeBackFailure;
  QStringList settings;  // run again at each opening again
  int keptInPlace = 0;    // a run walks on it: an opening again does not replace it
  const std::atomic_bool* stop = nullptr;
  DirectCache direct;
  // The last insert's statement: a run inserts row after row with the same
  // columns, so its text is built once.
  struct {
    QString table;
    QStringList columns;
    QString sql;
  } lastInsert;
  ~Impl() { closeConnection(); }
  void closeConnection() {
    if (connectionName.isEmpty()) return;
    direct.clear();  // before the connection goes
    {
      QSqlDatabase db = QSqlDatabase::database(connectionName, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    connectionName.clear();
    lastInsert = {};
  }
  // Takes the connection of a new opening of the same file in place of its
  // own (which goes with `fresh`).
  void adopt(Impl& fresh) {
    std::swap(connectionName, fresh.connectionName);
    direct.swap(fresh.direct);
    std::swap(lastInsert, fresh.lastInsert);
    refusedFile = fresh.refusedFile;
    refusal = fresh.refusal;
    device = fresh.device;
    number = fresh.number;
    takeBackFailure.clear();
  }
};

namespace {

[[noreturn]] void throwSql(const QSqlError& e, const QString& path) {
  const QString text = e.databaseText();
  const QString code = e.nativeErrorCode();
  // SQLite's primary result code: the low byte of an extended one.
  const int engine = code.toInt() & 0xff;
  if (text.contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive) || code == "2067" ||
      code == "1555") {
    const QString columns = systemtext::uniqueColumnsOf(text);
    throw DbError(DbErrorKind::Duplicate,
                  columns.isEmpty() ? QStringLiteral("Deze waarde bestaat reeds.")
                                    : QStringLiteral("Deze waarde bestaat reeds in %1.").arg(columns),
                  engine);
  }
  if (engine == SQLITE_BUSY || engine == SQLITE_LOCKED || text.contains(QLatin1String("locked"), Qt::CaseInsensitive))
    throw DbError(DbErrorKind::Busy,
                  QStringLiteral("De database %1 is in gebruik door een ander programma.").arg(path), engine);
  if (engine == SQLITE_READONLY || text.contains(QLatin1String("readonly"), Qt::CaseInsensitive)) {
    // The engine's reason where it says more than that the file cannot be
    // written (a journal left to roll back, a file moved away).
    const int extended = code.toInt();
    const bool more = (extended & 0xff) == SQLITE_READONLY && extended != SQLITE_READONLY;
    throw DbError(DbErrorKind::ReadOnly,
                  more ? QStringLiteral("De database %1 kan niet beschreven worden: %2.")
                             .arg(path, systemtext::ofSqlite(extended, text))
                       : QStringLiteral("De database %1 kan niet beschreven worden.").arg(path),
                  SQLITE_READONLY);
  }
  if (engine == SQLITE_NOTADB || engine == SQLITE_CORRUPT || text.contains(QLatin1String("not a database")))
    throw DbError(DbErrorKind::NotADatabase,
                  QStringLiteral("Het bestand %1 is geen geldige database.").arg(path), engine);
  const QString why = systemtext::ofSqlError(e);
  if (engine == SQLITE_CANTOPEN)
    throw DbError(DbErrorKind::Other, QStringLiteral("De database %1 kan niet geopend worden (%2).").arg(path, why),
                  engine);
  throw DbError(DbErrorKind::Other, QStringLiteral("Databasefout in %1: %2.").arg(path, why), engine);
}

// Takes the transaction back, unless the engine did so itself already (an
// error such as a full disk or an I/O error can end it).
void rollBack(QSqlDatabase& db) {
  sqlite3* raw = rawHandle(db);
  if (!raw) {
    db.rollback();
    return;
  }
  if (sqlite3_get_autocommit(raw) == 0) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Commits on SQLite's own interface: Qt's commit keeps the engine's message
// but not its result code, and the user must hear the engine's reason (a
// full disk, a write the disk refused), not that of a wrong command. A
// commit the engine refused is taken back, as far as the engine left it open.
void commit(QSqlDatabase& db, const QString& path) {
  sqlite3* raw = rawHandle(db);
  if (!raw) {
    if (!db.commit()) {
      const QSqlError e = db.lastError();
      db.rollback();
      throwSql(e, path);
    }
    return;
  }
  if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
  const int code = sqlite3_extended_errcode(raw);
  const QString reason = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(raw)));
  rollBack(db);
  throwSql(QSqlError(QStringLiteral("Unable to commit transaction"), reason, QSqlError::TransactionError,
                     QString::number(code)),
           path);
}

// A file on a network folder that is still in WAL mode after the switch to a
// rollback journal (another station holds it open so, or a station on the
// folder's own machine opened it as a local file) is not used: the log's
// shared memory does not reach over the network, and writing on would damage
// the file.
void refuseWalOnNetwork(QSqlDatabase& db, const QString& path) {
  QSqlQuery now(db);
  if (!now.exec(QStringLiteral("PRAGMA journal_mode")) || !now.next()) return;
  if (now.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) return;
  throw DbError(DbErrorKind::Busy,
                QStringLiteral("De database %1 ligt in een netwerkmap maar wordt elders nog in WAL-modus gebruikt "
                               "(door een werkstation op de computer van die map, of door een ander programma). "
                               "Zo gedeeld kan de database beschadigd raken: ze wordt niet geopend. Sluit het "
                               "programma op de andere werkstations en probeer opnieuw.")
                    .arg(path),
                SQLITE_BUSY);
}

bool isWal(QSqlDatabase& db) {
  QSqlQuery now(db);
  return now.exec(QStringLiteral("PRAGMA journal_mode")) && now.next() &&
         now.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

// The connection's busy timeout, as the engine keeps it.
int busyTimeoutOf(sqlite3* raw) {
  int ms = 0;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(raw, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    ms = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return ms;
}

// Files attached to the connection besides its own (and the temporary one):
// its transactions read them too.
bool attachesFiles(sqlite3* raw) { return sqlite3_db_name(raw, 2) != nullptr; }

// A begin of a connection with attached files waits as the busy timeout
// does (growing sleeps, up to the deadline), but never for an attached
// file's lock once it holds its own file's write lock (core/WriteLocks.h):
// it gives up, lets go and waits for that file alone.
struct WaitAlone {
  sqlite3* raw;
  QDeadlineTimer deadline;
};

int waitAlone(void* arg, int count) {
  const auto* w = static_cast<const WaitAlone*>(arg);
  if (sqlite3_txn_state(w->raw, "main") == SQLITE_TXN_WRITE) return 0;
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  const qint64 left = w->deadline.remainingTime();
  if (left <= 0) return 0;
  const int delay = kDelays[std::min<int>(count, int(std::size(kDelays)) - 1)];
  ::usleep(static_cast<useconds_t>(std::min<qint64>(delay, left)) * 1000);
  return 1;
}

QSqlError engineError(sqlite3* raw, const QString& what) {
  return QSqlError(what, QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(raw))), QSqlError::TransactionError,
                   QString::number(sqlite3_extended_errcode(raw)));
}

// Opens a transaction that takes the file's write lock at once, waiting
// for another connection's at most waitMs (the busy timeout's when
// negative): a transaction that read first and writes later cannot wait
// then (SQLite refuses it at once, as its reading may be stale). With a
// rollback journal, where othersOut asks for it or attached files are read
// in it, the lock keeps the readers out too (EXCLUSIVE): its commit then
// waits for nobody while it holds another lock. The attached files are
// locked for reading in the same step.
void beginWrite(QSqlDatabase& db, const QString& path, int waitMs, bool othersOut) {
  sqlite3* raw = rawHandle(db);
  const bool attached = attachesFiles(raw);
  const char* sql = (othersOut || attached) && !isWal(db) ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
  if (!attached) {
    const int own = waitMs < 0 ? 0 : busyTimeoutOf(raw);
    if (waitMs >= 0) sqlite3_busy_timeout(raw, waitMs);
    const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    const QSqlError e = rc == SQLITE_OK ? QSqlError() : engineError(raw, QStringLiteral("Unable to begin transaction"));
    if (waitMs >= 0) sqlite3_busy_timeout(raw, own);
    if (rc != SQLITE_OK) throwSql(e, path);
    return;
  }
  const int own = busyTimeoutOf(raw);
  WaitAlone wait{raw, QDeadlineTimer(waitMs < 0 ? own : waitMs)};
  for (;;) {
    sqlite3_busy_handler(raw, waitAlone, &wait);
    const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    const QSqlError e = rc == SQLITE_OK ? QSqlError() : engineError(raw, QStringLiteral("Unable to begin transaction"));
    sqlite3_busy_timeout(raw, own);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xff) != SQLITE_BUSY || wait.deadline.hasExpired()) throwSql(e, path);
    // An attached file held (another connection commits it): waited for
    // alone, by a read of it that ends at once, and then all again.
    sqlite3_busy_timeout(raw, int(wait.deadline.remainingTime()));
    for (int i = 2; const char* name = sqlite3_db_name(raw, i); ++i) {
      const QByteArray read =
          "SELECT 1 FROM \"" + QByteArray(name).replace('"', "\"\"") + "\".sqlite_master LIMIT 1";
      sqlite3_exec(raw, read.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(raw, own);
  }
}

// Opens a transaction of its own: a write transaction (beginWrite) on a
// file it may write, a plain one that reads on a connection that cannot.
void beginTransaction(QSqlDatabase& db, const QString& path) {
  sqlite3* raw = rawHandle(db);
  if (!raw || sqlite3_db_readonly(raw, "main") != 0) {
    if (!db.transaction()) throwSql(db.lastError(), path);
    return;
  }
  beginWrite(db, path, -1, false);
}

}  // namespace

QString Database::journalModeFor(const QString& path) {
  // SQLite keeps its journal beside the file itself, where path is a link.
  const QString folder = QFileInfo(sidefiles::databaseFileOf(path)).absolutePath();
  return filesystem::networkFileSystemOf(folder).isEmpty() ? QStringLiteral("WAL") : QStringLiteral("DELETE");
}

namespace {

// Which file a path names now: its device and number; false where there is none.
bool fileIdOf(const QString& path, dev_t& device, ino_t& number) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  device = st.st_dev;
  number = st.st_ino;
  return true;
}

// Why the file a connection opened can no longer be written through it,
// whatever the rights: the path names no file now, or another one; empty
// when it names the same.
QString fileGone(const QString& path, dev_t device, ino_t number) {
  dev_t nowDevice = 0;
  ino_t nowNumber = 0;
  if (!fileIdOf(path, nowDevice, nowNumber))
    return QStringLiteral("het bestaat niet meer: het werd verplaatst of verwijderd nadat het geopend werd");
  if (nowDevice != device || nowNumber != number)
    return QStringLiteral("er staat een ander bestand in zijn plaats dan het bestand dat geopend werd");
  return {};
}

// Whether the path names no file now.
bool noFileAt(const QString& path) {
  dev_t device = 0;
  ino_t number = 0;
  return !fileIdOf(path, device, number);
}

}  // namespace

Database Database::open(const QString& path, const QStringList& requiredTables) {
  return opened(openFile(path, requiredTables, Access::AsTheFileAllows), requiredTables, Access::AsTheFileAllows);
}

Database Database::openForReading(const QString& path, const QStringList& requiredTables) {
  return opened(openFile(path, requiredTables, Access::Reading), requiredTables, Access::Reading);
}

Database Database::openForWriting(const QString& path, const QStringList& requiredTables) {
  return opened(openFile(path, requiredTables, Access::Writing), requiredTables, Access::Writing);
}

Database Database::opened(Database db, const QStringList& requiredTables, Access access) {
  // An opening that could only read opened the file for reading in the end:
  // each opening again asks for what was asked at first.
  db.d_->access = access;
  db.d_->requiredTables = requiredTables;
  return db;
}

bool Database::isLetGo() const { return d_ && d_->connectionName.isEmpty(); }

bool Database::canLetGo() const {
  if (!d_ || d_->connectionName.isEmpty()) return true;
  const QSqlDatabase db = QSqlDatabase::database(d_->connectionName, false);
  sqlite3* raw = rawHandle(db);
  if (!raw) return true;
  if (sqlite3_get_autocommit(raw) == 0) return false;  // a transaction is open
  // A statement someone prepared on it (a run's, a stream of rows): it would
  // lose it. The connection's own cache starts afresh.
  for (sqlite3_stmt* st = sqlite3_next_stmt(raw, nullptr); st; st = sqlite3_next_stmt(raw, st))
    if (!d_->direct.holds(st)) return false;
  return true;
}

bool Database::letGo() const {
  if (!canLetGo()) return false;
  if (d_) d_->closeConnection();
  return true;
}

void Database::takeBack() const {
  if (!isLetGo()) return;
  openAgain();
}

void Database::openAgain() const {
  if (!d_) throw DbError(DbErrorKind::Other, QStringLiteral("De database is niet geopend."));
  Database fresh;
  try {
    try {
      fresh = openFile(d_->path, d_->requiredTables, d_->access);
    } catch (const DbError& e) {
      // The file it had open moved away since (while the connection was let
      // go): said so, not as a file that never was.
      if (e.kind() != DbErrorKind::Missing || !noFileAt(d_->path)) throw;
      throw DbError(DbErrorKind::Missing,
                    QStringLiteral("Het bestand %1 kan niet geopend worden (%2).")
                        .arg(d_->path, fileGone(d_->path, d_->device, d_->number)));
    }
  } catch (const DbError& e) {
    if (isLetGo()) d_->takeBackFailure = e.message();
    throw;
  }
  // The current connection stays where something runs on it (a run's
  // transaction or statements, or a run between its steps): only the
  // reason is the new one's.
  if (!isLetGo() && (!canLetGo() || d_->keptInPlace > 0)) {
    d_->refusedFile = fresh.d_->refusedFile;
    d_->refusal = fresh.d_->refusal;
    return;
  }
  sqlite3* raw = rawHandle(fresh.connection());
  for (const QString& sql : d_->settings) sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (d_->stop) sqlite3_progress_handler(raw, 1000, stopRequested, const_cast<std::atomic_bool*>(d_->stop));
  d_->adopt(*fresh.d_);  // the old connection goes with fresh
}

void Database::keepInPlace(bool keep) const {
  if (d_) d_->keptInPlace += keep ? 1 : -1;
}

void Database::keepSetting(const QString& sql) const {
  exec(sql);
  if (!d_->settings.contains(sql)) d_->settings << sql;
}

QStringList Database::filesOpen() const {
  QStringList files;
  if (!d_ || isLetGo()) return files;
  for (const Row& r : rows(QStringLiteral("PRAGMA database_list")))
    if (!r.text(QStringLiteral("file")).isEmpty()) files << r.text(QStringLiteral("file"));
  return files;
}

namespace {

constexpr int kOpeningAttempts = 5;
constexpr int kBusyTimeoutMs = 5000;

// Whether the connection can begin to write, in SQLite's own word. SQLite
// keeps one index of the write-ahead log per process, opened as the first of
// the process's connections to the file could open it: one opened for reading
// only keeps every later connection of the process from writing for as long
// as any of them keeps it. Asked without waiting for another station's write.
bool beginsWriting(sqlite3* raw) {
  sqlite3_busy_timeout(raw, 0);
  const int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return (rc & 0xff) != SQLITE_READONLY;
}

}  // namespace

Database Database::openFile(const QString& path, const QStringList& requiredTables, Access access, int attempt) {
  QFileInfo info(path);
  if (!info.exists() || !info.isFile())
    throw DbError(DbErrorKind::Missing, QStringLiteral("Het bestand %1 bestaat niet.").arg(path));
  if (tooSmallForSqlite(info))
    throw DbError(DbErrorKind::NotADatabase,
                  QStringLiteral("Het bestand %1 is geen database van dit programma.").arg(path));
  // SQLite writes its journal files beside the file itself, where the path is a link.
  const QString folder = QFileInfo(sidefiles::databaseFileOf(path)).absolutePath();
  if (!folderWritable(folder))
    throw DbError(DbErrorKind::ReadOnly,
                  QStringLiteral("In de map %1 kan niet geschreven worden: de database %2 heeft daar "
                                 "schrijfrechten nodig en kan niet geopend worden.")
                      .arg(folder, info.fileName()));
  refuseUnopenable(sidefiles::journalNotAFile(path), info.fileName());
  const QString journalMode = journalModeFor(path);
  const bool wal = journalMode == QLatin1String("WAL");
  if (access == Access::Writing) refuseUnlessWritable(path, !wal);
  bool writable = access == Access::Writing || (access == Access::AsTheFileAllows && info.isWritable());

  // The side files of the write-ahead log, before SQLite makes them (a
  // reader's would keep others from writing) and after its first read.
  std::unique_lock<std::mutex> opening(openingLock(), std::defer_lock);
  sidefiles::Refusal refused;
  if (wal) {
    opening.lock();
    refused = sidefiles::prepare(path, writable);
    refuseUnopenable(refused, info.fileName());
    if (refused.refused() && access == Access::Writing)
      refuseUnwritableFile(refused.file, info.fileName(), refused.reason);
    if (refused.refused()) writable = false;
  }

  static std::atomic<int> counter{0};
  auto impl = std::make_shared<Impl>();
  impl->connectionName = QStringLiteral("quarnel-%1").arg(++counter);
  impl->path = path;
  impl->refusedFile = refused.file;
  impl->refusal = refused.reason;

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), impl->connectionName);
  db.setDatabaseName(path);
  // URI file names let a connection attach another file read only (attachReadOnly).
  const QString timeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(kBusyTimeoutMs);
  db.setConnectOptions(writable ? timeout : timeout + QStringLiteral(";QSQLITE_OPEN_READONLY"));
  if (!db.open()) throwSql(db.lastError(), path);

  sqlite3* raw = rawHandle(db);
  if (!raw || textorder::registerFunctions(raw) != SQLITE_OK)
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("De tekstvolgorde kan niet ingesteld worden voor %1.").arg(path));
  // The rights may have changed since they were asked.
  if (access == Access::Writing && sqlite3_db_readonly(raw, "main") != 0) {
    refuseUnlessWritable(path, !wal);
    refuseUnwritableFile(path, info.fileName(), EACCES);
  }

  Database result;
  result.d_ = impl;
  fileIdOf(path, impl->device, impl->number);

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
    mode.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journalMode));
  }
  if (!wal) refuseWalOnNetwork(db, path);
  if (wal) {
    // A file switched to WAL mode just now has its log open from the next read.
    QSqlQuery read(db);
    read.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    read.finish();
    sidefiles::Refusal late = sidefiles::settle(path, writable);
    const bool heldForReading = !late.refused() && writable && !beginsWriting(raw);
    if (heldForReading) late = sidefiles::heldForReading(path);
    opening.unlock();
    // Made or changed by another station between the two looks (SQLite sets
    // an empty side file it opens to the database file's mode bits, which
    // narrows its ACL until that station gives it back): this connection may
    // have opened it for reading only. Opened again, a few times; not for an
    // index this process holds, which stays as it is while it is held.
    if (late.refused()) {
      result.close();
      if (!heldForReading && attempt < kOpeningAttempts) {
        ::usleep(20000);
        return openFile(path, requiredTables, access, attempt + 1);
      }
      if (access == Access::Writing) refuseUnwritableFile(late.file, info.fileName(), late.reason);
      Database reading = openFile(path, requiredTables, Access::Reading);
      reading.d_->refusedFile = late.file;
      reading.d_->refusal = late.reason;
      return reading;
    }
  }
  // With a rollback journal a commit ends by deleting the journal; at FULL
  // SQLite does not sync the folder after that, and a power cut can bring the
  // journal back as a hot one that rolls the commit back. EXTRA syncs it.
  if (writable && !isWal(db)) {
    QSqlQuery extra(db);
    extra.exec(QStringLiteral("PRAGMA synchronous=EXTRA"));
  }
  textorder::bringUpToDate(raw, path, writable);
  return result;
}

bool Database::writableNow(const QString& path) { return writeRefusalOf(path) == 0; }

QString Database::path() const { return d_ ? d_->path : QString(); }

bool Database::canWrite() const {
  if (!d_) return false;
  try {
    takeBack();
  } catch (const DbError&) {
    return false;  // writeRefusal() says why
  }
  sqlite3* raw = rawHandle(connection());
  return raw && sqlite3_db_readonly(raw, "main") == 0;
}

QSqlDatabase Database::connection() const {
  if (!d_) throw DbError(DbErrorKind::Other, QStringLiteral("De database is niet geopend."));
  takeBack();
  return QSqlDatabase::database(d_->connectionName, false);
}

// The connection's statements, run on SQLite's own interface: Qt's binding
// names every placeholder and rebuilds the result's record at each run, which
// costs more than a row of a long run itself. Values are bound and read back
// exactly as Qt's SQLite driver does, so what is stored and read is the same
// either way.
class Database::Lease {
 public:
  struct Ran {
    QVariant first;  // the first column of the first row; invalid without a row
    int changes = 0;
    qint64 lastId = 0;
  };
  static Ran direct(const Database& owner, const QString& sql, const QVariantList& binds);
  static Ran runOnce(sqlite3* raw, sqlite3_stmt* st, const QVariantList& binds, const QString& path);
  static Ran prepared(QSqlQuery& q, const QVariantList& binds, const QString& path);
  static QVector<Row> directRows(const Database& owner, const QString& sql, const QVariantList& binds);
  static Database::Impl& implOf(const Database& owner) {
    if (!owner.d_) throw DbError(DbErrorKind::Other, QStringLiteral("De database is niet geopend."));
    return *owner.d_;
  }

 private:
  template <typename Run>
  static auto withDirect(const Database& owner, const QString& sql, Run run);
  static void bindAll(sqlite3* raw, sqlite3_stmt* st, const QVariantList& binds, const QString& path);
};

namespace {

// Bound as Qt's SQLite driver binds: a null value (a null text, an invalid
// date) as NULL, numbers as numbers, text as UTF-16, anything else as its text.
bool nullForBinding(const QVariant& v) {
  if (v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QUuid: return static_cast<const QUuid*>(v.constData())->isNull();
    default: return false;
  }
}

int bindText(sqlite3_stmt* st, int i, const QString& text) {
  return sqlite3_bind_text16(st, i, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

int bindOne(sqlite3_stmt* st, int i, const QVariant& v) {
  if (nullForBinding(v)) return sqlite3_bind_null(st, i);
  switch (v.userType()) {
    case QMetaType::QByteArray: {
      const auto* b = static_cast<const QByteArray*>(v.constData());
      return sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime: return bindText(st, i, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return bindText(st, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString: {
      const auto* t = static_cast<const QString*>(v.constData());  // lives as long as the binding
      return sqlite3_bind_text16(st, i, t->constData(), int(t->size() * sizeof(QChar)), SQLITE_STATIC);
    }
    default: return bindText(st, i, v.toString());
  }
}

// A column read as Qt's SQLite driver reads it (NULL as a null text).
QVariant columnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default:
      return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, i)),
                     sqlite3_column_bytes16(st, i) / int(sizeof(QChar)));
  }
}

[[noreturn]] void throwEngine(sqlite3* raw, const QString& what, int code, const QString& path) {
  throwSql(QSqlError(what, QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(raw))),
                     QSqlError::StatementError, QString::number(code)),
           path);
}

}  // namespace

void Database::Lease::bindAll(sqlite3* raw, sqlite3_stmt* st, const QVariantList& binds, const QString& path) {
  if (sqlite3_bind_parameter_count(st) != binds.size())
    throwSql(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError), path);
  for (int i = 0; i < binds.size(); ++i) {
    const int rc = bindOne(st, i + 1, binds[i]);
    if (rc != SQLITE_OK) throwEngine(raw, QStringLiteral("Unable to bind parameters"), rc, path);
  }
}

// Binds the values, steps once and keeps what the callers read: the first
// value, the rows changed, the last row added. The caller resets the statement.
Database::Lease::Ran Database::Lease::runOnce(sqlite3* raw, sqlite3_stmt* st, const QVariantList& binds,
                                              const QString& path) {
  bindAll(raw, st, binds, path);
  Ran out;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_count(st) > 0) out.first = columnValue(st, 0);
  } else if (rc != SQLITE_DONE) {
    sqlite3_reset(st);
    throwEngine(raw, QStringLiteral("Unable to fetch row"), sqlite3_extended_errcode(raw), path);
  }
  out.changes = sqlite3_changes(raw);
  out.lastId = sqlite3_last_insert_rowid(raw);
  return out;
}

template <typename Run>
auto Database::Lease::withDirect(const Database& owner, const QString& sql, Run run) {
  Database::Impl& impl = implOf(owner);
  sqlite3* raw = rawHandle(owner.connection());
  if (!raw) throw DbError(DbErrorKind::Other, QStringLiteral("Databasefout in %1").arg(impl.path));
  DirectCache::Entry* entry = impl.direct.find(sql);
  sqlite3_stmt* own = nullptr;  // when the cached one is in use
  if (!entry) {
    sqlite3_stmt* st = nullptr;
    const char16_t* tail = nullptr;
    const int rc = sqlite3_prepare16_v3(raw, sql.constData(), int((sql.size() + 1) * sizeof(QChar)),
                                        SQLITE_PREPARE_PERSISTENT, &st, reinterpret_cast<const void**>(&tail));
    if (rc != SQLITE_OK) {
      sqlite3_finalize(st);
      throwEngine(raw, QStringLiteral("Unable to execute statement"), rc, impl.path);
    }
    if (tail && !QStringView(tail, sql.constData() + sql.size() - reinterpret_cast<const QChar*>(tail)).trimmed().isEmpty()) {
      sqlite3_finalize(st);
      throwEngine(raw, QStringLiteral("Unable to execute multiple statements at a time"), SQLITE_MISUSE, impl.path);
    }
    if (!st) throw DbError(DbErrorKind::Other, QStringLiteral("Databasefout in %1: lege opdracht").arg(impl.path));
    entry = impl.direct.keep(sql, st);
    if (!entry) own = st;
  }
  sqlite3_stmt* st = own ? own : entry->stmt;
  if (entry) entry->busy = true;
  // Handed back reset, its values unbound, whatever happens.
  struct Release {
    sqlite3_stmt* st;
    DirectCache::Entry* entry;
    bool own;
    ~Release() {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
      if (entry) entry->busy = false;
      if (own) sqlite3_finalize(st);
    }
  } release{st, entry, own != nullptr};
  try {
    return run(raw, st, impl.path);
  } catch (const DbError& e) {
    // A write on a connection that can only read: which file keeps it from
    // writing, and why.
    if (e.kind() == DbErrorKind::ReadOnly && !owner.canWrite()) {
      const DbError refused = writeRefusedOn(owner);
      throw DbError(DbErrorKind::ReadOnly, refused.message(), e.engineCode());
    }
    throw;
  }
}

Database::Lease::Ran Database::Lease::direct(const Database& owner, const QString& sql, const QVariantList& binds) {
  return withDirect(owner, sql, [&](sqlite3* raw, sqlite3_stmt* st, const QString& path) {
    return runOnce(raw, st, binds, path);
  });
}

QVector<Row> Database::Lease::directRows(const Database& owner, const QString& sql, const QVariantList& binds) {
  return withDirect(owner, sql, [&](sqlite3* raw, sqlite3_stmt* st, const QString& path) {
    QVector<Row> out;
    bindAll(raw, st, binds, path);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      sqlite3_reset(st);
      throwEngine(raw, QStringLiteral("Unable to fetch row"), sqlite3_extended_errcode(raw), path);
    }
    const int n = sqlite3_column_count(st);
    // The rows share one set of names; a name the result repeats is one
    // column holding the later value, as Row::set would keep it.
    Row shape;
    shape.reserve(n);
    QVector<int> place(n);
    for (int i = 0; i < n; ++i) {
      const QString name =
          QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(st, i))).remove(QLatin1Char('"'));
      shape.set(name, QVariant());
      place[i] = shape.indexOf(name);
    }
    // As Qt's driver reads a result: an error after the first row ends it
    // without an error of its own.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
      Row r = shape;
      for (int i = 0; i < n; ++i) r.setAt(place[i], columnValue(st, i));
      out.append(std::move(r));
    }
    return out;
  });
}


QVector<Row> Database::rows(const QString& sql, const QVariantList& binds) const {
  return Lease::directRows(*this, sql, binds);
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
  return Lease::direct(*this, sql, binds).first;
}

int Database::exec(const QString& sql, const QVariantList& binds) const {
  return Lease::direct(*this, sql, binds).changes;
}

namespace {

QString insertSql(const QString& table, const QStringList& cols) {
  if (cols.isEmpty()) return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table));
  QString sql;
  qsizetype length = 40 + table.size();
  for (const QString& c : cols) length += c.size() + 5;
  sql.reserve(length);
  sql += QStringLiteral("INSERT INTO ");
  sql += quoteName(table);
  sql += QStringLiteral(" (");
  for (int i = 0; i < cols.size(); ++i) {
    if (i > 0) sql += QLatin1Char(',');
    appendQuoted(sql, cols[i]);
  }
  sql += QStringLiteral(") VALUES (");
  for (int i = 0; i < cols.size(); ++i) sql += i > 0 ? QLatin1String(",?") : QLatin1String("?");
  sql += QLatin1Char(')');
  return sql;
}

}  // namespace

qint64 Database::insert(const QString& table, const Row& values) const {
  auto& last = Lease::implOf(*this).lastInsert;
  if (last.sql.isEmpty() || last.table != table || last.columns != values.columns()) {
    last.sql = insertSql(table, values.columns());
    last.table = table;
    last.columns = values.columns();
  }
  const QString sql = last.sql;
  QVariantList binds;
  binds.reserve(values.size());
  for (int i = 0; i < values.size(); ++i) binds << values.at(i);
  return Lease::direct(*this, sql, binds).lastId;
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

using Written = dbengine::Written;

Written writtenBy(const QSqlDatabase& db) {
  sqlite3* raw = rawHandle(db);
  if (!raw) return {-1, -1};
  Written w{sqlite3_total_changes64(raw), 0};
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(raw, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    w.schema = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return w;
}

// Ends a transaction of its own: committed when it wrote, let go without a
// commit when it wrote nothing. With a rollback journal a commit waits
// until every other connection's read has ended, also with nothing to write
// (up to the busy timeout, and then fails): letting go never waits.
void endTransaction(QSqlDatabase& db, const QString& path, const Written& before) {
  if (rawHandle(db) && writtenBy(db) == before)
    rollBack(db);
  else
    commit(db, path);
}

}  // namespace

void Database::transaction(const std::function<void()>& work) const {
  QSqlDatabase db = connection();
  if (insideTransaction(db)) return nested(*this, work, false);
  beginTransaction(db, path());
  const Written before = writtenBy(db);
  try {
    work();
  } catch (...) {
    rollBack(db);
    throw;
  }
  endTransaction(db, path(), before);
}

namespace {

// A transaction of this connection that holds the file's write lock.
bool holdsWriteLock(const QSqlDatabase& db) {
  sqlite3* raw = rawHandle(db);
  return raw && sqlite3_txn_state(raw, "main") == SQLITE_TXN_WRITE;
}

}  // namespace

QString Database::writeRefusal() const {
  if (canWrite()) return {};
  if (isLetGo()) {
    // The file moved away since it was opened: said as for a connection that has it open.
    if (noFileAt(path())) return fileGone(path(), d_->device, d_->number);
    QString failure = d_->takeBackFailure;
    if (failure.endsWith(QLatin1Char('.'))) failure.chop(1);
    return QStringLiteral("het kan nu niet geopend worden: %1").arg(failure);
  }
  if (const QString gone = fileGone(path(), d_->device, d_->number); !gone.isEmpty()) return gone;
  if (!d_->refusedFile.isEmpty()) return sidefiles::refusalNow(path(), d_->refusedFile, d_->refusal);
  const int err = writeRefusalOf(path());
  return err != 0 ? systemtext::ofErrno(err) : QStringLiteral("het werd geopend om alleen te lezen");
}

DbError writeRefusedOn(const Database& db) {
  return DbError(DbErrorKind::ReadOnly,
                 QStringLiteral("Het bestand %1 kan niet beschreven worden (%2): de database %3 heeft er "
                                "schrijfrechten op nodig.")
                     .arg(db.unwritableFile(), db.writeRefusal(), QFileInfo(db.path()).fileName()));
}

QString Database::unwritableFile() const {
  if (canWrite()) return {};
  if (isLetGo() || !fileGone(path(), d_->device, d_->number).isEmpty()) return path();
  return d_->refusedFile.isEmpty() ? path() : d_->refusedFile;
}

void Database::underWriteLock(const std::function<void()>& work) const {
  if (!canWrite())
    throw DbError(DbErrorKind::ReadOnly,
                  QStringLiteral("Het bestand %1 kan niet beschreven worden (%2): het kan niet vergrendeld worden.")
                      .arg(unwritableFile(), writeRefusal()));
  const QSqlDatabase db = connection();
  if (insideTransaction(db) && !holdsWriteLock(db))
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("De database %1 is in een transactie die alleen leest en kan niet vergrendeld worden.")
                      .arg(path()));
  transaction([&] {
    // The engine's own word that the lock is held, not the way it was asked.
    if (!holdsWriteLock(db))
      throw DbError(DbErrorKind::ReadOnly,
                    QStringLiteral("De database %1 kan niet vergrendeld worden.").arg(path()));
    work();
  });
}

void Database::transactionKeepingDone(const std::function<void()>& work) const {
  QSqlDatabase db = connection();
  if (insideTransaction(db)) return nested(*this, work, true);
  beginTransaction(db, path());
  const Written before = writtenBy(db);
  try {
    work();
  } catch (...) {
    // The caller hears of the first error, not of a commit that fails after it.
    try {
      endTransaction(db, path(), before);
    } catch (const DbError&) {
    }
    throw;
  }
  endTransaction(db, path(), before);
}

bool Database::inTransaction() const { return d_ && !isLetGo() && insideTransaction(connection()); }

dbengine::Written dbengine::beginWriting(const Database& db, int waitMs, bool othersOut) {
  if (!db.canWrite()) throw writeRefusedOn(db);
  QSqlDatabase c = db.connection();
  beginWrite(c, db.path(), std::max(0, waitMs), othersOut);
  return writtenBy(c);
}

dbengine::Written dbengine::written(const Database& db) { return writtenBy(db.connection()); }

void dbengine::endWriting(const Database& db, const Written& before) {
  QSqlDatabase c = db.connection();
  endTransaction(c, db.path(), before);
}

void dbengine::rollBack(const Database& db) {
  QSqlDatabase c = db.connection();
  ::rollBack(c);
}

int dbengine::busyTimeoutMs(const Database& db) {
  sqlite3* raw = rawHandle(db.connection());
  return raw ? busyTimeoutOf(raw) : 0;
}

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
  if (wal) {
    scalar(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
    return;
  }
  // A rollback journal: the file as it is, through SQLite's own descriptor
  // (closing another one would drop this process's locks on the file), and
  // the folder, so that a journal whose deletion ended a commit stays deleted.
  sqlite3_file* file = nullptr;
  int rc = SQLITE_OK;
  if (raw && sqlite3_file_control(raw, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods)
    rc = file->pMethods->xSync(file, SQLITE_SYNC_FULL);
  if (rc == SQLITE_OK && fileutil::syncFolder(QFileInfo(path()).absolutePath()) != 0) rc = SQLITE_IOERR;
  if (rc != SQLITE_OK)
    throw DbError(DbErrorKind::Other, QStringLiteral("De database %1 kan niet naar schijf geschreven worden.").arg(path()), rc & 0xff);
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

namespace {

// The statement a prepared query holds, run directly as Lease::direct runs
// its own (Qt's binding costs more than a long run's row); nullptr when the
// driver gives none.
sqlite3_stmt* statementOf(const QSqlQuery& q) {
  const QVariant handle = q.result() ? q.result()->handle() : QVariant();
  if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
    return *static_cast<sqlite3_stmt* const*>(handle.data());
  return nullptr;
}

}  // namespace

Database::Lease::Ran Database::Lease::prepared(QSqlQuery& q, const QVariantList& binds, const QString& path) {
  sqlite3_stmt* st = statementOf(q);
  sqlite3* raw = st ? sqlite3_db_handle(st) : nullptr;
  if (!raw) {
    runPrepared(q, path, binds);
    Ran out;
    if (q.isSelect() && q.next()) out.first = q.value(0);
    out.changes = q.numRowsAffected();
    q.finish();  // no read left open on the connection
    return out;
  }
  struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  } reset{st};
  return runOnce(raw, st, binds, path);
}

int Database::Statement::exec(const QVariantList& binds) const { return Lease::prepared(*q_, binds, path_).changes; }

QVariant Database::Statement::scalar(const QVariantList& binds) const {
  return Lease::prepared(*q_, binds, path_).first;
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

}  // namespace

void Database::attachReadOnly(const QString& path, const QString& schemaName) const {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile())
    throw DbError(DbErrorKind::Missing, QStringLiteral("Het bestand %1 bestaat niet.").arg(path));
  if (tooSmallForSqlite(info))
    throw DbError(DbErrorKind::NotADatabase,
                  QStringLiteral("Het bestand %1 is geen database van dit programma.").arg(path));
  refuseUnopenable(sidefiles::journalNotAFile(path), info.fileName());
  // Read only, it still opens the write-ahead log and its index: as an opening does.
  const bool wal = journalModeFor(path) == QLatin1String("WAL");
  std::unique_lock<std::mutex> opening(openingLock(), std::defer_lock);
  if (wal) {
    opening.lock();
    refuseUnopenable(sidefiles::prepare(path, false), info.fileName());
  }
  exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteName(schemaName)), {readOnlyUri(path)});
  // The attached file is read at once, so that a damaged one fails here.
  try {
    scalar(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master").arg(quoteName(schemaName)));
  } catch (const DbError&) {
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteName(schemaName)));
    throw;
  }
  if (wal) sidefiles::settle(path, false);
}

sqlite3* dbengine::of(const Database& db) { return db.isOpen() ? handleOf(db.connection()) : nullptr; }

void dbengine::bind(sqlite3_stmt* st, const QVariantList& binds) {
  sqlite3* raw = sqlite3_db_handle(st);
  if (sqlite3_bind_parameter_count(st) != binds.size())
    throwSql(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError), QString());
  for (int i = 0; i < binds.size(); ++i) {
    const int rc = bindOne(st, i + 1, binds[i]);
    if (rc != SQLITE_OK) throwEngine(raw, QStringLiteral("Unable to bind parameters"), rc, QString());
  }
}

void Database::interruptWhen(const std::atomic_bool* stop) const {
  if (d_) d_->stop = stop;
  sqlite3* raw = handleOf(connection());
  if (!raw) return;
  if (stop)
    sqlite3_progress_handler(raw, 1000, stopRequested, const_cast<std::atomic_bool*>(stop));
  else
    sqlite3_progress_handler(raw, 0, nullptr, nullptr);
}
