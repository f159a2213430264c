#pragma once
// The row counts of the list's recent queries, each kept while the track file
// has not changed since it was counted: going back to a type, a quick search
// or a sort of rows already counted costs no COUNT over the category's index.
// A commit by any other connection (this program's editor, an import, the
// playout side) or a row written on the list's own connection counts again.
#include "core/Database.h"
#include "core/Query.h"

#include <QList>

class QueryCounts {
 public:
  // The number of rows of q on db: from memory when db is as it was when q
  // was counted, else from one COUNT query (which may throw DbError).
  qint64 count(const Database& db, const Query& q);
  void clear() { kept_.clear(); }
  // What tells whether db's file changed: another value once another
  // connection committed or db wrote a row.
  static QString stateOf(const Database& db);

 private:
  struct Kept {
    QString sql;
    QVariantList binds;
    QString state;
    qint64 rows;
  };
  static constexpr int kKept = 16;
  QList<Kept> kept_;  // most recent first
};
