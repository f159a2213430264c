#pragma once
// The sqlite3 command-line tool as the yardstick of the benchmarks: the same
// SQL on the same file, its values written in as literals.
#include "platform/Query.h"

#include <QString>
#include <QVariantList>

namespace bench {

// The statement with each '?' replaced by its value as an SQL literal.
QString literalSql(const QString& sql, const QVariantList& binds);
// A query's SELECT, limited to a number of rows, with its values written in.
QString literalSql(const Query& q, int limit);

struct CliRun {
  double statementsMs = 0;  // the tool's own timing of the statements (".timer")
  double wallMs = 0;        // the whole run, starting the tool included
};

// Runs a script (statements ended by ';', dot commands) on a database file,
// with the program's own SQLite extension loaded when it is built beside the
// benchmark.
CliRun runCli(const QString& dbPath, const QString& script);

}  // namespace bench
