// The wildcard mapping of the list's quick search: any text typed becomes a
// LIKE pattern, a GLOB for its digits and a range on its literal start; bound
// into SQLite with the program's text order, all three must take the text
// itself (with a digit where it has '#').
#include "FuzzSupport.h"
#include "data/JetPattern.h"
#include "platform/TextOrder.h"

#include <sqlite3.h>

namespace {

sqlite3_stmt* statement() {
  static sqlite3_stmt* stmt = [] {
    sqlite3* db = nullptr;
    fuzz::require(sqlite3_open(":memory:", &db) == SQLITE_OK, "database opens");
    fuzz::require(textorder::registerFunctions(db) == SQLITE_OK, "text order registered");
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "SELECT quarnel_like(?1, ?2, ?6), "
        "?3 = '' OR ?2 GLOB ?3, "
        "?4 = '' OR (?2 COLLATE QUARNEL_NOCASE >= ?4 AND ?2 COLLATE QUARNEL_NOCASE < ?5)";
    fuzz::require(sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK, "statement prepares");
    return s;
  }();
  return stmt;
}

void bind(sqlite3_stmt* s, int at, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_bind_text(s, at, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // longer than anything typed in a search box
  QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // No one types a NUL into the search box, and SQLite's GLOB ends a text there.
  typed.remove(QChar(0));
  const jetpattern::SqlPattern p = jetpattern::toSql(typed);
  fuzz::require(typed.startsWith(p.prefix), "the literal start is the text's start", typed);

  QString itself = typed;
  itself.replace(QLatin1Char('#'), QLatin1Char('7'));

  sqlite3_stmt* s = statement();
  sqlite3_reset(s);
  bind(s, 1, p.like);
  bind(s, 2, itself);
  bind(s, 3, p.glob);
  bind(s, 4, p.prefix);
  bind(s, 5, jetpattern::upperBound(p.prefix));
  bind(s, 6, QString(jetpattern::kEscape));
  fuzz::require(sqlite3_step(s) == SQLITE_ROW, "the statement runs", typed);
  fuzz::require(sqlite3_column_int(s, 0) == 1, "the LIKE takes the text", typed);
  fuzz::require(sqlite3_column_int(s, 1) == 1, "the GLOB takes the text", typed);
  fuzz::require(sqlite3_column_int(s, 2) == 1, "the range holds the text", typed);
  return 0;
}
