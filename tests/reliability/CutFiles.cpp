#include "CutFiles.h"

#include <QFileInfo>
#include <sqlite3.h>
#include <cstring>
#include <string>
#include <unistd.h>

namespace cutfiles {
namespace {

enum class Mode { Off, SecondFile, FirstWriteTo };

struct CutFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::string database;  // the database the file belongs to; empty for other files
};

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs cutVfs;
Mode mode = Mode::Off;
std::string target;        // FirstWriteTo: the database
std::string firstWritten;  // SecondFile: the commit's first database

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->real; }

int cutClose(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  reinterpret_cast<CutFile*>(f)->database.~basic_string();
  return rc;
}
int cutRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int cutWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  const std::string& db = reinterpret_cast<CutFile*>(f)->database;
  if (!db.empty()) {
    if (mode == Mode::FirstWriteTo && db == target) ::_exit(kCut);
    if (mode == Mode::SecondFile) {
      if (firstWritten.empty()) firstWritten = db;
      else if (db != firstWritten) ::_exit(kCut);
    }
  }
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int cutTruncate(sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int cutSync(sqlite3_file* f, int fl) { return realOf(f)->pMethods->xSync(realOf(f), fl); }
int cutFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int cutLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int cutUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int cutCheckReserved(sqlite3_file* f, int* o) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), o); }
int cutControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int cutSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int cutDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int cutShmMap(sqlite3_file* f, int p, int s, int e, void volatile** m) {
  return realOf(f)->pMethods->xShmMap(realOf(f), p, s, e, m);
}
int cutShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void cutShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int cutShmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int cutFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int cutUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

const sqlite3_io_methods cutMethods = {3,          cutClose,        cutRead,     cutWrite,    cutTruncate,
                                       cutSync,    cutFileSize,     cutLock,     cutUnlock,   cutCheckReserved,
                                       cutControl, cutSectorSize,   cutDevice,   cutShmMap,   cutShmLock,
                                       cutShmBarrier, cutShmUnmap,  cutFetch,    cutUnfetch};

// The database a file opened by SQLite belongs to: the database itself, its
// write-ahead log or its rollback journal.
std::string databaseOf(const char* name, int flags) {
  if (!name) return {};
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

int cutOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* cut = reinterpret_cast<CutFile*>(f);
  cut->base.pMethods = nullptr;
  cut->real = reinterpret_cast<sqlite3_file*>(cut + 1);
  const int rc = realVfs->xOpen(realVfs, name, cut->real, flags, outFlags);
  if (rc != SQLITE_OK && !cut->real->pMethods) return rc;
  new (&cut->database) std::string(databaseOf(name, flags));
  cut->base.pMethods = &cutMethods;
  return rc;
}

}  // namespace

void install() {
  if (realVfs) return;
  realVfs = sqlite3_vfs_find(nullptr);
  cutVfs = *realVfs;
  cutVfs.zName = "quarnel-cut";
  cutVfs.szOsFile = static_cast<int>(sizeof(CutFile)) + realVfs->szOsFile;
  cutVfs.xOpen = cutOpen;
  cutVfs.pNext = nullptr;
  sqlite3_vfs_register(&cutVfs, 1);
}

void atSecondFile() {
  firstWritten.clear();
  mode = Mode::SecondFile;
}

void atFirstWriteTo(const QString& databasePath) {
  target = QFileInfo(databasePath).absoluteFilePath().toStdString();
  mode = Mode::FirstWriteTo;
}

void disarm() { mode = Mode::Off; }

}  // namespace cutfiles
