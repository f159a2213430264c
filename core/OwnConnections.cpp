#include "core/OwnConnections.h"

#include "core/Quietly.h"
#include "core/SideFiles.h"
#include "core/WriteRefusal.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace ownconnections {
namespace {

// The window thread's holders; whileLetGo runs there too.
std::vector<Holder*>& holders() {
  static std::vector<Holder*> all;
  return all;
}

int& depth() {
  static int d = 0;
  return d;
}

std::function<void()>& letGoWatcher() {
  static std::function<void()> w;
  return w;
}

bool among(const QList<Database>& connections, const Database& db) {
  return std::any_of(connections.begin(), connections.end(), [&](const Database& c) { return c.sameConnection(db); });
}

// A connection let go whose file moved away since it was opened (also at
// the moment of the take-over): it cannot be opened again.
bool movedAway(const Database& db) { return db.isLetGo() && !QFileInfo::exists(db.path()); }

}  // namespace

Holder::Holder(const QString& title, Hooks hooks)
    : Holder([title] { return title; }, std::move(hooks)) {}

Holder::Holder(std::function<QString()> title, Hooks hooks)
    : hooks_(std::move(hooks)), named_(std::move(title), [this](const QString& file) { return holds(file); }) {
  holders().push_back(this);
}

Holder::~Holder() {
  auto& all = holders();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// What keeps a take-over out: a connection to the file open that is not let
// go when asked, as a run uses it (one that would be let go keeps nothing out).
bool Holder::holds(const QString& databaseFile) const {
  if (!hooks_.connections) return false;
  const bool busy = hooks_.busy && hooks_.busy();
  for (const Database& db : hooks_.connections())
    if (!db.isLetGo() && (busy || !db.canLetGo()) && isOf(db, databaseFile)) return true;
  return false;
}

void whileLetGo(const QString& path, const std::function<void()>& work) {
  const QString file = sidefiles::databaseFileOf(path);
  // Nested (an opening of a holder's own taking back), or nothing this
  // process could free: the connections stay.
  if (depth() > 0 || !sidefiles::lettingGoCouldHelp(file)) {
    work();
    return;
  }
  const std::vector<Holder*> all = holders();  // those that register meanwhile are left out
  QList<Database> running;
  for (const Holder* h : all)
    if (h->hooks_.busy && h->hooks_.busy() && h->hooks_.connections) running += h->hooks_.connections();
  // Each connection let go opens again at its next use, as it was opened
  // (or tells why it cannot then): none is lost, whatever work does.
  for (Holder* h : all) {
    if (!h->hooks_.connections) continue;
    for (const Database& db : h->hooks_.connections())
      if (isOf(db, file) && !among(running, db)) db.letGo();
    if (h->hooks_.letGoToo) h->hooks_.letGoToo(file);
  }
  struct Depth {
    Depth() { ++depth(); }
    ~Depth() { --depth(); }
  } nested;
  // A run's connection is not replaced under its walk, also where work opens
  // it again between the run's steps (the run's window shares it).
  struct KeptInPlace {
    explicit KeptInPlace(const QList<Database>& c) : connections(c) {
      for (const Database& db : connections) db.keepInPlace(true);
    }
    ~KeptInPlace() {
      for (const Database& db : connections) db.keepInPlace(false);
    }
    QList<Database> connections;
  } kept(running);
  if (letGoWatcher()) letGoWatcher()();
  work();
}

void forWriting(const Database& db) {
  if (!db.isOpen()) throw DbError(DbErrorKind::Other, QStringLiteral("De database is niet geopend."));
  if (!takeForWriting(db)) throw writeRefusedOn(db);
}

bool takeForWriting(const Database& db) {
  if (!db.isOpen() || db.canWrite()) return db.isOpen();
  try {
    if (Database::writableNow(db.path())) {
      // db itself goes with the others, also where no window registered it
      // (a tool's own connection): its own hold would keep the take-over out.
      const Holder self(QString(), Holder::Hooks{[&db] { return QList<Database>{db}; }, {}, {}});
      whileLetGo(db.path(), [&db] { db.openAgain(); });
    }
  } catch (const DbError&) {
    if (movedAway(db)) throw writeRefusedOn(db);
    throw;
  }
  // Let go, its file moved away since: the write's refusal says so, as it
  // does for a connection that still has the file open.
  if (movedAway(db)) throw writeRefusedOn(db);
  return db.canWrite();
}

void readyForWriting(const QString& path) {
  Database db = Database::open(path);
  forWriting(db);
}

void setLetGoWatcherForTests(std::function<void()> watcher) { letGoWatcher() = std::move(watcher); }

bool isOf(const Database& db, const QString& databaseFile) {
  if (!db.isOpen()) return false;
  if (sidefiles::databaseFileOf(db.path()) == databaseFile) return true;
  QStringList files;
  quietly([&] { files = db.filesOpen(); });
  return std::any_of(files.begin(), files.end(),
                     [&](const QString& f) { return sidefiles::databaseFileOf(f) == databaseFile; });
}

}  // namespace ownconnections
