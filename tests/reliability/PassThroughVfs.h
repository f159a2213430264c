#pragma once
// A file layer under SQLite that hands every call on to the layer below it
// (the default one when it is put in) and lets a test look at each write and
// sync first: the plumbing of the tests' layers that cut a process off at a
// write (CutFiles) or watch the order of writes and syncs (SyncOrder).
#include <functional>
#include <string>

namespace passthroughvfs {

// A file SQLite opened through the layer.
struct File {
  std::string name;      // the file itself
  std::string database;  // the database it belongs to (itself, its log or its journal); empty for other files
};

struct Hooks {
  std::function<void(const File&)> beforeWrite;
  std::function<void(const File&)> beforeSync;
  std::function<void(const File&, int rc)> afterSync;  // rc: the layer below's answer
};

// Puts a layer of this name under every connection opened from now on, as
// the default; a second call with the same name does nothing.
void install(const char* name, Hooks hooks);

}  // namespace passthroughvfs
