#pragma once
// A file layer under SQLite that hands every call on to the layer below it
// (the default one when it is put in) and lets a test look at each write and
// sync first: the plumbing of the tests' layers that cut a process off at a
// write (CutFiles), watch the order of writes and syncs (SyncOrder) or
// refuse a write or sync as a full or failing disk does.
#include <functional>
#include <string>

namespace passthroughvfs {

// A file SQLite opened through the layer.
struct File {
  std::string name;      // the file itself
  std::string database;  // the database it belongs to (itself, its log or its journal); empty for other files
};

enum class Call { Write, Sync };

struct Hooks {
  std::function<void(const File&)> beforeWrite;
  std::function<void(const File&)> beforeSync;
  std::function<void(const File&, int rc)> afterSync;  // rc: the layer below's answer
  // A disk that refuses: a code other than SQLITE_OK answers the call in
  // place of the layer below, which never sees it.
  std::function<int(const File&, Call)> refuse;
};

// Puts a layer of this name under every connection opened from now on, as
// the default; a second call with the same name does nothing.
void install(const char* name, Hooks hooks);

}  // namespace passthroughvfs
