/*
 * Opens the program's database files by folder and, at the start, rolls back the journals a
 * cut-off commit left beside any of the four files.
 */
#include "data/Databases.h"

#include "core/FileUtility.h"
#include "core/Quietly.h"

namespace dbfiles {

QString pathIn(const QString& folder, schema::DbFile f) {
  return fileutil::join(folder, schema::fileName(f));
}

Database open(const QString& folder, schema::DbFile f) {
  // Missing indexes are added after the table check, on every open.
  Database db = Database::open(pathIn(folder, f), schema::requiredTables(f));
  schema::addMissingIndexes(db, f);
  return db;
}

void rollBackLeftJournals(const QString& folder) {
  for (const schema::DbFile f : {schema::DbFile::Tracks, schema::DbFile::Reference, schema::DbFile::TagBase,
                                 schema::DbFile::Sync}) {
    const QString path = pathIn(folder, f);
    // A file without a journal beside it is not opened at all.
    if (!fileutil::fileExists(path + QStringLiteral("-journal"))) continue;
    // The first read of a connection that may write rolls a hot journal back.
    quietly([&] { Database::open(path).scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")); });
  }
}

}  // namespace dbfiles
