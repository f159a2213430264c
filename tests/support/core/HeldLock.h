#pragma once
// A lock of a database file held by another program for a while
// (quarnel-lockholder, SQLite alone in a process of its own): another
// station's save, an import or the TAG rebuild holding the write lock, or on
// a network folder a reader, or a commit that keeps the readers out.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <future>
#include <memory>

class QProcess;

class HeldLock {
 public:
  enum class Kind { Write, Read, Exclusive };
  // Returns once the program holds the lock (or could not take it: held()
  // is false then, error() says why); it lets go `ms` after taking it.
  HeldLock(const QString& dbPath, Kind kind, int ms);
  ~HeldLock();  // waits for the program to let go and end
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool held() const { return held_; }
  QString error() const { return error_; }
  // Waits (at most timeoutMs) for the program to let go; true once it has.
  bool waitUntilLetGo(int timeoutMs = 10000);

 private:
  std::unique_ptr<QProcess> p_;
  bool held_ = false;
  QString error_;
};

// Another connection's write that waits at most ms for another's lock (its
// busy timeout): `sql` in a transaction of its own, on a connection opened as
// the program opens a file. Empty when it committed; else the reason it did
// not ("... is in gebruik door een ander programma." when held off longer).
QString writeWaitingAtMost(const QString& dbPath, int ms, const QString& sql, const QVariantList& binds = {});

// The same write made by another station a moment later: `afterMs` from now,
// on a thread of its own, while this thread goes on (a save, a run's start).
// The station opens the file at once, before this returns.
std::future<QString> writeLater(int afterMs, const QString& dbPath, int waitMs, const QString& sql,
                                const QVariantList& binds = {});

// Another station's saves in the two files a run's batch writes besides the
// tracks, `afterMs` from now, each waiting at most 300 ms for another's
// lock: a language "Taal van station 1" in data.mdb and a TAG code X1 in
// tagbase.mdb of dbFolder. The reasons of those that did not commit.
std::future<QStringList> savesBesideABatchLater(int afterMs, const QString& dbFolder);

// A run's start (`start`, which returns at the run's end) while another
// program holds quarnel.mdb of dbFolder for heldMs and another station saves
// beside its batch a moment later (savesBesideABatchLater): what the saves
// refused, how long the run took, and why the lock could not be held
// (empty when it was).
struct BesideAHeldTrackDatabase {
  QString notHeld;
  QStringList refused;
  qint64 runMs = 0;
};
BesideAHeldTrackDatabase runBesideAHeldTrackDatabase(const QString& dbFolder, int heldMs,
                                                     const std::function<void()>& start);
