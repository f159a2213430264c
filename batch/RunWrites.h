#pragma once
// The batch run's reads and writes on the track database and the sync
// journal. The turns of a batch are one transaction over both files, stored
// whole or not at all: with the journal, on a connection of the run's own
// that holds the journal as its main file and the track database attached,
// so that SQLite commits the journal's file first; without it, on the track
// database's connection. A journal row copies the track as that connection
// holds it. The sound files of a batch's deleted tracks go only once the
// batch is stored.
//
// SQLite stores a transaction over two files in WAL mode file by file. A
// sudden end between the two leaves the journal's rows of tracks whose
// changes never reached the track database: with them, in the same
// transaction, the journal's file keeps pending records of the batch's
// deleted tracks (as a single delete keeps them, data/TrackDeletion.h) and
// changed tracks, which the next start completes. They are cleared as soon
// as the batch is stored in both files.
#include "platform/Database.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace batch {

class RunCheckpoints;

class RunWrites {
 public:
  // journal: the window's journal, or an unopened Database (no rows).
  // Throws DbError when the journal cannot be opened for the run.
  RunWrites(const Database& tracks, const Database& journal);
  ~RunWrites();

  // The stored path of a track; nothing when the track is gone.
  std::optional<QVariant> path(qint64 id);
  // Writes the columns of a track; false when the database refused them.
  bool update(qint64 id, const Row& values);
  // Writes the same columns of many tracks with one statement; the ids
  // whose writes the database refused (every one when the batch is lost).
  QVector<qint64> updateAll(const QVector<qint64>& ids, const Row& values);
  // Deletes the track together with its deleted-track row; false (and
  // neither) when the database refused the delete or no row went.
  bool remove(qint64 id, const QDateTime& now);
  // Clears the set marks of tracks (an empty one stays empty); false when refused.
  bool clearMarks(const QVector<qint64>& ids);
  // The changed-track rows of tracks that are there, in the order given;
  // false when refused.
  bool appendChanged(const QVector<qint64>& ids, const QDateTime& now);
  bool journalOpen() const { return !journalSchema_.isEmpty(); }

  // Opens a batch; false (and nothing open) when the file refuses.
  bool begin();
  // True while the open batch can still be stored.
  bool intact() const { return !lost_; }
  // Stores the batch; false when it is lost (nothing of it stored).
  bool commit();

 private:
  // The ids of a batch's pending records.
  struct Pending {
    QVector<qint64> deleted, changed;
    bool isEmpty() const { return deleted.isEmpty() && changed.isEmpty(); }
  };
  bool attempt(const std::function<void()>& write);
  const Database::Statement& updateFor(const QStringList& columns, bool manyTracks);
  bool appendRows(int action, const QVariant& tracks, const QDateTime& now);
  void clearPending(const Pending& p) const;
  Database db_;            // the run's connection
  QString tracks_;         // the track database's schema name on it
  QString journalSchema_;  // the journal's; empty without the journal
  Database::Statement path_;
  Database::Statement remove_;
  Database::Statement clearMarks_;
  Database::Statement pendingDeletes_;
  Database::Statement pendingChanges_;
  Database::Statement clearDeletes_;
  Database::Statement clearChanges_;
  QHash<QString, Database::Statement> updates_;  // by their column lists, one track or many
  QStringList lastColumns_;
  bool lastMany_ = false;
  const Database::Statement* lastUpdate_ = nullptr;
  QHash<int, Database::Statement> rows_;         // journal rows by action
  QHash<int, QVariantList> rowBinds_;            // their values for rowTime_
  QDateTime rowTime_;
  Pending batchPending_;   // written by the open batch
  QStringList deleteRows_;  // its deletes: "[id,rowid of the delete row]", recorded at its commit
  Pending storedPending_;  // of stored batches, not yet cleared
  QVariant cacheSize_;  // the connection's own, given back after the run
  QVariant checkpoint_;
  QVariant synchronous_;
  QVariant journalSynchronous_;
  std::unique_ptr<RunCheckpoints> checkpoints_;  // with the log: the run's checkpoints
  bool lost_ = false;
};

}  // namespace batch
