#include "core/WriteBatch.h"

#include "core/Quietly.h"
#include "core/WriteLocks.h"

#include <atomic>

namespace {

// The page cache of each connection while the run lasts: a batch changes
// pages of every index of the track table, and a batch's changed pages that
// do not fit are written out twice. Memory is taken only as pages are read.
constexpr qint64 kRunCacheKiB = 64 * 1024;
// The log is copied back into the file in larger steps while the run lasts:
// each copy syncs the disk twice, and a batch's pages would otherwise be
// copied back after nearly every batch.
constexpr qint64 kRunCheckpointPages = 16000;

std::atomic<int> batchTimeForTests{0};

}  // namespace

void WriteBatch::setBatchTimeForTests(int ms) { batchTimeForTests = ms; }

WriteBatch::WriteBatch(std::initializer_list<const Database*> inCommitOrder, int batchMs)
    : batchMs_(batchTimeForTests > 0 ? batchTimeForTests.load() : batchMs), fixedForTests_(batchTimeForTests > 0) {
  for (const Database* db : inCommitOrder) {
    if (!db || !db->isOpen()) continue;
    bool listed = false;
    for (const Held& h : dbs_) listed = listed || h.db == db;
    if (listed) continue;
    Held h{db, {}, {}, {}};
    // Numbers of our own, never outside text.
    quietly([&] {
      h.cacheSize = db->scalar(QStringLiteral("PRAGMA cache_size"));
      db->exec(QStringLiteral("PRAGMA cache_size = %1").arg(-kRunCacheKiB));
    });
    // A row's savepoint keeps its pages in memory: written out, each row
    // of a table with many indexes would create and delete a temporary file.
    quietly([&] {
      h.tempStore = db->scalar(QStringLiteral("PRAGMA temp_store"));
      db->exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    });
    quietly([&] {
      h.checkpoint = db->scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
      db->exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kRunCheckpointPages));
    });
    dbs_ << h;
  }
}

WriteBatch::~WriteBatch() {
  rollback();
  for (const Held& h : dbs_) {
    if (h.cacheSize.isValid())
      quietly([&] { h.db->exec(QStringLiteral("PRAGMA cache_size = %1").arg(h.cacheSize.toLongLong())); });
    if (h.tempStore.isValid())
      quietly([&] { h.db->exec(QStringLiteral("PRAGMA temp_store = %1").arg(h.tempStore.toLongLong())); });
    if (h.checkpoint.isValid())
      quietly([&] { h.db->exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(h.checkpoint.toLongLong())); });
  }
}

void WriteBatch::begin() {
  if (open_) return;
  // The write locks now, rather than at the first write after reads of an
  // older state, and never one waited for while another is held.
  QList<const Database*> inOrder;
  for (const Held& h : dbs_) inOrder << h.db;
  writelocks::begin(inOrder);
  open_ = true;
  clock_.start();
}

bool WriteBatch::dueBefore(const ReadyWithin& ready) const {
  if (!open_) return false;
  if (due()) return true;
  return !fixedForTests_ && !ready(kWaitWithin);
}

bool WriteBatch::intact() const {
  if (!open_) return true;
  for (const Held& h : dbs_)
    if (!h.db->inTransaction()) return false;
  return true;
}

WriteBatch::Outcome WriteBatch::commit() {
  Outcome out;
  if (!open_) return out;
  open_ = false;
  int i = 0;
  for (; i < dbs_.size(); ++i) {
    const Database* db = dbs_[i].db;
    if (!db->inTransaction()) {
      out.error = QStringLiteral("De wijzigingen in %1 zijn verloren gegaan.").arg(db->path());
      break;
    }
    try {
      db->exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
      out.error = e.message();
      break;
    }
    out.stored << db;
  }
  // What could not be stored takes the parts after it along.
  for (; i < dbs_.size(); ++i) {
    const Database* db = dbs_[i].db;
    if (db->inTransaction()) quietly([&] { db->exec(QStringLiteral("ROLLBACK")); });
  }
  out.complete = out.error.isEmpty();
  return out;
}

void WriteBatch::rollback() {
  if (!open_) return;
  open_ = false;
  for (const Held& h : dbs_)
    if (h.db->inTransaction()) quietly([&] { h.db->exec(QStringLiteral("ROLLBACK")); });
}
