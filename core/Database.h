#pragma once
// The program's database layer: one SQLite file, opened shared (WAL, busy
// timeout) so that the playout program can hold it at the same time; on a
// network file system with a rollback journal instead, synced at EXTRA. Text columns compare in
// the program's own case-blind order (textorder::kCollation, declared by the
// schema) in =, ORDER BY and unique indexes; pattern conditions go through
// likeCondition() / Query::andLike. Values are always bound, never pasted into
// SQL.
#include "core/DbError.h"
#include "core/Query.h"
#include "core/Row.h"
#include "core/TextOrder.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QSqlQuery;

class Database {
 public:
  Database() = default;

  // A statement prepared once and run many times (the long runs of the
  // maintenance tools, giving codes in bulk). Each run binds its values and
  // leaves nothing pending; errors are DbError as for every other call. It
  // must not outlive the Database it came from.
  class Statement {
   public:
    int exec(const QVariantList& binds = {}) const;  // rows affected
    QVariant scalar(const QVariantList& binds = {}) const;

   private:
    friend class Database;
    std::shared_ptr<QSqlQuery> q_;
    QString path_;
  };
  Statement prepare(const QString& sql) const;

  // Opens an existing database file; throws DbError when it is missing, not a
  // database, lies in a folder the program cannot write (ReadOnly, naming the
  // folder), or lacks one of the tables the caller needs. Never creates a
  // file. A file the program may not write itself is opened for reading only
  // (canWrite() is false; a write fails). A file indexed with an older text
  // order is brought up to date.
  static Database open(const QString& path, const QStringList& requiredTables = {});
  // On a local disk the write-ahead log and its index beside the file (the
  // "-wal" and "-shm" files) get the file's rights whichever station makes
  // them (core/SideFiles.h); a file the program may write but whose side
  // files it may not (made by another program, or when rights were other)
  // takes them over when no connection uses the file, and is opened for
  // reading only while one does (writeRefusal() and unwritableFile() say so).
  //
  // The same, for writing: a file the program may not write is refused
  // (ReadOnly, naming the file and the system's reason) instead of being
  // opened for reading only; so is one whose write-ahead log or its index it
  // may not write and cannot take over (naming that file, the system's
  // reason, its owner and rights, and that it is in use).
  static Database openForWriting(const QString& path, const QStringList& requiredTables = {});
  // The same, for reading only: the connection can never write the file (a
  // report over a database another program keeps); a file whose text order
  // would have to be brought up to date is refused (ReadOnly).
  static Database openForReading(const QString& path, const QStringList& requiredTables = {});

  // True when the program may write the file now. A connection opened while
  // it could not stays one that only reads: this tells when to open the file
  // again (its rights came back). The new connection takes over the side
  // files it may not write where no other connection uses them, so the
  // program lets go of its own connections to the file first
  // (ownconnections::whileLetGo). Side files are those beside the file
  // itself, where path is a symbolic link.
  static bool writableNow(const QString& path);

  // "WAL" for a file on a local disk, "DELETE" (a rollback journal) for one
  // on a network file system, where the write-ahead log cannot be shared.
  static QString journalModeFor(const QString& path);

  // True from the opening until close(), also while the connection is let go.
  bool isOpen() const { return d_ != nullptr; }
  // True when the connection can write its file; false for one opened for
  // reading, also by open() on a file the program may not write, and for one
  // let go that cannot be opened again now.
  bool canWrite() const;
  QString path() const;
  // The connection itself; one let go is opened again first (DbError where it
  // cannot be).
  QSqlDatabase connection() const;
  void close() { d_.reset(); }

  // Letting go for a while, for every copy of this Database (they share the
  // connection): SQLite closes the file, so that the side files can be taken
  // over (ownconnections::whileLetGo), while the Database keeps the file and
  // the way it was opened. Its next use opens the file again so (throwing
  // DbError with the reason where it cannot; the next use tries again), as
  // does takeBack(). False, and nothing let go, while something runs on the
  // connection: an open transaction, or a statement prepared on it by anyone
  // but the connection's own cache (a run's prepared statements, a stream
  // of rows).
  bool letGo() const;
  // Whether letGo() would let it go now.
  bool canLetGo() const;
  bool isLetGo() const;
  void takeBack() const;
  // Opens the file again now, as it was opened, and puts the new connection
  // in place of the current one for every copy (a connection that could only
  // read, once the station may write). The current one stays where something
  // runs on it (canLetGo(), keepInPlace()), with the new one's reason.
  // Throws DbError where the file cannot be opened (one moved away since it
  // was opened is named so): the current connection stays then (or stays
  // let go).
  void openAgain() const;
  // While a run walks on the connection, also between its steps
  // (ownconnections::whileLetGo marks a busy holder's connections so):
  // openAgain() keeps it, as one something runs on now. Counted: each
  // keepInPlace(true) is ended by one keepInPlace(false).
  void keepInPlace(bool keep) const;
  // Runs a setting of the connection (a PRAGMA) now, and again whenever the
  // connection is opened again.
  void keepSetting(const QString& sql) const;
  // Whether this is the very connection other shares (a copy of it).
  bool sameConnection(const Database& other) const { return d_ == other.d_; }
  // The database files the connection has open: its own and those attached
  // to it (as SQLite spells them); none while it is let go.
  QStringList filesOpen() const;

  QVector<Row> select(const Query& q, int limit = -1, int offset = 0) const;
  std::optional<Row> first(const Query& q) const;
  qint64 count(const Query& q) const;

  QVector<Row> rows(const QString& sql, const QVariantList& binds = {}) const;
  QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;
  int exec(const QString& sql, const QVariantList& binds = {}) const;  // rows affected

  // Adds a row with the given columns (the others keep the table's defaults);
  // returns the new row's id.
  qint64 insert(const QString& table, const Row& values) const;
  // Writes only the given columns of the rows whose key column equals key.
  int update(const QString& table, const QString& keyColumn, const QVariant& key,
             const Row& changed) const;
  int remove(const QString& table, const QString& keyColumn, const QVariant& key) const;

  // Attaches another database file under a schema name (a plain name), read
  // only: statements of this connection can read it and never write it.
  // Throws DbError when it is missing or cannot be read.
  void attachReadOnly(const QString& path, const QString& schemaName) const;
  // From now on a statement of this connection ends with an error as soon as
  // *stop is set, also from another thread; the flag must outlive the
  // connection or be cleared with nullptr.
  void interruptWhen(const std::atomic_bool* stop) const;

  bool hasTable(const QString& table) const;
  QStringList columns(const QString& table) const;

  // Runs work in one transaction: committed when it returns, rolled back when
  // it throws (the exception goes on to the caller). One that wrote nothing
  // (no row changed, no table or index made) ends without a commit: with a
  // rollback journal a commit waits for every other connection's read, even
  // with nothing to write, and fails after the busy timeout. A commit the engine
  // refuses (a full disk, a failing write) is taken back and thrown as
  // DbError with the engine's code and reason. Within a transaction
  // that is open already (a long run's batch, core/WriteBatch.h) it is a
  // savepoint of it: kept with the batch, or taken back alone when it throws.
  void transaction(const std::function<void()>& work) const;
  // Runs work in one transaction whose steps each stand on their own: when
  // work throws, what it stored before the error is committed, and the error
  // goes on to the caller (batches of a long run that keep every stored row).
  // Within an open transaction it is a savepoint kept up to the error.
  void transactionKeepingDone(const std::function<void()>& work) const;
  // True while the connection holds an open transaction.
  bool inTransaction() const;
  // Runs work holding the file's write lock, for work that must keep every
  // other connection's write out (another station's delivery among them)
  // while it writes nothing itself: a transaction that takes the lock as it
  // begins, or, inside an open transaction, that transaction when it holds
  // the lock already. Work that writes nothing so lets the lock go without
  // waiting for other connections' reads (transaction()); work that did
  // write is committed. Throws DbError(ReadOnly) naming the file that keeps
  // it from writing (unwritableFile()) and why on a connection that cannot
  // write (such a connection can take no lock: nothing would wait for it), and DbError(Other) inside
  // a transaction that only reads; work does not run then.
  void underWriteLock(const std::function<void()>& work) const;
  // Why this connection cannot write its file, in words, as things stand
  // now ("toegang geweigerd"; for a side file also its owner and rights and
  // who uses it; that the file is gone or was replaced; why a connection let
  // go cannot be opened again); empty when it can.
  QString writeRefusal() const;
  // The file that keeps this connection from writing: its database file, or
  // the side file beside it that it may not write; empty when it can write.
  QString unwritableFile() const;
  // Has the disk hold every commit so far, whichever process made it: in WAL
  // mode one sync of the write-ahead log (the commits need not be copied into
  // the file for that), or a full checkpoint while the log is not open yet;
  // with a rollback journal a sync of the file and of its folder (the deleted
  // journal that ended a commit). Throws DbError when the disk refuses.
  void makeDurable() const;

 private:
  enum class Access { AsTheFileAllows, Reading, Writing };
  static Database openFile(const QString& path, const QStringList& requiredTables, Access access, int attempt = 1);
  static Database opened(Database db, const QStringList& requiredTables, Access access);
  struct Impl;
  class Lease;
  std::shared_ptr<Impl> d_;
};
