#pragma once
// The program's case-blind text order inside SQLite, under names of its own so
// that no built-in collation or function is redefined: the collation
// QUARNEL_NOCASE (declared on every text column of the schema) and the
// function quarnel_like(pattern, text[, escape]). Every connection the program
// and its tools open registers both; the loadable extension registers the same
// for other SQLite clients. A client without them fails with "no such
// collation sequence" instead of reading wrong rows.
//
// This file is compiled into the program and into the extension.
struct sqlite3;

namespace textorder {

inline constexpr const char* kCollation = "QUARNEL_NOCASE";
inline constexpr const char* kLikeFunction = "quarnel_like";
// The escape character of the program's LIKE patterns.
inline constexpr char kLikeEscape = '\\';

// Registers the collation and the LIKE function; returns SQLITE_OK or the
// error code of the registration that failed.
int registerFunctions(sqlite3* db);

}  // namespace textorder
