/*
 * A pass-through SQLite file layer for tests. install copies the current default layer's
 * structure, puts in its own open, delete, access and full-path calls, and registers the copy as
 * the new default. Each file it opens holds a LayerFile followed by the lower layer's file, opened
 * into that space. Every file call is handed on to the lower file; writes and syncs first reach
 * the test's hooks, which may refuse them. Layers live for the whole process, and each File lives
 * from a successful open until its close.
 */
#include "PassThroughVfs.h"

#include <sqlite3.h>
#include <cstring>

namespace passthroughvfs {
namespace {

// One layer put in; it lives as long as the process.
struct Layer {
  sqlite3_vfs vfs;
  sqlite3_vfs* below = nullptr;
  std::string name;
  Hooks hooks;
};

struct LayerFile {
  sqlite3_file base;
  // SQLite hands over szOsFile bytes per file, so the lower layer's file starts right after this
  // struct, at p + 1 in passOpen.
  sqlite3_file* real;  // the layer below's file, right after this one
  const Layer* layer;
  File* file;
};

LayerFile* of(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
sqlite3_file* realOf(sqlite3_file* f) { return of(f)->real; }

// The lower file is closed only if its open set methods; the File made in passOpen is freed here
// in every case.
int passClose(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  delete of(f)->file;
  return rc;
}
int passRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
// With no refuse hook set, every call goes ahead.
int refused(sqlite3_file* f, Call call) {
  const Hooks& hooks = of(f)->layer->hooks;
  return hooks.refuse ? hooks.refuse(*of(f)->file, call) : SQLITE_OK;
}
// beforeWrite runs even for a write that is then refused; a refusal returns its code without the
// lower layer seeing the write.
int passWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (of(f)->layer->hooks.beforeWrite) of(f)->layer->hooks.beforeWrite(*of(f)->file);
  if (const int rc = refused(f, Call::Write); rc != SQLITE_OK) return rc;
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int passTruncate(sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
// afterSync runs only when the sync reached the lower layer, and gets that layer's code; a refused
// sync skips it.
int passSync(sqlite3_file* f, int fl) {
  const Hooks& hooks = of(f)->layer->hooks;
  if (hooks.beforeSync) hooks.beforeSync(*of(f)->file);
  if (const int no = refused(f, Call::Sync); no != SQLITE_OK) return no;
  const int rc = realOf(f)->pMethods->xSync(realOf(f), fl);
  if (hooks.afterSync) hooks.afterSync(*of(f)->file, rc);
  return rc;
}
int passFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int passLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int passUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int passCheckReserved(sqlite3_file* f, int* o) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), o); }
int passControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int passSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int passDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int passShmMap(sqlite3_file* f, int p, int s, int e, void volatile** m) {
  return realOf(f)->pMethods->xShmMap(realOf(f), p, s, e, m);
}
int passShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void passShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int passShmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int passFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int passUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

// Version 3 with all shared-memory and fetch calls, so write-ahead logging and memory-mapped reads
// also pass through.
const sqlite3_io_methods passMethods = {3,           passClose,      passRead,      passWrite,    passTruncate,
                                        passSync,    passFileSize,   passLock,      passUnlock,   passCheckReserved,
                                        passControl, passSectorSize, passDevice,    passShmMap,   passShmLock,
                                        passShmBarrier, passShmUnmap, passFetch,    passUnfetch};

// The database a file opened by SQLite belongs to: the database itself, its
// write-ahead log or its rollback journal.
std::string databaseOf(const char* name, int flags) {
  if (!name) return {};
  // For example, "/d/a.mdb-wal" opened with SQLITE_OPEN_WAL gives "/d/a.mdb"; a temporary or other
  // file gives an empty name.
  std::string db = name;
  const auto chop = [&db](const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (db.size() > n && db.compare(db.size() - n, n, suffix) == 0) db.resize(db.size() - n);
  };
  if (flags & SQLITE_OPEN_MAIN_DB) return db;
  if (flags & SQLITE_OPEN_WAL) chop("-wal");
  else if (flags & SQLITE_OPEN_MAIN_JOURNAL) chop("-journal");
  else return {};
  return db;
}

int passOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  const Layer* layer = static_cast<const Layer*>(vfs->pAppData);
  LayerFile* p = of(f);
  // Cleared first so that, if the lower open fails without methods, SQLite finds nothing to close
  // on this file.
  p->base.pMethods = nullptr;
  p->real = reinterpret_cast<sqlite3_file*>(p + 1);
  p->layer = layer;
  const int rc = layer->below->xOpen(layer->below, name, p->real, flags, outFlags);
  // A failed open whose lower file still has methods gets this layer's methods too, so its close
  // reaches the lower layer.
  if (rc != SQLITE_OK && !p->real->pMethods) return rc;
  // name can be null for an anonymous temporary file; it is then stored as an empty name.
  p->file = new File{name ? name : "", databaseOf(name, flags)};
  p->base.pMethods = &passMethods;
  return rc;
}

// The layer below's own calls get its own structure, which they read their
// data from.
int passDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  sqlite3_vfs* below = static_cast<const Layer*>(vfs->pAppData)->below;
  return below->xDelete(below, name, syncDir);
}
int passAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  sqlite3_vfs* below = static_cast<const Layer*>(vfs->pAppData)->below;
  return below->xAccess(below, name, flags, out);
}
int passFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  sqlite3_vfs* below = static_cast<const Layer*>(vfs->pAppData)->below;
  return below->xFullPathname(below, name, n, out);
}

}  // namespace

void install(const char* name, Hooks hooks) {
  // A second call with a taken name keeps the first layer and drops the new hooks.
  if (sqlite3_vfs_find(name)) return;
  auto* layer = new Layer;  // lives as long as the process: SQLite keeps using it
  // The layer sits on whatever is the default at this moment, which may be another layer put in
  // earlier.
  layer->below = sqlite3_vfs_find(nullptr);
  layer->name = name;
  layer->hooks = std::move(hooks);
  layer->vfs = *layer->below;
  layer->vfs.zName = layer->name.c_str();
  // For example, a lower file of 100 bytes gives sizeof(LayerFile) + 100 bytes.
  layer->vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + layer->below->szOsFile;
  layer->vfs.pAppData = layer;
  layer->vfs.xOpen = passOpen;
  layer->vfs.xDelete = passDelete;
  layer->vfs.xAccess = passAccess;
  layer->vfs.xFullPathname = passFullPathname;
  layer->vfs.pNext = nullptr;
  // The second argument makes this layer the default for connections opened from now on.
  sqlite3_vfs_register(&layer->vfs, 1);
}

}  // namespace passthroughvfs
