#pragma once
// The batch run's reads and writes on the track database. The turns of a
// batch are one transaction of the track database, stored whole or not at
// all; the journal rows of its changed and deleted tracks are recorded in
// the same transaction (data/Outbox.h), each a copy of the track as the
// transaction holds it, and delivered to the journal after the batch is
// stored, at once or with the batches after it. A sudden end leaves them to
// the next start. The sound files of a batch's deleted tracks go only once
// the batch is stored.
#include "data/Outbox.h"
#include "data/SyncJournal.h"
#include "core/Database.h"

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
  // Throws DbError when the track database cannot take the run's records.
  RunWrites(const Database& tracks, const syncjournal::Journal& journal);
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
  bool journalOpen() const { return outbox_.keepsJournal(); }

  // Opens a batch; false (and nothing open) when the file refuses.
  bool begin();
  // True while the open batch can still be stored.
  bool intact() const { return !lost_; }
  // Stores the batch; false when it is lost (nothing of it stored). With
  // deliverNow its journal rows (and those of the batches before) are
  // delivered at once; else they wait in the outbox for a later delivery,
  // the run's end or, after a sudden end, the next start.
  bool commit(bool deliverNow = true);
  // Delivers the journal rows of the batches stored so far.
  void deliver();
  // What the last delivery left of the run's journal rows, and why (the
  // message to give at the run's end); empty when nothing is held back.
  const QString& heldBack() const { return heldBack_; }

 private:
  bool attempt(const std::function<void()>& write);
  const Database::Statement& updateFor(const QStringList& columns, bool manyTracks);
  Database db_;  // the track database, as the list holds it
  outbox::Outbox outbox_;
  Database journal_;  // the journal's connection; unopened while it waits
  Database::Statement path_;
  Database::Statement remove_;
  Database::Statement clearMarks_;
  QHash<QString, Database::Statement> updates_;  // by their column lists, one track or many
  QStringList lastColumns_;
  bool lastMany_ = false;
  const Database::Statement* lastUpdate_ = nullptr;
  QVariant cacheSize_;  // the connection's own, given back after the run
  QVariant checkpoint_;
  QVariant synchronous_;
  QVariant journalSynchronous_;
  std::unique_ptr<RunCheckpoints> checkpoints_;  // with the log: the run's checkpoints
  bool lost_ = false;
  QString heldBack_;
};

}  // namespace batch
