// quarnel-catread FILE TABLE COLUMN...
// Reads one table of an Access (Jet) database with libmdb and writes the named
// columns of every row to standard output (the stream is described in
// CatalogueRead.h). The program runs it as a process of its own: a damaged
// catalogue can make libmdb crash or loop, and that must end this process,
// never the program. Exit code 2: the file was refused.
#include "catalogreader/CatalogueRead.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: quarnel-catread FILE TABLE COLUMN...\n");
    return 64;
  }
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  const std::vector<std::string> columns(argv + 3, argv + argc);
  const bool read = catread::readTable(argv[1], argv[2], columns, stdout);
  std::fflush(stdout);
  // The process ends here: no clean-up of what libmdb holds.
  std::_Exit(read ? 0 : 2);
}
