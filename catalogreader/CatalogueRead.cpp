#include "catalogreader/CatalogueRead.h"

#include <glib.h>  // before mdbtools.h, which needs its types
#include <mdbtools.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

int columnNumber(const MdbTableDef* table, const char* name) {
  for (unsigned c = 0; c < table->num_cols && c < table->columns->len; ++c) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
    if (col && col->name && std::strcmp(col->name, name) == 0) return static_cast<int>(c) + 1;
  }
  return 0;
}

// Where the table of that name starts: its row in the system table holds its
// type (1 for a table) and its first page in the low 24 bits of its id. The
// system table is walked here rather than by libmdb's catalogue reading, which
// also decodes every object's stored properties, and reads past its buffer
// when they are damaged; the properties are of no use to this reader.
enum class Found { NotJet, Damaged, NoTable, Table };
Found findTable(MdbHandle* mdb, const char* tableName, MdbCatalogEntry& entry) {
  // The catalogue's own system table (page 2), read as any table.
  MdbCatalogEntry systemEntry{};
  systemEntry.mdb = mdb;
  systemEntry.object_type = MDB_TABLE;
  systemEntry.table_pg = 2;
  std::snprintf(systemEntry.object_name, sizeof systemEntry.object_name, "MSysObjects");
  MdbTableDef* system = mdb_read_table(&systemEntry);
  if (!system) return Found::NotJet;
  struct Free {
    MdbTableDef* t;
    ~Free() { mdb_free_tabledef(t); }
  } freed{system};
  if (!pageMapRead(system)) return Found::Damaged;
  if (!mdb_read_columns(system) || !system->columns) return Found::NotJet;
  const int idColumn = columnNumber(system, "Id"), nameColumn = columnNumber(system, "Name"),
            typeColumn = columnNumber(system, "Type");
  if (!idColumn || !nameColumn || !typeColumn) return Found::NotJet;
  std::vector<char> id(kBindSize + 1), name(kBindSize + 1), type(kBindSize + 1);
  mdb_bind_column(system, idColumn, id.data(), nullptr);
  mdb_bind_column(system, nameColumn, name.data(), nullptr);
  mdb_bind_column(system, typeColumn, type.data(), nullptr);
  mdb_rewind_table(system);
  while (mdb_fetch_row(system)) {
    if ((std::atoi(type.data()) & 0x7F) != MDB_TABLE || !sameName(name.data(), tableName)) continue;
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = static_cast<guint32>(std::atol(id.data()) & 0x00FFFFFF);
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", name.data());
    return Found::Table;
  }
  return Found::NoTable;
}

// The whole of a text value of the row just fetched. libmdb hands a value
// over as a C string, which ends at a NUL inside the text ("r<NUL>dsky.mp2"
// came as "r"); decoding the value's bytes again gives its real length, so
// that whoever reads the value sees the NUL and can refuse it. Returns the
// length written into `into` (room bytes and a terminator), or -1 when the
// value's place lies outside the page (libmdb's own length then stands).
int wholeText(MdbHandle* mdb, const MdbColumn* col, char* into, size_t room) {
  const long start = col->cur_value_start, len = col->cur_value_len;
  if (start < 0 || len <= 0 || start + len > static_cast<long>(mdb->fmt->pg_size)) return -1;
  const int n = mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(mdb->pg_buf) + start,
                                  static_cast<size_t>(len), into, room + 1);
  return n >= 0 && static_cast<size_t>(n) <= room ? n : -1;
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
  MdbCatalogEntry entry{};  // outlives the table read from it
  Opened o;
  o.mdb = mdb_open(file, MDB_NOFLAGS);
  if (!o.mdb) return w.refuse("not-jet");
  mdb_set_bind_size(o.mdb, kBindSize);
  mdb_set_date_fmt(o.mdb, "%Y-%m-%dT%H:%M:%S");
  mdb_set_boolean_fmt_numbers(o.mdb);
  switch (findTable(o.mdb, tableName, entry)) {
    case Found::NotJet: return w.refuse("not-jet");
    case Found::Damaged: return w.refuse("damaged");
    case Found::NoTable: return w.refuse("no-table");
    case Found::Table: break;
  }
  o.table = mdb_read_table(&entry);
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
  std::vector<MdbColumn*> bound(wanted, nullptr);
  for (size_t k = 0; k < wanted; ++k) {
    mdb_bind_column(o.table, number[k] + 1, buffers[k].data(), &lengths[k]);
    bound[k] = static_cast<MdbColumn*>(g_ptr_array_index(o.table->columns, static_cast<unsigned>(number[k])));
  }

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
      if (type[k] == MDB_TEXT && bound[k] && bound[k]->cur_value_len > 0) {  // a value, even one that starts with NUL
        const int whole = wholeText(o.mdb, bound[k], buffers[k].data(), kBindSize);
        if (whole >= 0) lengths[k] = whole;
      }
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
