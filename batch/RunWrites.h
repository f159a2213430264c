#pragma once
// The batch run's reads and writes on the track database and the sync
// journal. Turns are grouped into batches, each one transaction on either
// file, so that a long run stays fast: a batch is stored whole or not at all
// (a failure that makes the engine give up the transaction takes back the
// batch's journal rows too), and the sound files of the batch's deleted
// tracks go only once their records are gone for good.
#include "data/SyncJournal.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

namespace batch {

class RunWrites {
 public:
  // journal: the window's journal, or an unopened Database (no rows).
  RunWrites(const Database& tracks, const Database& journal);
  ~RunWrites();

  // The track as its turn finds it: every column the journal row copies,
  // with id; nothing when it is gone.
  std::optional<Row> read(qint64 id);
  // Each false when the database refused it (the track stays as it was).
  bool update(qint64 id, const Row& values);
  bool remove(qint64 id);  // false too when no row went
  bool clearMark(qint64 id);
  bool appendJournal(int action, const Row& track, const QDateTime& now);
  bool journalOpen() const { return journal_.isOpen(); }

  // Opens a batch; false (and nothing open) when either file refuses.
  bool begin();
  // True while the open batch can still be stored.
  bool intact() const { return !lost_; }
  // Stores the batch: the journal first, then the tracks; when the tracks
  // cannot be stored, the batch's journal rows are taken back. False when
  // the batch is lost.
  bool commit();

 private:
  bool attempt(const std::function<void()>& write);
  Database tracks_;
  Database journal_;
  std::optional<syncjournal::Appender> appender_;
  QStringList readColumns_;
  std::unique_ptr<QSqlQuery> read_;
  Database::Statement remove_;
  Database::Statement clearMark_;
  QHash<QString, Database::Statement> updates_;  // by their column lists
  bool lost_ = false;
  qint64 journalMark_ = 0;  // the journal's last row before the batch
};

}  // namespace batch
