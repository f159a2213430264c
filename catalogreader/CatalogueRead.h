#pragma once
// The reading half of quarnel-catread: one table of an Access (Jet) database
// read with libmdb and written as the reader's stream. It runs inside the
// reader process (never in the program), and in the fuzz target that feeds
// it damaged files.
//
// Stream, integers little-endian:
//   'X' message '\n'                        the file cannot be read
//   'H' u32 n, then n times i32 jet-type    table and columns found
//   'C' u32 count                           rows of a first pass
//   'R' then per column i32 length, bytes   one row (length 0: no value)
//   'E'                                     the end
#include <cstdio>
#include <string>
#include <vector>

namespace catread {

// Writes the stream for the named table and columns (names match without
// regard to case) to out. Returns true when the table was read to its end,
// false after a refusal ('X').
bool readTable(const char* file, const char* table, const std::vector<std::string>& columns, std::FILE* out);

}  // namespace catread
