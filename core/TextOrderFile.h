#pragma once
// The text order a database file was indexed with. Each file records the
// order's version in a small table; a file written with an older order is
// re-indexed when the program opens it, and a file written before the order
// had its own name (text columns declared "COLLATE NOCASE", indexed with the
// program's case-blind NOCASE) has its declared collation rewritten first, so
// that an installation's existing databases keep working.
#include <QString>

struct sqlite3;

namespace textorder {

inline constexpr const char* kVersionTable = "QuarnelTextOrder";

// Records the current version in a new file (inside the caller's work).
// Throws DbError.
void stampNewFile(sqlite3* db, const QString& path);

// Brings an opened file up to date; does nothing for a current file or for
// one without text columns in the program's order. Throws DbError when the
// file needs work but cannot be written, was indexed by a newer program, or
// the work fails (the file then stays as it was).
void bringUpToDate(sqlite3* db, const QString& path, bool writable);

// Rewrites "COLLATE <from>" to "COLLATE <to>" in the stored schema of every
// table, index and view, and reloads the connection's schema. The indexes
// are left as they were: the caller re-indexes, in the same transaction.
// Throws DbError.
void redeclareCollation(sqlite3* db, const QString& path, const QString& from, const QString& to);

}  // namespace textorder
