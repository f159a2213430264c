#include "batch/RunWrites.h"

#include "batch/RunCheckpoints.h"
#include "data/SyncJournal.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace batch {
namespace {

// The journal's name on the track database's connection during a run.
const QString kJournal = QStringLiteral("quarnel_batch_journal");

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
  return QStringLiteral("UPDATE main.[Audio] SET %1 WHERE %2")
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

RunWrites::RunWrites(const Database& tracks, const Database& journal) : tracks_(tracks) {
  if (journal.isOpen()) {
    tracks_.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(bracketed(kJournal)), {journal.path()});
    attached_ = true;
    // Changed tracks are written together, a deleted one on its own before it goes.
    rows_.insert(syncjournal::Changed,
                 tracks_.prepare(syncjournal::copiedRowStatement(kJournal, syncjournal::Changed, {}, true).sql));
    rows_.insert(syncjournal::Deleted,
                 tracks_.prepare(syncjournal::copiedRowStatement(kJournal, syncjournal::Deleted, {}).sql));
  }
  path_ = tracks_.prepare(QStringLiteral("SELECT [path] FROM main.[Audio] WHERE [id]=?"));
  remove_ = tracks_.prepare(QStringLiteral("DELETE FROM main.[Audio] WHERE [id]=?"));
  // A mark is set when it is not 0; an empty one compares to nothing and stays.
  clearMarks_ = tracks_.prepare(QStringLiteral(
      "UPDATE main.[Audio] SET [Marker]=? WHERE [Marker]<>0 AND [id] IN (SELECT [value] FROM json_each(?))"));
  try {
    cacheSize_ = tracks_.scalar(QStringLiteral("PRAGMA main.cache_size"));
    tracks_.exec(QStringLiteral("PRAGMA main.cache_size = %1").arg(-kRunCacheKiB));
    // The batches' pages go back into the file in larger steps.
    checkpoint_ = tracks_.scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
    tracks_.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kRunCheckpointPages));
    // A batch is stored at its commit and made durable on disk by the next
    // checkpoint, the last one at the run's end (the write-ahead log keeps
    // the files consistent meanwhile).
    // Only with the log: a file with a rollback journal (a network folder)
    // keeps its every commit on disk.
    const auto walMode = [this](const QString& schema) {
      return tracks_.scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)).toString().compare(
                 QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    };
    if (walMode(QStringLiteral("main")) && (!attached_ || walMode(bracketed(kJournal)))) {
      synchronous_ = tracks_.scalar(QStringLiteral("PRAGMA main.synchronous"));
      journalSynchronous_ = attached_ ? tracks_.scalar(QStringLiteral("PRAGMA %1.synchronous").arg(bracketed(kJournal))) : QVariant();
      tracks_.exec(QStringLiteral("PRAGMA main.synchronous = NORMAL"));
      if (attached_) tracks_.exec(QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(bracketed(kJournal)));
      // The checkpoints go to a thread of their own: the run does not wait
      // for the disk after its batches. On a large database the log goes
      // back at half the file's size (a batch changes pages all over the
      // table, and a page the log holds several times goes back once) and
      // stays within the file's size.
      QStringList files{tracks_.path()};
      if (attached_) files << journal.path();
      const qint64 pages = tracks_.scalar(QStringLiteral("PRAGMA main.page_count")).toLongLong();
      checkpoints_ = std::make_unique<RunCheckpoints>(files, std::max(kRunCheckpointPages, pages / 2));
      checkpoints_->watch(engineOf(tracks_));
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
  if (checkpoints_) {
    RunCheckpoints::unwatch(engineOf(tracks_));
    checkpoints_.reset();
  }
  try {
    if (inTransaction(tracks_)) tracks_.connection().rollback();
    if (cacheSize_.isValid())
      tracks_.exec(QStringLiteral("PRAGMA main.cache_size = %1").arg(cacheSize_.toLongLong()));
    if (checkpoint_.isValid())
      tracks_.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(checkpoint_.toLongLong()));
    if (synchronous_.isValid()) {
      // Everything the run stored goes to disk before the run reports its end.
      tracks_.exec(QStringLiteral("PRAGMA main.synchronous = %1").arg(synchronous_.toLongLong()));
      if (journalSynchronous_.isValid())
        tracks_.exec(QStringLiteral("PRAGMA %1.synchronous = %2").arg(bracketed(kJournal)).arg(journalSynchronous_.toLongLong()));
      tracks_.scalar(QStringLiteral("PRAGMA main.wal_checkpoint(PASSIVE)"));
      if (attached_) tracks_.scalar(QStringLiteral("PRAGMA %1.wal_checkpoint(PASSIVE)").arg(bracketed(kJournal)));
    }
    if (attached_) tracks_.exec(QStringLiteral("DETACH DATABASE %1").arg(bracketed(kJournal)));
  } catch (const DbError&) {
  }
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
    if (!inTransaction(tracks_)) lost_ = true;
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
    if (it == updates_.end()) it = updates_.insert(key, tracks_.prepare(updateSql(columns, manyTracks)));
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
  if (!attached_) return true;
  if (now != rowTime_) {
    rowTime_ = now;
    rowBinds_.clear();
  }
  auto binds = rowBinds_.find(action);
  if (binds == rowBinds_.end())
    binds = rowBinds_.insert(action, syncjournal::copiedRowStatement(kJournal, action, now).binds);
  QVariantList values = binds.value();
  values << tracks;
  const Database::Statement& st = rows_[action];
  return attempt([&] { st.exec(values); });
}

bool RunWrites::remove(qint64 id, const QDateTime& now) {
  // The row copies the track before it goes; it stays only when the track went.
  bool gone = false;
  const bool done = attempt([&] {
    tracks_.exec(QStringLiteral("SAVEPOINT quarnel_batch_delete"));
    try {
      if (!appendRows(syncjournal::Deleted, id, now)) throw DbError(DbErrorKind::Other, QStringLiteral("journal"));
      gone = remove_.exec({id}) > 0;
      if (!gone) throw DbError(DbErrorKind::Other, QStringLiteral("gone"));
    } catch (const DbError&) {
      if (inTransaction(tracks_)) tracks_.exec(QStringLiteral("ROLLBACK TO quarnel_batch_delete"));
      if (inTransaction(tracks_)) tracks_.exec(QStringLiteral("RELEASE quarnel_batch_delete"));
      throw;
    }
    tracks_.exec(QStringLiteral("RELEASE quarnel_batch_delete"));
  });
  return done && gone;
}

bool RunWrites::clearMarks(const QVector<qint64>& ids) {
  if (ids.isEmpty()) return true;
  return attempt([&] { clearMarks_.exec({yesNo(false), syncjournal::idList(ids)}); });
}

bool RunWrites::appendChanged(const QVector<qint64>& ids, const QDateTime& now) {
  if (ids.isEmpty()) return true;
  return appendRows(syncjournal::Changed, syncjournal::idList(ids), now);
}

bool RunWrites::begin() {
  if (checkpoints_) checkpoints_->beforeBatch();
  lost_ = false;
  return tracks_.connection().transaction();
}

bool RunWrites::commit() {
  QSqlDatabase db = tracks_.connection();
  if (lost_) {
    if (inTransaction(tracks_)) db.rollback();
    return false;
  }
  if (db.commit()) return true;
  db.rollback();
  return false;
}

}  // namespace batch
