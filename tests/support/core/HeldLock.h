#pragma once
// A lock of a database file held by another program for a while
// (quarnel-lockholder, SQLite alone in a process of its own): another
// station's save, an import or the TAG rebuild holding the write lock, or on
// a network folder a reader, or a commit that keeps the readers out.
#include <QString>
#include <QVariantList>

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
