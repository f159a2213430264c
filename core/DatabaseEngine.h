#pragma once
// A connection's SQLite engine for a thread of its own: the connection's Qt
// objects stay on the thread that opened it, while the other thread runs its
// statements on SQLite's interface directly (the engine serialises the two).
// Defined in core/Database.cpp, beside the binding every statement uses.
#include <QVariantList>

class Database;
struct sqlite3;
struct sqlite3_stmt;

namespace dbengine {

// The connection's engine; null when unopened.
sqlite3* of(const Database& db);
// Binds values to a statement of that interface as every statement of
// Database binds them; text is bound in place, so binds must outlive the
// statement's run. Throws DbError.
void bind(sqlite3_stmt* st, const QVariantList& binds);

}  // namespace dbengine
