#include "data/Databases.h"

#include "core/FileUtility.h"

namespace dbfiles {

QString pathIn(const QString& folder, schema::DbFile f) {
  return fileutil::join(folder, schema::fileName(f));
}

Database open(const QString& folder, schema::DbFile f) {
  Database db = Database::open(pathIn(folder, f), schema::requiredTables(f));
  schema::addMissingIndexes(db, f);
  return db;
}

}  // namespace dbfiles
