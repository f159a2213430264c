#pragma once
// A connection's SQLite engine, for what the core layer does on it beside
// Database's own calls. Defined in core/Database.cpp, beside the binding
// every statement uses and the transactions of a single file.
#include <QVariantList>

class Database;
struct sqlite3;
struct sqlite3_stmt;

namespace dbengine {

// For a thread of its own: the connection's Qt objects stay on the thread
// that opened it, while the other thread runs its statements on SQLite's
// interface directly (the engine serialises the two).
//
// The connection's engine; null when unopened.
sqlite3* of(const Database& db);
// Binds values to a statement of that interface as every statement of
// Database binds them; text is bound in place, so binds must outlive the
// statement's run. Throws DbError.
void bind(sqlite3_stmt* st, const QVariantList& binds);

// The steps of a write transaction that core/WriteLocks.h takes beside
// others, by its one rule; nothing else calls them.
//
// Begins a transaction of the connection that holds its file's write lock,
// waiting for another connection's at most waitMs (0: not at all). With
// othersOut, on a file with a rollback journal, it keeps the readers out as
// well, so that its commit waits for nobody; files attached to the
// connection are never waited for while it holds its own write lock.
// Throws DbError with nothing begun: Busy, naming the file, while another
// holds it; ReadOnly (as a write would) on a connection that cannot write.
// Returns what the connection had written then (written()).
struct Written {
  long long rows = 0;
  int schema = 0;
  bool operator==(const Written& o) const { return rows == o.rows && schema == o.schema; }
};
Written beginWriting(const Database& db, int waitMs, bool othersOut);
// What the connection has written so far, as far as telling "nothing" goes:
// the rows it changed and the schema's version (a table or index made).
Written written(const Database& db);
// Ends the open transaction as Database::transaction ends its own:
// committed when it wrote since `before`, let go without a commit when it
// wrote nothing; a commit the engine refuses is taken back and thrown with
// the engine's reason.
void endWriting(const Database& db, const Written& before);
// Takes the open transaction back, as far as the engine left it open.
void rollBack(const Database& db);
// How long the connection waits for another's lock (its busy timeout), in ms.
int busyTimeoutMs(const Database& db);

}  // namespace dbengine
