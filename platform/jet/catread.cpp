// quarnel-catread FILE TABLE COLUMN...
// Reads one table of an Access (Jet) database with libmdb and writes the named
// columns of every row to standard output. The program runs it as a process
// of its own: a damaged catalogue can make libmdb crash or loop, and that must
// end this process, never the program. Names match without regard to case.
//
// Output, integers little-endian:
//   'X' message '\n'                        the file cannot be read (exit code 2)
//   'H' u32 n, then n times i32 jet-type    table and columns found
//   'C' u32 count                           rows of a first pass
//   'R' then per column i32 length, bytes   one row (length 0: no value)
//   'E'                                     the end
#include <glib.h>  // before mdbtools.h, which needs its types
#include <mdbtools.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kBindSize = 65536;

void put(const void* data, size_t n) { std::fwrite(data, 1, n, stdout); }
void putByte(char c) { std::fputc(c, stdout); }
void putInt(int32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  put(b, 4);
}

[[noreturn]] void refuse(const std::string& why) {
  putByte('X');
  put(why.data(), why.size());
  putByte('\n');
  std::fflush(stdout);
  std::_Exit(2);
}

bool sameName(const char* a, const char* b) {
  gchar* fa = g_utf8_casefold(a, -1);
  gchar* fb = g_utf8_casefold(b, -1);
  const bool same = fa && fb && std::strcmp(fa, fb) == 0;
  g_free(fa);
  g_free(fb);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: quarnel-catread FILE TABLE COLUMN...\n");
    return 64;
  }
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

  MdbHandle* mdb = mdb_open(argv[1], MDB_NOFLAGS);
  if (!mdb) refuse("not-jet");
  mdb_set_bind_size(mdb, kBindSize);
  mdb_set_date_fmt(mdb, "%Y-%m-%dT%H:%M:%S");
  mdb_set_boolean_fmt_numbers(mdb);
  if (!mdb_read_catalog(mdb, MDB_TABLE)) refuse("not-jet");

  MdbCatalogEntry* entry = nullptr;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (e && e->object_type == MDB_TABLE && sameName(e->object_name, argv[2])) {
      entry = e;
      break;
    }
  }
  if (!entry) refuse("no-table");
  MdbTableDef* table = mdb_read_table(entry);
  if (!table) refuse("damaged");
  if (!mdb_read_columns(table) || !table->columns) refuse("damaged");

  // The wanted columns, each found by name before anything is read.
  const int wanted = argc - 3;
  std::vector<int> number(wanted, -1);
  std::vector<int> type(wanted, 0);
  for (int w = 0; w < wanted; ++w) {
    for (unsigned c = 0; c < table->num_cols && c < table->columns->len; ++c) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
      if (col && sameName(col->name, argv[3 + w])) {
        number[w] = static_cast<int>(c);
        type[w] = col->col_type;
        break;
      }
    }
    if (number[w] < 0) refuse(std::string("no-column ") + argv[3 + w]);
  }

  // Buffers as large as the bind size, which libmdb fills up to.
  std::vector<std::vector<char>> buffers(wanted, std::vector<char>(kBindSize + 1));
  std::vector<int> lengths(wanted, 0);
  for (int w = 0; w < wanted; ++w) mdb_bind_column(table, number[w] + 1, buffers[w].data(), &lengths[w]);

  putByte('H');
  putInt(wanted);
  for (int w = 0; w < wanted; ++w) putInt(type[w]);

  // Count pass; a fetch that returned 0 is never repeated, since it would start over.
  uint32_t count = 0;
  mdb_rewind_table(table);
  while (mdb_fetch_row(table)) ++count;
  putByte('C');
  putInt(static_cast<int32_t>(count));
  std::fflush(stdout);

  mdb_rewind_table(table);
  for (uint32_t row = 0; row < count && mdb_fetch_row(table); ++row) {
    putByte('R');
    for (int w = 0; w < wanted; ++w) {
      int n = lengths[w];
      if (n < 0) n = 0;
      if (static_cast<size_t>(n) > kBindSize) n = static_cast<int>(kBindSize);
      putInt(n);
      put(buffers[w].data(), static_cast<size_t>(n));
    }
  }
  putByte('E');
  std::fflush(stdout);
  return 0;
}
