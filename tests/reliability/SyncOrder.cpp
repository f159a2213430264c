#include "SyncOrder.h"

#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>
#include <cstring>
#include <string>

namespace syncorder {
namespace {

struct OrderFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::string* name;      // the file itself
  std::string* database;  // the database it belongs to; empty for other files
};

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs orderVfs;
bool watching = false;
QStringList carriedDbs;
QString tracksDb, journalDb;
QHash<QString, bool> unsynced;  // file -> written since its last sync
QHash<QString, QString> databaseOfFile;
QStringList noted;

OrderFile* of(sqlite3_file* f) { return reinterpret_cast<OrderFile*>(f); }
sqlite3_file* realOf(sqlite3_file* f) { return of(f)->real; }

QString nameOf(sqlite3_file* f) { return QString::fromStdString(*of(f)->name); }
QString databaseOf(sqlite3_file* f) { return QString::fromStdString(*of(f)->database); }

// Notes a carried database with a file not on disk at this moment.
void check(const QString& moment) {
  for (auto it = unsynced.cbegin(); it != unsynced.cend(); ++it) {
    if (!it.value()) continue;
    const QString db = databaseOfFile.value(it.key());
    if (carriedDbs.contains(db)) noted << QFileInfo(it.key()).fileName() + QStringLiteral(" not on disk at ") + moment;
  }
}

int orderClose(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  delete of(f)->name;
  delete of(f)->database;
  return rc;
}
int orderRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int orderWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (watching && !of(f)->database->empty()) {
    const QString db = databaseOf(f);
    if (db == journalDb) check(QStringLiteral("a write to the journal"));
    unsynced[nameOf(f)] = true;
    databaseOfFile[nameOf(f)] = db;
  }
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int orderTruncate(sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int orderSync(sqlite3_file* f, int fl) {
  if (watching && !of(f)->database->empty() && databaseOf(f) == tracksDb) check(QStringLiteral("a sync of the track database"));
  const int rc = realOf(f)->pMethods->xSync(realOf(f), fl);
  if (watching && rc == SQLITE_OK) unsynced[nameOf(f)] = false;
  return rc;
}
int orderFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int orderLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int orderUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int orderCheckReserved(sqlite3_file* f, int* o) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), o); }
int orderControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int orderSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int orderDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int orderShmMap(sqlite3_file* f, int p, int s, int e, void volatile** m) {
  return realOf(f)->pMethods->xShmMap(realOf(f), p, s, e, m);
}
int orderShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void orderShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int orderShmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int orderFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int orderUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

const sqlite3_io_methods orderMethods = {
    3,           orderClose,      orderRead,       orderWrite,     orderTruncate,     orderSync,    orderFileSize,
    orderLock,   orderUnlock,     orderCheckReserved, orderControl, orderSectorSize, orderDevice,  orderShmMap,
    orderShmLock, orderShmBarrier, orderShmUnmap,   orderFetch,     orderUnfetch};

// The database a file belongs to: the database itself, its log or its journal.
std::string databaseFor(const char* name, int flags) {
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

int orderOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  OrderFile* o = of(f);
  o->base.pMethods = nullptr;
  o->real = reinterpret_cast<sqlite3_file*>(o + 1);
  const int rc = realVfs->xOpen(realVfs, name, o->real, flags, outFlags);
  if (rc != SQLITE_OK && !o->real->pMethods) return rc;
  o->name = new std::string(name ? name : "");
  o->database = new std::string(databaseFor(name, flags));
  o->base.pMethods = &orderMethods;
  return rc;
}

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

void install() {
  if (realVfs) return;
  realVfs = sqlite3_vfs_find(nullptr);
  orderVfs = *realVfs;
  orderVfs.zName = "quarnel-syncorder";
  orderVfs.szOsFile = static_cast<int>(sizeof(OrderFile)) + realVfs->szOsFile;
  orderVfs.xOpen = orderOpen;
  orderVfs.pNext = nullptr;
  sqlite3_vfs_register(&orderVfs, 1);
}

void watch(const QStringList& carried, const QString& tracks, const QString& journal) {
  carriedDbs.clear();
  for (const QString& c : carried) carriedDbs << absolute(c);
  tracksDb = absolute(tracks);
  journalDb = absolute(journal);
  unsynced.clear();
  databaseOfFile.clear();
  noted.clear();
  watching = true;
}

void exportLine() {
  if (watching) check(QStringLiteral("an export line"));
}

QStringList faults() { return noted; }

void stop() { watching = false; }

}  // namespace syncorder
