#include "tracklist/ListConnections.h"

#include "data/Databases.h"
#include "core/ApplicationOwned.h"
#include "core/OwnConnections.h"
#include "core/Quietly.h"
#include "data/ListSnapshot.h"
#include "tracklist/QueryCounts.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <sys/stat.h>

namespace listconnections {
namespace {

// Which file a path names now: its device and file number.
struct FileId {
  dev_t device = 0;
  ino_t number = 0;
  bool operator==(const FileId& o) const { return device == o.device && number == o.number; }
};

bool idOf(const QString& path, FileId& id) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

struct KeptConnection {
  QString path;
  FileId file;
  Database db;
  std::shared_ptr<QueryCounts> counts = std::make_shared<QueryCounts>();
  std::shared_ptr<ListSnapshot> snapshot;
};

// Goes with the application; its connections go before that (letGoAtEnd).
// They are let go too while a take-over of their file's side files needs
// every connection of the process closed (each opens again at its next use),
// and the reader of the ids with them, once it has read the ids asked of it:
// the next open() makes a new one.
class Kept : public QObject {
 public:
  explicit Kept(QObject* parent)
      : QObject(parent),
        holder_(QStringLiteral("Tracklijst"),
                ownconnections::Holder::Hooks{[this] { return connections(); }, {},
                                              [this](const QString& file) { letGoOfReaders(file); }}) {}
  QHash<int, KeptConnection> byFile;

 private:
  QList<Database> connections() const {
    QList<Database> all;
    for (const KeptConnection& k : byFile) all << k.db;
    return all;
  }
  // The reader reads the ids asked of it first: the list's rows keep them.
  void letGoOfReaders(const QString& file) {
    for (KeptConnection& k : byFile)
      if (k.db.isLetGo() && ownconnections::isOf(k.db, file) && k.snapshot) {
        k.snapshot->finish();
        k.snapshot.reset();
      }
  }
  ownconnections::Holder holder_;
};

void letGo() {
  if (QCoreApplication::instance()) applicationOwned<Kept>().byFile.clear();
}

// Qt's SQL module closes every connection at the start of the application
// object's destruction, and a connection with statements still prepared (the
// kept ones have theirs) cannot close then: it would stay open, with its
// files, to the process's end. So the kept connections go first, closing
// themselves. Post routines run in the reverse order of their addition, and
// Qt's SQL module adds its own when a connection opens: added again after
// each kept connection opened, this one runs before it.
void letGoAtEnd() {
  qRemovePostRoutine(letGo);
  qAddPostRoutine(letGo);
}

}  // namespace

Database open(const QString& databaseFolder, schema::DbFile f) {
  KeptConnection& kept = applicationOwned<Kept>().byFile[int(f)];
  const QString path = dbfiles::pathIn(databaseFolder, f);
  FileId now;
  if (kept.db.isOpen() && kept.path == path && idOf(path, now) && now == kept.file &&
      (kept.db.canWrite() || !Database::writableNow(path)))
    return kept.db;
  if (kept.snapshot) kept.snapshot->finish();  // for the rows a list still shows
  kept = {};
  Database db = dbfiles::open(databaseFolder, f);
  if (idOf(path, now)) kept = {path, now, db};
  letGoAtEnd();
  return db;
}

std::shared_ptr<QueryCounts> counts(schema::DbFile f) { return applicationOwned<Kept>().byFile[int(f)].counts; }

std::shared_ptr<ListSnapshot> snapshot(schema::DbFile f) {
  KeptConnection& kept = applicationOwned<Kept>().byFile[int(f)];
  if (!kept.snapshot && kept.db.isOpen())
    quietly([&] { kept.snapshot = std::make_shared<ListSnapshot>(Database::open(kept.path)); });
  return kept.snapshot;
}

}  // namespace listconnections
