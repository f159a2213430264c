#include "core/WriteLocks.h"

#include "core/DatabaseEngine.h"
#include "core/Quietly.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace writelocks {
namespace {

QList<const Database*> distinct(std::initializer_list<const Database*> dbs) {
  QList<const Database*> out;
  for (const Database* db : dbs) {
    if (!db || !db->isOpen()) continue;
    if (std::none_of(out.begin(), out.end(), [db](const Database* o) { return o->sameConnection(*db); })) out << db;
  }
  return out;
}

// A file whose lock is taken: what it had written then.
struct Taken {
  const Database* db;
  dbengine::Written before;
};

void letGo(const QList<Taken>& held) {
  for (const Taken& t : held) quietly([&t] { dbengine::rollBack(*t.db); });
}

// Takes the write locks of `own`, never waiting for one while another is
// held; with mayWait false (the caller holds locks of its own) none is
// waited for at all. `last` commits last: it alone lets readers in.
QList<Taken> take(const QList<const Database*>& own, bool mayWait, const Database* last) {
  if (own.isEmpty()) return {};
  int budget = 0;
  for (const Database* db : own) budget = std::max(budget, dbengine::busyTimeoutMs(*db));
  const QDeadlineTimer deadline(mayWait ? budget : 0);
  const auto othersOut = [last](const Database* db) { return db != last; };
  int alone = mayWait ? 0 : -1;  // the one waited for, first and alone
  for (;;) {
    QList<Taken> held;
    if (alone >= 0)
      held << Taken{own[alone], dbengine::beginWriting(*own[alone], int(deadline.remainingTime()), othersOut(own[alone]))};
    int busy = -1;
    for (int i = 0; i < own.size() && busy < 0; ++i) {
      if (i == alone) continue;
      try {
        held << Taken{own[i], dbengine::beginWriting(*own[i], 0, othersOut(own[i]))};
      } catch (const DbError& e) {
        letGo(held);
        if (e.kind() != DbErrorKind::Busy || !mayWait || deadline.hasExpired()) throw;
        busy = i;
      }
    }
    if (busy < 0) {
      // In the order of commit.
      std::sort(held.begin(), held.end(),
                [&](const Taken& a, const Taken& b) { return own.indexOf(a.db) < own.indexOf(b.db); });
      return held;
    }
    alone = busy;
  }
}

// work inside a savepoint of each database from `i` on.
void inSavepoints(const QList<const Database*>& dbs, int i, const std::function<void()>& work) {
  if (i == dbs.size()) return work();
  dbs[i]->transaction([&] { inSavepoints(dbs, i + 1, work); });
}

}  // namespace

void begin(const QList<const Database*>& inCommitOrder) {
  QList<const Database*> own;
  for (const Database* db : inCommitOrder)
    if (db && db->isOpen()) own << db;
  take(own, true, own.isEmpty() ? nullptr : own.last());
}

void transaction(std::initializer_list<const Database*> inCommitOrder, const std::function<void()>& work) {
  const QList<const Database*> all = distinct(inCommitOrder);
  QList<const Database*> inside, own;
  for (const Database* db : all) (db->inTransaction() ? inside : own) << db;
  const QList<Taken> taken = take(own, inside.isEmpty(), all.isEmpty() ? nullptr : all.last());
  try {
    inSavepoints(inside, 0, work);
  } catch (...) {
    letGo(taken);
    throw;
  }
  for (int i = 0; i < taken.size(); ++i) {
    try {
      dbengine::endWriting(*taken[i].db, taken[i].before);
    } catch (...) {
      letGo(taken.mid(i + 1));
      throw;
    }
  }
}

}  // namespace writelocks
