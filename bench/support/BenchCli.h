#pragma once
// The sqlite3 command-line tool as the yardstick: the same query on the same
// data, timed inside the tool: one statement by a clock the tool reads just
// before and just after it (bench/support/BenchClock.cpp, to the microsecond),
// a script by the tool's own ".timer" (whole milliseconds, enough for runs
// of many of them).
//
// The program's text is in its own order (QUARNEL_NOCASE, quarnel_like), which
// the bare tool does not have. The yardstick is plain SQLite: the tool on a
// copy of the data set whose text is declared and indexed in SQLite's own
// NOCASE (bench::plainNocaseTwin), with SQLite's own LIKE. The tool with the
// project's extension loaded reads the data set itself.
#include "core/Query.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace bench {

enum class CliText {
  PlainNocase,  // the plain-NOCASE copy, SQLite's own LIKE
  Extension,    // the data set itself, with the project's extension loaded
};

// The tracks database the tool reads for a data set.
QString cliTracksDatabase(const QString& dataSetFolder, CliText text = CliText::PlainNocase);

// The query's SQL with its values written in as literals, with a LIMIT; for
// PlainNocase the program's LIKE function becomes SQLite's LIKE.
QString literalSql(const Query& q, int limit, CliText text = CliText::PlainNocase);
// Any statement with each '?' replaced by its value as an SQL literal.
QString literalSql(const QString& sql, const QVariantList& binds);

// Runs the tool once on the file; returns the time of the query inside the
// tool in ms (prepared, run and its rows written, to the microsecond), or -1
// with the tool's message in *error when the query fails.
double runCli(const QString& dbPath, const QString& sql, CliText text = CliText::PlainNocase,
              QString* error = nullptr);

// Runs a script (statements ended by ';', dot commands) once: the tool's own
// timing of all its statements and the wall time of the whole run, starting
// the tool included; -1 for both with the message in *error when it fails.
struct CliRun {
  double statementsMs = 0;
  double wallMs = 0;
};
CliRun runCliScript(const QString& dbPath, const QString& script, CliText text, QString* error = nullptr);

// Runs the tool once per iteration and sets the counter "query_ms" to its
// mean timing; a query the tool refuses skips the benchmark with its message.
void timeCli(benchmark::State& state, const QString& dbPath, const QString& sql,
             CliText text = CliText::PlainNocase);

}  // namespace bench
