#pragma once
// The ids of the list's rows as its last refresh found them, in the list's
// order: what the batch walks and what the rows keep as their places once
// marks are written. A refresh counts the rows and pages through them live;
// reading every id as well would cost it far more than its first screen, so
// the ids are read on a connection of this class's own, on a thread of its
// own, in a read transaction that the refresh opens at the file's state of
// its count. A track another station adds (or changes, or deletes) after the
// refresh is then not among them, however long the read takes; the read
// transaction lasts only as long as the read. The read starts a moment
// after the refresh, or at once when its ids are asked for, so that a
// refresh another soon follows (a search typed, a sort clicked again) costs
// no read; a new refresh ends a read still going.
//
// Until its ids are read, the rows of a place in the list can be read in the
// state the read holds (idsInHeldState): a page wanted before the read has
// ended need not wait for every id. The window thread and the reader's
// thread take turns on the reader's connection (engineLock_).
//
// A read's ids stay with the read, for whoever asked for it, once the reader
// has gone: a reader that goes while its file's side files are taken over
// first reads what was asked for (finish), and one that ends otherwise
// settles every read of its own as lost, so that no wait for it outlasts it.
//
// At the application's end Qt's SQL module closes the connections as soon as
// the application object starts to go, before the application's own objects
// (the list's kept connections among them) go. So the reader ends before
// that, by itself: when the event loop ends, at the program's immediate exit,
// and at the start of the application object's destruction, whichever comes
// first; from then on no read begins, and no run can start either: the
// list's ids are read live then (endBegun).
#include "core/Database.h"
#include "core/Query.h"

#include <QSqlDatabase>
#include <QVector>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

class ListSnapshot {
 public:
  // reader: a connection to the list's file that only this class uses.
  explicit ListSnapshot(Database reader);
  ~ListSnapshot();  // ends a read still going
  ListSnapshot(const ListSnapshot&) = delete;
  ListSnapshot& operator=(const ListSnapshot&) = delete;

  // Ends a read still going and holds the file as it is now; false (and
  // nothing held) when the file cannot be read.
  bool hold();
  // Ends a read still going and lets the file go.
  void end();
  // While held: the number of rows of q in the file held (a COUNT).
  qint64 count(const Query& q);
  // One read's ids: shared by the reader and whoever asked for them, and
  // kept once the reader has gone.
  class Read;
  // Reads the ids of q in the order `orderBy` from the file held, in the
  // background, and lets it go afterwards. None once stopped.
  std::shared_ptr<Read> read(const Query& q, const QString& orderBy);
  // A read that was never made (the file could not be held for it): its ids
  // are lost.
  static std::shared_ptr<Read> lostRead();
  // The ids of the rows of q at places first .. first + count - 1 in the
  // order `orderBy`, read in the state of the file that `read` holds, while
  // it still holds it (its ids not read yet); none once it has let the file
  // go, or when the read fails.
  std::optional<QVector<qint64>> idsInHeldState(const Read& read, const Query& q, const QString& orderBy, int first,
                                                int count);
  // Reads at once what was asked for and not read yet, from the file held,
  // and lets the file go: before the reader goes while its file's side files
  // are taken over, so that the ids of the list's rows outlive it.
  void finish();
  // Ends a read still going and the reader's thread (waits for it), and
  // closes the reader's connection. From then on nothing is held or read:
  // hold() is false, read() gives none. Every read it gave is settled by
  // then: read, or lost. Done at the application's end, and at the reader's
  // destruction.
  void stop();
  bool stopped() const;
  // The program's end has begun: the readers were stopped on its road.
  static bool endBegun();
  // How long a refresh waits before its ids are read, unless they are asked
  // for (a test that reads in the held state meanwhile sets it long);
  // zero gives the program's own back.
  static void setReadAfterForTests(std::chrono::milliseconds wait);

 private:
  // The reader's lock and signal: a read waits on them, also once the reader
  // has gone (it settled every read of its own before that).
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    qint64 wanted = 0;  // the last read whose ids were asked for
  };
  struct Job {
    std::shared_ptr<Read> read;
    QString sql;
    QVariantList binds;
    std::chrono::steady_clock::time_point due;
  };
  void loop();
  void letGo();  // ends the read transaction, if one is open
  // Under the lock: the read is done, with its ids or without (lost).
  void settle(Read& read, std::optional<QVector<qint64>> ids);

  Database reader_;
  // The reader's connection itself: Qt closes none that a QSqlDatabase still
  // holds at the application's end, whatever the order of the ends.
  QSqlDatabase keep_;
  sqlite3* engine_ = nullptr;  // the reader's, used on both threads; null once stopped
  std::atomic_bool stop_{false};  // ends the statement running on the reader
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::optional<Job> job_;    // waiting for the thread
  bool reading_ = false;      // the thread works on a job
  // The read whose state of the file is held (its number; 0: none). Set and
  // cleared under both locks.
  qint64 heldFor_ = 0;
  // Taken by whoever runs statements on engine_ while the other thread may:
  // the thread's read of the ids, a page read in the held state. Taken
  // before shared_->m where both are.
  std::mutex engineLock_;
  bool quit_ = false;         // stopped: no read begins
  qint64 lastNumber_ = 0;
  std::thread thread_;
};

class ListSnapshot::Read {
 public:
  // The ids, once read: waits while its reader reads them or is still to
  // (a reader that ends settles it first); nothing at once when the read
  // failed, a later hold ended it or its reader went before reading it.
  std::optional<QVector<qint64>> ids() const;
  // Whether ids() answers without a wait.
  bool settled() const;

 private:
  friend class ListSnapshot;
  Read(std::shared_ptr<Shared> shared, qint64 number) : shared_(std::move(shared)), number_(number) {}
  const std::shared_ptr<Shared> shared_;
  const qint64 number_;
  bool settled_ = false;  // under the shared lock
  std::optional<QVector<qint64>> ids_;
};
