#include "core/TextOrder.h"

#include "core/CaseFold.h"
#include "core/LikeLists.h"

#ifdef QUARNEL_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

namespace textorder {
namespace {

int compareText(void*, int na, const void* a, int nb, const void* b) {
  return casefold::compareUtf8(static_cast<const char*>(a), static_cast<std::size_t>(na),
                               static_cast<const char*>(b), static_cast<std::size_t>(nb));
}

// The one character of an ESCAPE argument, or 0 when it is not exactly one.
char32_t singleCharacter(const unsigned char* s, int n) {
  if (!s || n <= 0) return 0;
  const unsigned char c = s[0];
  const int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len != n) return 0;
  if (len == 1) return c;
  char32_t cp = c & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  return cp;
}

// The compiled pattern of a statement, kept by SQLite as long as the pattern
// argument stays the same (a bound value), so that a scan compiles it once.
struct CompiledLike {
  CompiledLike(const char* p, int n, char32_t esc, casefold::Lists lists)
      : escape(esc), pattern(p, static_cast<std::size_t>(n), esc, lists) {}
  char32_t escape;
  casefold::LikePattern pattern;
};

void dropCompiled(void* p) { delete static_cast<CompiledLike*>(p); }

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return;  // NULL, as LIKE gives
  }
  const char* pat = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int np = sqlite3_value_bytes(argv[0]);
  const char* txt = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const int nt = sqlite3_value_bytes(argv[1]);
  if (!pat || !txt) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (np > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
    sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    return;
  }
  char32_t escape = 0;
  if (argc == 3) {
    escape = singleCharacter(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
    if (!escape) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
  }
  auto* compiled = static_cast<CompiledLike*>(sqlite3_get_auxdata(ctx, 0));
  if (compiled && compiled->escape == escape) {
    sqlite3_result_int(ctx, compiled->pattern.matches(txt, static_cast<std::size_t>(nt)) ? 1 : 0);
    return;
  }
  // The function's own data says which form it is: null for plain LIKE.
  const auto lists = sqlite3_user_data(ctx) ? casefold::Lists::Bracketed : casefold::Lists::Plain;
  compiled = new CompiledLike(pat, np, escape, lists);
  sqlite3_result_int(ctx, compiled->pattern.matches(txt, static_cast<std::size_t>(nt)) ? 1 : 0);
  sqlite3_set_auxdata(ctx, 0, compiled, dropCompiled);  // SQLite may drop it at once
}

}  // namespace

int registerFunctions(sqlite3* db) {
  int rc = sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, compareText, nullptr);
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  static char bracketed;  // any address other than null marks the form with lists
  for (int args : {2, 3}) {
    if (rc == SQLITE_OK)
      rc = sqlite3_create_function_v2(db, kLikeFunction, args, flags, nullptr, likeFunction, nullptr, nullptr,
                                      nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_create_function_v2(db, kLikeListsFunction, args, flags, &bracketed, likeFunction, nullptr,
                                      nullptr, nullptr);
  }
  return rc;
}

}  // namespace textorder
