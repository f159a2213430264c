#pragma once
// A long run's writes in batches: one write transaction of about a quarter
// second over every database the run writes, instead of one commit per item
// (a commit on a table with many indexes costs far more than the item's own
// writes). An item stores its rows with Database::transaction, which inside
// a batch is a savepoint: an item the database refuses takes back only its
// own writes, the batch's other items stay.
//
// The databases are named in the order their parts of a batch are stored:
// one named earlier commits first, and when one cannot commit the ones after
// it are rolled back. So a record that must never be repeated (a TAG code)
// is stored before the track that carries it (a failure leaves a gap, never
// a repeat).
//
// Everything that must follow a stored item (its journal row and export
// line, a count shown as done, a source file offered for deletion) waits for
// the commit. While a
// batch is open the window may only repaint (processEvents with
// QEventLoop::ExcludeUserInputEvents), so no other window's save can write
// inside it; user input is taken between batches.
//
// A batch holds the write lock of every database it names, taken by the
// one rule of core/WriteLocks.h (never one waited for while another is
// held), and another station's save waits for it at most its busy timeout
// (5 s). So no batch
// stays open while the run waits for a device (a file still being copied
// from a slow medium): before such a step the run asks dueBefore, and the
// batch is stored first. Only what comes within an instant (a local disk a
// step or two behind the run) is waited for inside the batch: a commit of
// its own for every such step would cost the run more than the step.
#include "core/Database.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <initializer_list>

class WriteBatch {
 public:
  static constexpr int kBatchMs = 250;

  // What a commit stored.
  struct Outcome {
    QList<const Database*> stored;  // the databases that hold their part, in commit order
    QString error;                  // why the next one does not; empty when all do
    bool complete = true;
    bool holds(const Database* db) const { return stored.contains(db); }
  };

  // Unopened databases and nullptrs are left out. batchMs is the time after
  // which due() says the batch should be stored.
  WriteBatch(std::initializer_list<const Database*> inCommitOrder, int batchMs = kBatchMs);
  // A test that ends a run at each of its syncs needs the same batches in
  // every run, however slow the machine: ms > 0 is every batch's time from
  // then on, 0 gives the callers theirs back.
  static void setBatchTimeForTests(int ms);
  // While it lives each connection keeps a larger page cache and copies its
  // log back into the file less often; its settings come back at the end.
  ~WriteBatch();  // a batch still open is rolled back
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  bool isOpen() const { return open_; }
  // Opens a batch (a write transaction on every database, taken at once so
  // that no other writer comes in between, core/WriteLocks.h). Throws
  // DbError, with nothing open.
  void begin();
  // Opens a batch unless one is open.
  void ensureOpen() {
    if (!open_) begin();
  }
  // True once the open batch has run its time.
  bool due() const { return open_ && clock_.elapsed() >= batchMs_; }
  // How long a step may wait for its device inside an open batch.
  static constexpr std::chrono::milliseconds kWaitWithin{20};
  // Says whether what a step reads from its device is there, waiting for it
  // at most `within`.
  using ReadyWithin = std::function<bool(std::chrono::milliseconds within)>;
  // Whether the open batch is to be stored before the run's next step: it
  // has run its time, or the step would wait for its device longer than
  // kWaitWithin (asked of `ready`, only while a batch is open). A batch time
  // set for tests fixes this too: the batches then end by that time alone,
  // the same in every run however long the device takes.
  bool dueBefore(const ReadyWithin& ready) const;
  // False once the engine gave up a database's part of the open batch (a
  // full disk): nothing more should be written into it.
  bool intact() const;
  // Stores the open batch, database by database in their order; nothing open
  // is stored completely.
  Outcome commit();
  void rollback();

 private:
  struct Held {
    const Database* db;
    QVariant cacheSize;
    QVariant checkpoint;
    QVariant tempStore;
  };
  QList<Held> dbs_;
  int batchMs_;
  bool fixedForTests_;
  bool open_ = false;
  QElapsedTimer clock_;
};
