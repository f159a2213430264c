#include "platform/jet/CatalogueRead.h"

#include <glib.h>  // before mdbtools.h, which needs its types
#include <mdbtools.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace catread {
namespace {

constexpr size_t kBindSize = 65536;

class Writer {
 public:
  explicit Writer(std::FILE* out) : out_(out) {}
  void put(const void* data, size_t n) { std::fwrite(data, 1, n, out_); }
  void putByte(char c) { std::fputc(c, out_); }
  void putInt(int32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    put(b, 4);
  }
  bool refuse(const std::string& why) {
    putByte('X');
    put(why.data(), why.size());
    putByte('\n');
    std::fflush(out_);
    return false;
  }

 private:
  std::FILE* out_;
};

bool sameName(const char* a, const char* b) {
  if (!a || !b) return false;
  gchar* fa = g_utf8_casefold(a, -1);
  gchar* fb = g_utf8_casefold(b, -1);
  const bool same = fa && fb && std::strcmp(fa, fb) == 0;
  g_free(fa);
  g_free(fb);
  return same;
}

// libmdb walks a table's rows through its page map without looking: a table
// whose map it could not read ends the walk in a crash. The catalogue's own
// system table (page 2) is read that way too, so it is checked first.
bool pageMapRead(const MdbTableDef* table) { return table->usage_map && table->map_sz > 0; }

enum class SystemTable { Unreadable, NoPageMap, Readable };

SystemTable systemTable(MdbHandle* mdb) {
  MdbCatalogEntry entry{};
  entry.mdb = mdb;
  entry.object_type = MDB_TABLE;
  entry.table_pg = 2;
  std::snprintf(entry.object_name, sizeof entry.object_name, "MSysObjects");
  MdbTableDef* table = mdb_read_table(&entry);
  if (!table) return SystemTable::Unreadable;
  const bool read = pageMapRead(table);
  mdb_free_tabledef(table);
  return read ? SystemTable::Readable : SystemTable::NoPageMap;
}

// Closes what libmdb opened, whichever way the reading ends.
struct Opened {
  MdbHandle* mdb = nullptr;
  MdbTableDef* table = nullptr;
  ~Opened() {
    if (table) mdb_free_tabledef(table);
    if (mdb) mdb_close(mdb);
  }
};

}  // namespace

bool readTable(const char* file, const char* tableName, const std::vector<std::string>& columns, std::FILE* out) {
  Writer w(out);
  Opened o;
  o.mdb = mdb_open(file, MDB_NOFLAGS);
  if (!o.mdb) return w.refuse("not-jet");
  mdb_set_bind_size(o.mdb, kBindSize);
  mdb_set_date_fmt(o.mdb, "%Y-%m-%dT%H:%M:%S");
  mdb_set_boolean_fmt_numbers(o.mdb);
  const SystemTable system = systemTable(o.mdb);
  if (system == SystemTable::NoPageMap) return w.refuse("damaged");
  if (system == SystemTable::Unreadable || !mdb_read_catalog(o.mdb, MDB_TABLE)) return w.refuse("not-jet");

  MdbCatalogEntry* entry = nullptr;
  for (unsigned i = 0; i < o.mdb->num_catalog; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(o.mdb->catalog, i));
    if (e && e->object_type == MDB_TABLE && sameName(e->object_name, tableName)) {
      entry = e;
      break;
    }
  }
  if (!entry) return w.refuse("no-table");
  o.table = mdb_read_table(entry);
  if (!o.table) return w.refuse("damaged");
  if (!pageMapRead(o.table)) return w.refuse("damaged");
  if (!mdb_read_columns(o.table) || !o.table->columns) return w.refuse("damaged");

  // The wanted columns, each found by name before anything is read.
  const size_t wanted = columns.size();
  std::vector<int> number(wanted, -1);
  std::vector<int> type(wanted, 0);
  for (size_t k = 0; k < wanted; ++k) {
    for (unsigned c = 0; c < o.table->num_cols && c < o.table->columns->len; ++c) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(o.table->columns, c));
      if (col && sameName(col->name, columns[k].c_str())) {
        number[k] = static_cast<int>(c);
        type[k] = col->col_type;
        break;
      }
    }
    if (number[k] < 0) return w.refuse("no-column " + columns[k]);
  }

  // Buffers as large as the bind size, which libmdb fills up to.
  std::vector<std::vector<char>> buffers(wanted, std::vector<char>(kBindSize + 1));
  std::vector<int> lengths(wanted, 0);
  for (size_t k = 0; k < wanted; ++k) mdb_bind_column(o.table, number[k] + 1, buffers[k].data(), &lengths[k]);

  w.putByte('H');
  w.putInt(static_cast<int32_t>(wanted));
  for (size_t k = 0; k < wanted; ++k) w.putInt(type[k]);

  // Count pass; a fetch that returned 0 is never repeated, since it would start over.
  uint32_t count = 0;
  mdb_rewind_table(o.table);
  while (mdb_fetch_row(o.table)) ++count;
  w.putByte('C');
  w.putInt(static_cast<int32_t>(count));
  std::fflush(out);

  mdb_rewind_table(o.table);
  for (uint32_t row = 0; row < count && mdb_fetch_row(o.table); ++row) {
    w.putByte('R');
    for (size_t k = 0; k < wanted; ++k) {
      int n = lengths[k];
      if (n < 0) n = 0;
      if (static_cast<size_t>(n) > kBindSize) n = static_cast<int>(kBindSize);
      w.putInt(n);
      w.put(buffers[k].data(), static_cast<size_t>(n));
    }
  }
  w.putByte('E');
  std::fflush(out);
  return true;
}

}  // namespace catread
