#pragma once
// The sqlite3 command-line tool as the yardstick: the same query on the same
// file, timed by the tool itself (its ".timer").
#include "platform/Query.h"

#include <QString>

namespace bench {

// The query's SQL with its values written in as literals, with a LIMIT.
QString literalSql(const Query& q, int limit);
// Runs the tool once on the file; returns its own timing of the query in ms.
double runCli(const QString& dbPath, const QString& sql);

}  // namespace bench
