// quarnel_sqlite: the program's text order as a loadable SQLite extension, so
// that a station's sqlite3 and scripts read the program's files exactly as the
// program does:
//
//   sqlite3 quarnel.mdb
//   sqlite> .load /path/to/program/quarnel_sqlite
//
// It registers the same collation and LIKE function as every connection of
// the program, from the same source (core/TextOrder.cpp, CaseFold.cpp).
#include "core/TextOrder.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_quarnelsqlite_init(
    sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  const int rc = textorder::registerFunctions(db);
  if (rc != SQLITE_OK && errorMessage)
    *errorMessage = sqlite3_mprintf("quarnel_sqlite: cannot register %s", textorder::kCollation);
  return rc;
}
