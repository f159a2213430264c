#include "batch/RunWrites.h"

#include "batch/RunCheckpoints.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace batch {
namespace {

// The track database's name on the run's own connection.
const QString kTracks = QStringLiteral("quarnel_batch_tracks");

// The page cache of the track database while a run walks it: the walk
// follows the list's order, not the table's, and each page should be read
// once.
constexpr qint64 kRunCacheKiB = 256 * 1024;
constexpr qint64 kRunCheckpointPages = 16000;

QString bracketed(const QString& column) { return QLatin1Char('[') + column + QLatin1Char(']'); }

// Only the program's own column names come here. Many tracks are given as
// one JSON list of ids: the engine visits them in the table's order, so a
// page shared by several of them is changed once.
QString updateSql(const QString& tracks, const QStringList& columns, bool manyTracks) {
  QStringList sets;
  for (const QString& c : columns) sets << bracketed(c) + QStringLiteral("=?");
  return QStringLiteral("UPDATE %1.[Audio] SET %2 WHERE %3")
      .arg(tracks, sets.join(QLatin1Char(',')),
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

RunWrites::RunWrites(const Database& tracks, const Database& journal) {
  if (journal.isOpen()) {
    // The journal is the connection's main file: it commits first.
    db_ = Database::open(journal.path(), {QStringLiteral("Audio")});
    db_.exec(schema::pendingDeleteTableSql(true));
    db_.exec(schema::pendingChangeTableSql(true));
    db_.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(bracketed(kTracks)), {tracks.path()});
    tracks_ = bracketed(kTracks);
    journalSchema_ = QStringLiteral("main");
    // Changed tracks are written together, a deleted one on its own before it goes.
    rows_.insert(syncjournal::Changed,
                 db_.prepare(syncjournal::copiedRowStatement(journalSchema_, syncjournal::Changed, {}, true, kTracks).sql));
    rows_.insert(syncjournal::Deleted,
                 db_.prepare(syncjournal::copiedRowStatement(journalSchema_, syncjournal::Deleted, {}, false, kTracks).sql));
    // The batch's deleted tracks as one list of [id, rowid of its delete
    // row]; the number and code come from that row, a copy of the track.
    pendingDeletes_ = db_.prepare(
        QStringLiteral("INSERT OR REPLACE INTO main.[%1] ([id], [tracknr], [TrackID], [JournalRow]) "
                       "SELECT json_extract([p].[value], '$[0]'), [row].[tracknr], [row].[TrackID], [row].rowid "
                       "FROM json_each(?) AS [p] CROSS JOIN main.[Audio] AS [row] "
                       "ON [row].rowid = json_extract([p].[value], '$[1]')")
            .arg(QString::fromLatin1(schema::kPendingDeleteTable)));
    pendingChanges_ = db_.prepare(QStringLiteral("INSERT OR IGNORE INTO main.[%1] ([id]) SELECT [value] FROM json_each(?)")
                                      .arg(QString::fromLatin1(schema::kPendingChangeTable)));
    clearDeletes_ = db_.prepare(QStringLiteral("DELETE FROM main.[%1] WHERE [id] IN (SELECT [value] FROM json_each(?))")
                                    .arg(QString::fromLatin1(schema::kPendingDeleteTable)));
    clearChanges_ = db_.prepare(QStringLiteral("DELETE FROM main.[%1] WHERE [id] IN (SELECT [value] FROM json_each(?))")
                                    .arg(QString::fromLatin1(schema::kPendingChangeTable)));
  } else {
    db_ = tracks;
    tracks_ = QStringLiteral("main");
  }
  path_ = db_.prepare(QStringLiteral("SELECT [path] FROM %1.[Audio] WHERE [id]=?").arg(tracks_));
  remove_ = db_.prepare(QStringLiteral("DELETE FROM %1.[Audio] WHERE [id]=?").arg(tracks_));
  // A mark is set when it is not 0; an empty one compares to nothing and stays.
  clearMarks_ = db_.prepare(QStringLiteral(
      "UPDATE %1.[Audio] SET [Marker]=? WHERE [Marker]<>0 AND [id] IN (SELECT [value] FROM json_each(?))").arg(tracks_));
  try {
    cacheSize_ = db_.scalar(QStringLiteral("PRAGMA %1.cache_size").arg(tracks_));
    db_.exec(QStringLiteral("PRAGMA %1.cache_size = %2").arg(tracks_).arg(-kRunCacheKiB));
    // The batches' pages go back into the file in larger steps.
    checkpoint_ = db_.scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
    db_.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kRunCheckpointPages));
    // A batch is stored at its commit and made durable on disk by the next
    // checkpoint, the last one at the run's end (the write-ahead log keeps
    // the files consistent meanwhile).
    // Only with the log: a file with a rollback journal (a network folder)
    // keeps its every commit on disk, and a batch over two such files is
    // stored whole by SQLite's own super-journal.
    const auto walMode = [this](const QString& schema) {
      return db_.scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)).toString().compare(
                 QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    };
    if (walMode(tracks_) && (!journalOpen() || walMode(journalSchema_))) {
      synchronous_ = db_.scalar(QStringLiteral("PRAGMA %1.synchronous").arg(tracks_));
      journalSynchronous_ = journalOpen() ? db_.scalar(QStringLiteral("PRAGMA %1.synchronous").arg(journalSchema_)) : QVariant();
      db_.exec(QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(tracks_));
      if (journalOpen()) db_.exec(QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(journalSchema_));
      // The checkpoints go to a thread of their own: the run does not wait
      // for the disk after its batches. On a large database the log goes
      // back at half the file's size (a batch changes pages all over the
      // table, and a page the log holds several times goes back once) and
      // stays within the file's size.
      QStringList files{tracks.path()};
      if (journalOpen()) files << journal.path();
      const qint64 pages = db_.scalar(QStringLiteral("PRAGMA %1.page_count").arg(tracks_)).toLongLong();
      checkpoints_ = std::make_unique<RunCheckpoints>(files, std::max(kRunCheckpointPages, pages / 2));
      checkpoints_->watch(engineOf(db_));
    }
  } catch (const DbError&) {
  }
}

RunWrites::~RunWrites() {
  lastUpdate_ = nullptr;
  rows_.clear();
  updates_.clear();
  path_ = {};
  remove_ = {};
  clearMarks_ = {};
  pendingDeletes_ = {};
  pendingChanges_ = {};
  if (checkpoints_) {
    RunCheckpoints::unwatch(engineOf(db_));
    checkpoints_.reset();
  }
  try {
    if (inTransaction(db_)) db_.connection().rollback();
    // Records a clear after its batch left: the batch is whole in both files.
    if (!storedPending_.isEmpty()) db_.transaction([&] { clearPending(storedPending_); });
  } catch (const DbError&) {
    // Left for the next start, which finds the batch whole.
  }
  clearDeletes_ = {};
  clearChanges_ = {};
  try {
    if (cacheSize_.isValid())
      db_.exec(QStringLiteral("PRAGMA %1.cache_size = %2").arg(tracks_).arg(cacheSize_.toLongLong()));
    if (checkpoint_.isValid())
      db_.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(checkpoint_.toLongLong()));
    if (synchronous_.isValid()) {
      // Everything the run stored goes to disk before the run reports its end.
      db_.exec(QStringLiteral("PRAGMA %1.synchronous = %2").arg(tracks_).arg(synchronous_.toLongLong()));
      if (journalSynchronous_.isValid())
        db_.exec(QStringLiteral("PRAGMA %1.synchronous = %2").arg(journalSchema_).arg(journalSynchronous_.toLongLong()));
      db_.scalar(QStringLiteral("PRAGMA %1.wal_checkpoint(PASSIVE)").arg(tracks_));
      if (journalOpen()) db_.scalar(QStringLiteral("PRAGMA %1.wal_checkpoint(PASSIVE)").arg(journalSchema_));
    }
    if (journalOpen()) db_.exec(QStringLiteral("DETACH DATABASE %1").arg(tracks_));
  } catch (const DbError&) {
  }
}

void RunWrites::clearPending(const Pending& p) const {
  if (!p.deleted.isEmpty()) clearDeletes_.exec({syncjournal::idList(p.deleted)});
  if (!p.changed.isEmpty()) clearChanges_.exec({syncjournal::idList(p.changed)});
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
    if (it == updates_.end()) it = updates_.insert(key, db_.prepare(updateSql(tracks_, columns, manyTracks)));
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

bool RunWrites::appendRows(int action, const QVariant& tracks, const QDateTime& now) {
  if (!journalOpen()) return true;
  if (now != rowTime_) {
    rowTime_ = now;
    rowBinds_.clear();
  }
  auto binds = rowBinds_.find(action);
  if (binds == rowBinds_.end())
    binds = rowBinds_.insert(action, syncjournal::copiedRowStatement(journalSchema_, action, now).binds);
  QVariantList values = binds.value();
  values << tracks;
  const Database::Statement& st = rows_[action];
  return attempt([&] { st.exec(values); });
}

bool RunWrites::remove(qint64 id, const QDateTime& now) {
  // The row copies the track before it goes; it stays only when the track went.
  bool gone = false;
  qint64 journalRow = 0;
  const bool done = attempt([&] {
    db_.exec(QStringLiteral("SAVEPOINT quarnel_batch_delete"));
    try {
      if (!appendRows(syncjournal::Deleted, id, now)) throw DbError(DbErrorKind::Other, QStringLiteral("journal"));
      if (journalOpen()) journalRow = sqlite3_last_insert_rowid(engineOf(db_));
      gone = remove_.exec({id}) > 0;
      if (!gone) throw DbError(DbErrorKind::Other, QStringLiteral("gone"));
    } catch (const DbError&) {
      if (inTransaction(db_)) db_.exec(QStringLiteral("ROLLBACK TO quarnel_batch_delete"));
      if (inTransaction(db_)) db_.exec(QStringLiteral("RELEASE quarnel_batch_delete"));
      throw;
    }
    db_.exec(QStringLiteral("RELEASE quarnel_batch_delete"));
  });
  if (done && gone && journalOpen()) {
    batchPending_.deleted << id;
    deleteRows_ << QStringLiteral("[%1,%2]").arg(id).arg(journalRow);
  }
  return done && gone;
}

bool RunWrites::clearMarks(const QVector<qint64>& ids) {
  if (ids.isEmpty()) return true;
  return attempt([&] { clearMarks_.exec({yesNo(false), syncjournal::idList(ids)}); });
}

bool RunWrites::appendChanged(const QVector<qint64>& ids, const QDateTime& now) {
  if (ids.isEmpty() || !journalOpen()) return true;
  const QString list = syncjournal::idList(ids);
  // The pending records first: one without its row only adds a row at the
  // next start, a row without its record could report values never stored.
  if (!attempt([&] { pendingChanges_.exec({list}); })) return false;
  batchPending_.changed << ids;
  return appendRows(syncjournal::Changed, list, now);
}

bool RunWrites::begin() {
  if (checkpoints_) checkpoints_->beforeBatch();
  lost_ = false;
  batchPending_ = {};
  deleteRows_.clear();
  return db_.connection().transaction();
}

bool RunWrites::commit() {
  QSqlDatabase db = db_.connection();
  bool stored = false;
  // The deletes' pending records go with them, or the batch goes nowhere.
  if (!deleteRows_.isEmpty() &&
      !attempt([&] { pendingDeletes_.exec({QLatin1Char('[') + deleteRows_.join(QLatin1Char(',')) + QLatin1Char(']')}); }))
    lost_ = true;
  deleteRows_.clear();
  if (lost_) {
    if (inTransaction(db_)) db.rollback();
  } else if (db.commit()) {
    stored = true;
  } else {
    db.rollback();
  }
  if (stored) {
    storedPending_.deleted << batchPending_.deleted;
    storedPending_.changed << batchPending_.changed;
    // The batch is whole in both files: its records go (with any an earlier
    // clear left), so that a later sudden end finds none of it.
    if (!storedPending_.isEmpty()) {
      try {
        db_.transaction([&] { clearPending(storedPending_); });
        storedPending_ = {};
      } catch (const DbError&) {
      }
    }
  }
  batchPending_ = {};
  return stored;
}

}  // namespace batch
