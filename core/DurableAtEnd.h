#pragma once

#include "core/Database.h"

#include <QList>
#include <QVariant>
#include <initializer_list>

// A long run commits every item on its own but has the disk hold the commits
// once, at its end, instead of at every commit. In WAL mode this is safe for
// the files (a crash of the machine can only lose the last items' commits,
// never corrupt a database); other journal modes keep their full sync.
// The previous setting comes back and the log is synced to disk when the
// run ends (flush, or the destructor).
class DurableAtEnd {
 public:
  explicit DurableAtEnd(std::initializer_list<const Database*> dbs);
  ~DurableAtEnd();
  DurableAtEnd(const DurableAtEnd&) = delete;
  DurableAtEnd& operator=(const DurableAtEnd&) = delete;

  void flush();

 private:
  struct Held {
    const Database* db;
    QVariant synchronous;
  };
  QList<Held> held_;
};
