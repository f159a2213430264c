/* quarnel-lockholder DATABASE write|read|exclusive MS
   Another program on a database file of the program, as another station's
   save, an import or the TAG rebuild, or on a network folder a reader: it
   opens the file with SQLite alone (the journal mode the file has, a 5 s
   busy timeout), takes its lock ("write": the write lock, BEGIN IMMEDIATE;
   "read": a read that stays open; "exclusive": the lock that keeps readers
   out as well, as a commit with a rollback journal takes it), says "held",
   holds it MS milliseconds, lets go without writing anything and says
   "let go". An error is said as "error: " and the engine's message. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int fail(sqlite3* db) {
  printf("error: %s\n", sqlite3_errmsg(db));
  fflush(stdout);
  sqlite3_close(db);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: quarnel-lockholder DATABASE write|read|exclusive MS\n");
    return 2;
  }
  const char* begin = NULL;
  if (strcmp(argv[2], "write") == 0) begin = "BEGIN IMMEDIATE";
  else if (strcmp(argv[2], "read") == 0) begin = "BEGIN; SELECT COUNT(*) FROM sqlite_master";
  else if (strcmp(argv[2], "exclusive") == 0) begin = "BEGIN EXCLUSIVE";
  else return 2;
  sqlite3* db = NULL;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) return fail(db);
  sqlite3_busy_timeout(db, 5000);
  if (sqlite3_exec(db, begin, NULL, NULL, NULL) != SQLITE_OK) return fail(db);
  printf("held\n");
  fflush(stdout);
  usleep((useconds_t)atoi(argv[3]) * 1000);
  sqlite3_exec(db, "ROLLBACK", NULL, NULL, NULL);
  printf("let go\n");
  fflush(stdout);
  sqlite3_close(db);
  return 0;
}
