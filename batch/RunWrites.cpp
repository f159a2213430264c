#include "batch/RunWrites.h"

#include "batch/RunCheckpoints.h"
#include "data/SyncJournal.h"
#include "core/Quietly.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace batch {
namespace {

// The page cache of the track database while a run walks it: the walk
// follows the list's order, not the table's, and each page should be read
// once.
constexpr qint64 kRunCacheKiB = 256 * 1024;
constexpr qint64 kRunCheckpointPages = 16000;

QString bracketed(const QString& column) { return QLatin1Char('[') + column + QLatin1Char(']'); }

// Only the program's own column names come here. Many tracks are given as
// one JSON list of ids: the engine visits them in the table's order, so a
// page shared by several of them is changed once.
QString updateSql(const QStringList& columns, bool manyTracks) {
  QStringList sets;
  for (const QString& c : columns) sets << bracketed(c) + QStringLiteral("=?");
  return QStringLiteral("UPDATE [Audio] SET %1 WHERE %2")
      .arg(sets.join(QLatin1Char(',')),
           manyTracks ? QStringLiteral("[id] IN (SELECT [value] FROM json_each(?))") : QStringLiteral("[id]=?"));
}

sqlite3* engineOf(const Database& db) {
  const QVariant handle = db.connection().driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.data());
}

// False once an error made the engine roll the connection's transaction back.
bool inTransaction(const Database& db) {
  sqlite3* raw = engineOf(db);
  return raw && sqlite3_get_autocommit(raw) == 0;
}

}  // namespace

RunWrites::RunWrites(const Database& tracks, const syncjournal::Journal& journal)
    : db_(tracks), outbox_(tracks, journal), journal_(journal.database()) {
  path_ = db_.prepare(QStringLiteral("SELECT [path] FROM [Audio] WHERE [id]=?"));
  remove_ = db_.prepare(QStringLiteral("DELETE FROM [Audio] WHERE [id]=?"));
  // A mark is set when it is not 0; an empty one compares to nothing and stays.
  clearMarks_ = db_.prepare(QStringLiteral(
      "UPDATE [Audio] SET [Marker]=? WHERE [Marker]<>0 AND [id] IN (SELECT [value] FROM json_each(?))"));
  try {
    cacheSize_ = db_.scalar(QStringLiteral("PRAGMA cache_size"));
    db_.exec(QStringLiteral("PRAGMA cache_size = %1").arg(-kRunCacheKiB));
    // The batches' pages go back into the file in larger steps.
    checkpoint_ = db_.scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
    db_.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kRunCheckpointPages));
    // A batch is stored at its commit and on disk before its journal rows
    // are delivered (data/Outbox.h); the write-ahead log keeps the files
    // consistent meanwhile, and the run's end has the disk hold the rest.
    // Only with the log: a file with a rollback journal (a network folder)
    // keeps its every commit on disk.
    const auto walMode = [](const Database& db) {
      return db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    };
    if (walMode(db_)) {
      synchronous_ = db_.scalar(QStringLiteral("PRAGMA synchronous"));
      db_.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
      if (journal_.isOpen() && walMode(journal_)) {
        journalSynchronous_ = journal_.scalar(QStringLiteral("PRAGMA synchronous"));
        journal_.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
      }
      // The checkpoints go to a thread of their own: the run does not wait
      // for the disk after its batches. On a large database the log goes
      // back at half the file's size (a batch changes pages all over the
      // table, and a page the log holds several times goes back once) and
      // stays within the file's size.
      const qint64 pages = db_.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
      checkpoints_ = std::make_unique<RunCheckpoints>(QStringList{tracks.path()}, std::max(kRunCheckpointPages, pages / 2));
      checkpoints_->watch(engineOf(db_));
    }
  } catch (const DbError&) {
  }
}

RunWrites::~RunWrites() {
  lastUpdate_ = nullptr;
  updates_.clear();
  path_ = {};
  remove_ = {};
  clearMarks_ = {};
  if (checkpoints_) {
    RunCheckpoints::unwatch(engineOf(db_));
    checkpoints_.reset();
  }
  quietly([&] {
    if (inTransaction(db_)) db_.connection().rollback();
  });
  quietly([&] {
    if (cacheSize_.isValid()) db_.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize_.toLongLong()));
  });
  quietly([&] {
    if (checkpoint_.isValid()) db_.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(checkpoint_.toLongLong()));
  });
  quietly([&] {
    if (!synchronous_.isValid()) return;
    // Everything the run stored goes to disk before the run reports its end.
    db_.exec(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous_.toLongLong()));
    if (journalSynchronous_.isValid())
      journal_.exec(QStringLiteral("PRAGMA synchronous = %1").arg(journalSynchronous_.toLongLong()));
    db_.scalar(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
  });
  // What could not be delivered before stays for the next start.
  quietly([&] { outbox_.deliver(); });
}

bool RunWrites::attempt(const std::function<void()>& write) {
  // Once the batch is lost nothing more is written: it would be stored on its own.
  if (lost_) return false;
  try {
    write();
    return true;
  } catch (const DbError&) {
    // A refused statement leaves the batch as it was, unless the engine gave
    // up the whole transaction (a full disk, a trigger that rolls back).
    if (!inTransaction(db_)) lost_ = true;
    return false;
  }
}

std::optional<QVariant> RunWrites::path(qint64 id) {
  std::optional<QVariant> found;
  attempt([&] {
    const QVariant v = path_.scalar({id});  // invalid when no row: the track is gone
    if (v.isValid()) found = v;
  });
  return found;
}

const Database::Statement& RunWrites::updateFor(const QStringList& columns, bool manyTracks) {
  if (!lastUpdate_ || manyTracks != lastMany_ || columns != lastColumns_) {
    const QString key = columns.join(QLatin1Char('|')) + (manyTracks ? QStringLiteral("|*") : QString());
    auto it = updates_.find(key);
    if (it == updates_.end()) it = updates_.insert(key, db_.prepare(updateSql(columns, manyTracks)));
    lastColumns_ = columns;
    lastMany_ = manyTracks;
    lastUpdate_ = &it.value();
  }
  return *lastUpdate_;
}

bool RunWrites::update(qint64 id, const Row& values) {
  if (values.isEmpty()) return true;
  const Database::Statement& st = updateFor(values.columns(), false);
  QVariantList binds;
  binds.reserve(values.size() + 1);
  for (int i = 0; i < values.size(); ++i) binds << values.at(i);
  binds << id;
  return attempt([&] { st.exec(binds); });
}

QVector<qint64> RunWrites::updateAll(const QVector<qint64>& ids, const Row& values) {
  if (ids.isEmpty() || values.isEmpty()) return {};
  if (ids.size() == 1) return update(ids.first(), values) ? QVector<qint64>{} : ids;
  const Database::Statement& st = updateFor(values.columns(), true);
  QVariantList binds;
  binds.reserve(values.size() + 1);
  for (int i = 0; i < values.size(); ++i) binds << values.at(i);
  binds << syncjournal::idList(ids);
  if (attempt([&] { st.exec(binds); })) return {};
  if (lost_) return ids;
  // The statement was refused as a whole and left nothing: each track again
  // on its own, so that only the refused ones stay as they were.
  QVector<qint64> refused;
  for (qint64 id : ids)
    if (!update(id, values)) refused << id;
  return refused;
}

bool RunWrites::remove(qint64 id, const QDateTime& now) {
  // The row copies the track before it goes; it stays only when the track went.
  bool gone = false;
  const bool done = attempt([&] {
    db_.exec(QStringLiteral("SAVEPOINT quarnel_batch_delete"));
    try {
      outbox_.recordCopies(syncjournal::Deleted, {id}, now);
      gone = remove_.exec({id}) > 0;
      if (!gone) throw DbError(DbErrorKind::Other, QStringLiteral("gone"));
    } catch (const DbError&) {
      if (inTransaction(db_)) db_.exec(QStringLiteral("ROLLBACK TO quarnel_batch_delete"));
      if (inTransaction(db_)) db_.exec(QStringLiteral("RELEASE quarnel_batch_delete"));
      throw;
    }
    db_.exec(QStringLiteral("RELEASE quarnel_batch_delete"));
  });
  return done && gone;
}

bool RunWrites::clearMarks(const QVector<qint64>& ids) {
  if (ids.isEmpty()) return true;
  return attempt([&] { clearMarks_.exec({yesNo(false), syncjournal::idList(ids)}); });
}

bool RunWrites::appendChanged(const QVector<qint64>& ids, const QDateTime& now) {
  if (ids.isEmpty() || !journalOpen()) return true;
  return attempt([&] { outbox_.recordCopies(syncjournal::Changed, ids, now); });
}

bool RunWrites::begin() {
  if (checkpoints_) checkpoints_->beforeBatch();
  lost_ = false;
  return db_.connection().transaction();
}

bool RunWrites::commit(bool deliverNow) {
  QSqlDatabase db = db_.connection();
  bool stored = false;
  if (lost_) {
    if (inTransaction(db_)) db.rollback();
  } else if (db.commit()) {
    stored = true;
  } else {
    db.rollback();
  }
  if (deliverNow) deliver();
  return stored;
}

void RunWrites::deliver() {
  // The batches' journal rows follow them; what fails now is tried again at
  // the next delivery, or by the next start, and is told at the run's end.
  quietly([&] { heldBack_ = outbox::heldBackText(outbox_.deliver()); });
}

}  // namespace batch
