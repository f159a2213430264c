#include "reports/PrintDatabase.h"

#include "data/TrackColumns.h"
#include "core/CaseFold.h"
#include "core/Database.h"
#include "core/FileUtility.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace printdb {
namespace {

QString tempFile(const QString& name) {
  return fileutil::join(fileutil::join(fileutil::programFolder(), QStringLiteral("temp")), name);
}

// Removes a file or a link (never what it points at); leaves anything else alone.
void removeEntry(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(p.constData(), &st) != 0) return;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) ::unlink(p.constData());
}

// Copies the template to a new file beside the target and renames it into
// place; a failing step leaves no temporary file behind.
void copyInPlace(const QString& from, const QString& to) {
  QFile source(from);
  if (!QFileInfo(from).isFile() || !source.open(QIODevice::ReadOnly)) return;
  QTemporaryFile copy(to + QStringLiteral(".XXXXXX"));
  if (!copy.open()) return;
  char buffer[64 * 1024];
  for (qint64 n; (n = source.read(buffer, sizeof buffer)) > 0;)
    if (copy.write(buffer, n) != n) return;
  if (source.error() != QFile::NoError || !copy.flush()) return;
  copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  if (::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(to).constData()) == 0)
    copy.setAutoRemove(false);
}

// The print columns both tables hold, by the print table's names (SQLite
// matches names without regard to case on both sides).
QStringList columnsToCopy(const Database& db) {
  auto namesOf = [&](const QString& schemaName) {
    QStringList names;
    for (const Row& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info('Audio', ?)"), {schemaName}))
      names << casefold::fold(r.text(QStringLiteral("name")));
    return names;
  };
  const QStringList print = namesOf(QStringLiteral("main")), tracks = namesOf(QStringLiteral("src"));
  QStringList out;
  for (const QString& c : printColumns())
    if (print.contains(casefold::fold(c)) && tracks.contains(casefold::fold(c))) out << c;
  return out;
}

QString quoted(const QStringList& columns, const QString& prefix = {}) {
  QStringList out;
  for (const QString& c : columns) out << prefix + QLatin1Char('[') + c + QLatin1Char(']');
  return out.join(QLatin1Char(','));
}

// Rows copied per read of the track database: a few milliseconds' worth.
constexpr int kBatchRows = 2000;

std::function<void()>& betweenReads() {
  static std::function<void()> watcher;
  return watcher;
}

void readEnded() {
  if (betweenReads()) betweenReads()();
}

// The list's ids in its order, into temp.shown.
void placeIds(const Database& db, const ListRows& list) {
  db.exec(QStringLiteral("CREATE TEMP TABLE shown (place INTEGER PRIMARY KEY, id INTEGER)"));
  db.transaction([&] {
    const Database::Statement add = db.prepare(QStringLiteral("INSERT INTO temp.shown (id) VALUES (?)"));
    for (qint64 id : list.ids) add.exec({id});
  });
}

// The list's rows into temp.copied, each under its place as its key, a batch
// per statement: each statement is a read of the track database of its own,
// so that no read of it lasts long (other stations' commits wait for one on
// a network folder).
void copyInBatches(const Database& db, const QStringList& columns, const std::atomic_bool* stop) {
  db.exec(QStringLiteral("CREATE TEMP TABLE copied AS SELECT %1 FROM main.[Audio] WHERE 0").arg(quoted(columns)));
  const Database::Statement batch = db.prepare(
      QStringLiteral("INSERT INTO temp.copied (rowid, %1) SELECT s.place, %2 FROM temp.shown s "
                     "JOIN src.[Audio] a ON a.[id] = s.id WHERE s.place BETWEEN ? AND ?")
          .arg(quoted(columns), quoted(columns, QStringLiteral("a."))));
  const qint64 last = db.scalar(QStringLiteral("SELECT ifnull(MAX(place), 0) FROM temp.shown")).toLongLong();
  for (qint64 from = 1; from <= last; from += kBatchRows) {
    if (stop && stop->load()) throw DbError(DbErrorKind::Other, QStringLiteral("Het kopiëren is gestopt."));
    batch.exec({from, from + kBatchRows - 1});
    readEnded();
  }
}

// Empties the print table and adds the copied rows in their places; returns their number.
int fill(const Database& db, const QStringList& columns) {
  db.exec(QStringLiteral("DELETE FROM main.[Audio]"));
  readEnded();
  return db.exec(QStringLiteral("INSERT INTO main.[Audio] (%1) SELECT %1 FROM temp.copied ORDER BY rowid").arg(quoted(columns)));
}

}  // namespace

void setBetweenReadsWatcherForTests(std::function<void()> watcher) { betweenReads() = std::move(watcher); }

QString printPath() { return tempFile(QStringLiteral("print.mdb")); }
QString templatePath() { return tempFile(QStringLiteral("cleanprint.mdb")); }

void reset() {
  const QString target = printPath();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) removeEntry(target + QLatin1String(suffix));
  copyInPlace(templatePath(), target);
}

int copyList(const QString& printDatabase, const ListRows& list, const std::atomic_bool* stop) {
  const Database db = Database::open(printDatabase, {QStringLiteral("Audio")});
  db.interruptWhen(stop);
  db.attachReadOnly(list.trackDatabase, QStringLiteral("src"));
  const QStringList columns = columnsToCopy(db);
  if (columns.isEmpty())
    throw DbError(DbErrorKind::MissingTable,
                  QStringLiteral("De tabel Audio van %1 heeft geen kolom om af te drukken.").arg(printDatabase));
  placeIds(db, list);
  copyInBatches(db, columns, stop);
  // The print table changes in one transaction, which reads only the copy:
  // a transaction of this connection would read every attached file from
  // its start to its end, the track database let go first.
  db.exec(QStringLiteral("DETACH DATABASE src"));
  int copied = 0;
  db.transaction([&] {
    copied = fill(db, columns);
    // A stop that came too late to end a statement still leaves nothing behind.
    if (stop && stop->load()) throw DbError(DbErrorKind::Other, QStringLiteral("Het kopiëren is gestopt."));
  });
  db.interruptWhen(nullptr);
  return copied;
}

}  // namespace printdb
