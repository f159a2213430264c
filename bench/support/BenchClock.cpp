// quarnel_benchclock: a clock for the sqlite3 tool, loaded beside a timed
// statement. The tool's own timer (".timer on") gives whole milliseconds, as
// much as the queries it is held against take on a quiet machine: its figure
// is then off by up to half a millisecond, always the same way for the same
// query. Read just before and just after the statement, this clock times the
// same span (the statement prepared, run and its rows written) to the
// microsecond:
//
//   .load bin/quarnel_benchclock
//   SELECT 'clock ' || bench_clock_ns();
//   SELECT ...;
//   SELECT 'clock ' || bench_clock_ns();
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <ctime>

namespace {

// Not deterministic: each call reads the clock anew.
void clockNs(sqlite3_context* context, int, sqlite3_value**) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(now.tv_sec) * 1000000000 + now.tv_nsec);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_quarnelbenchclock_init(
    sqlite3* db, char**, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  return sqlite3_create_function(db, "bench_clock_ns", 0, SQLITE_UTF8, nullptr, clockNs, nullptr, nullptr);
}
