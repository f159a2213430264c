#pragma once
// The sqlite3 command-line tool as the yardstick of a query's cost: the same
// SQL on the same file, timed by the tool itself.
#include "platform/Query.h"

#include <QString>

namespace bench {

// The query's SQL with its values written in, and a LIMIT.
QString literalSql(const Query& q, int limit);

// Runs the tool once on the file with one statement; its own timing of the
// statement in ms (its ".timer").
double runCli(const QString& dbPath, const QString& sql);

}  // namespace bench
