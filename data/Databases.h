#pragma once
// Opening the program's database files by folder, each checked to hold the
// tables the program needs.
#include "data/Schema.h"
#include "core/Database.h"

namespace dbfiles {

QString pathIn(const QString& folder, schema::DbFile f);
Database open(const QString& folder, schema::DbFile f);

}  // namespace dbfiles
