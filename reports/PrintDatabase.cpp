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

// Empties the print table and adds the list's rows; returns their number.
int fill(const Database& db, const QStringList& columns, const ListRows& list) {
  db.exec(QStringLiteral("DELETE FROM main.[Audio]"));
  if (list.keptOrder.isEmpty()) {
    // The list's own query, in the order the list shows it.
    QString sql = QStringLiteral("INSERT INTO main.[Audio] (%1) SELECT %1 FROM src.[Audio]%2")
                      .arg(quoted(columns), list.query.whereClause());
    if (!list.order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + list.order;
    return db.exec(sql, list.query.binds);
  }
  // The rows in the places the list keeps them in; one deleted meanwhile is left out.
  db.exec(QStringLiteral("CREATE TEMP TABLE shown (place INTEGER PRIMARY KEY, id INTEGER)"));
  {
    const Database::Statement add = db.prepare(QStringLiteral("INSERT INTO temp.shown (id) VALUES (?)"));
    for (qint64 id : list.keptOrder) add.exec({id});
  }
  const int copied = db.exec(QStringLiteral("INSERT INTO main.[Audio] (%1) SELECT %2 FROM temp.shown s "
                                            "JOIN src.[Audio] a ON a.[id] = s.id ORDER BY s.place")
                                 .arg(quoted(columns), quoted(columns, QStringLiteral("a."))));
  db.exec(QStringLiteral("DROP TABLE temp.shown"));
  return copied;
}

}  // namespace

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
  int copied = 0;
  db.transaction([&] {
    copied = fill(db, columns, list);
    // A stop that came too late to end a statement still leaves nothing behind.
    if (stop && stop->load()) throw DbError(DbErrorKind::Other, QStringLiteral("Het kopiëren is gestopt."));
  });
  db.interruptWhen(nullptr);
  return copied;
}

}  // namespace printdb
