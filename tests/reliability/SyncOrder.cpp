/*
 * Watches writes and syncs to report when a carried database is not yet on disk. The file layer's
 * hooks mark a file as unsynced when it is written and clear it after a successful sync,
 * remembering which database each file belongs to. watch() resets that state and sets the carried,
 * track and journal databases. check() notes every unsynced file of a carried database at three
 * moments: a write to the journal, a sync of the track database, and exportLine(). faults()
 * returns these notes.
 */
#include "SyncOrder.h"

#include "PassThroughVfs.h"

#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

namespace syncorder {
namespace {

// Every hook does nothing while this is false; stop() only clears it, so the notes stay readable
// until the next watch().
bool watching = false;
QStringList carriedDbs;
QString tracksDb, journalDb;
QHash<QString, bool> unsynced;  // file -> written since its last sync
QHash<QString, QString> databaseOfFile;
QStringList noted;

// Notes a carried database with a file not on disk at this moment.
void check(const QString& moment) {
  for (auto it = unsynced.cbegin(); it != unsynced.cend(); ++it) {
    if (!it.value()) continue;
    const QString db = databaseOfFile.value(it.key());
    if (carriedDbs.contains(db)) noted << QFileInfo(it.key()).fileName() + QStringLiteral(" not on disk at ") + moment;
  }
}

void beforeWrite(const passthroughvfs::File& f) {
  if (!watching || f.database.empty()) return;
  const QString db = QString::fromStdString(f.database);
  if (db == journalDb) check(QStringLiteral("a write to the journal"));
  const QString name = QString::fromStdString(f.name);
  unsynced[name] = true;
  databaseOfFile[name] = db;
}
void beforeSync(const passthroughvfs::File& f) {
  if (watching && !f.database.empty() && QString::fromStdString(f.database) == tracksDb)
    check(QStringLiteral("a sync of the track database"));
}
void afterSync(const passthroughvfs::File& f, int rc) {
  // Only a successful sync clears the mark; a failed one leaves the file counted as not on disk.
  if (watching && rc == SQLITE_OK) unsynced[QString::fromStdString(f.name)] = false;
}

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

void install() { passthroughvfs::install("quarnel-syncorder", {beforeWrite, beforeSync, afterSync}); }

void watch(const QStringList& carried, const QString& tracks, const QString& journal) {
  carriedDbs.clear();
  // Made absolute because the hooks match databases by plain string equality, so a relative path
  // would never match.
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
