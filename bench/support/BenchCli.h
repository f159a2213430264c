#pragma once
// The sqlite3 command-line tool as the yardstick: the same query on the same
// file, timed by the tool itself (its ".timer").
#include "platform/Query.h"

#include <QString>
#include <QVariantList>

namespace bench {

// A statement with each '?' replaced by its value as an SQL literal.
QString literalSql(const QString& sql, const QVariantList& binds);
// The query's SQL with its values written in as literals, with a LIMIT.
QString literalSql(const Query& q, int limit);
// Runs the tool once on the file; returns its own timing of the query in ms.
double runCli(const QString& dbPath, const QString& sql);

struct CliRun {
  double statementsMs = 0;  // the tool's own timing of the statements (".timer")
  double wallMs = 0;        // the whole run, starting the tool included
};
// Runs a script (statements ended by ';', dot commands) on a file, with the
// program's own SQLite extension loaded when it is built beside the benchmark.
CliRun runCliScript(const QString& dbPath, const QString& script);

}  // namespace bench
