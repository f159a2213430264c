#pragma once
// fsync as the tests of this executable see it: every call is recorded (what
// it synced, and whether its descriptor was open for writing), and a test can
// make the calls for one path fail, as a disk that cannot write back does.
// The program's own fsync calls come here; everything else passes through.
#include <QString>
#include <vector>

namespace synccalls {

struct Call {
  QString path;   // the file or folder synced
  bool folder = false;
  bool writable = false;  // the descriptor was open for writing
};

// Forgets the calls so far and fails none.
void reset();
std::vector<Call> calls();
// From now on fsync of this path fails with `err` (0: none fails).
void failFor(const QString& path, int err);

}  // namespace synccalls
