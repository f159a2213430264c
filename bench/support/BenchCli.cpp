/*
 * Drives the sqlite3 command-line tool as a separate process for yardstick timings. runTool feeds
 * a whole script on standard input, after a load of the project's extension when asked, and
 * collects output, errors and wall time. runCli brackets one statement between two readings of the
 * clock extension, runCliScript adds up the tool's ".timer" lines, and timeCli repeats runCli once
 * per benchmark iteration. literalSql writes bound values into the SQL so the tool can run the
 * program's queries.
 */
#include "bench/support/BenchCli.h"

#include "bench/support/BenchData.h"
#include "core/TextOrder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QVector>
#include <algorithm>

namespace bench {
namespace {

// The project's extension, built into bin/ beside the benchmarks.
QString extensionPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel_sqlite"); }
// The clock read around a timed statement (BenchClock.cpp), beside it.
QString clockPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel_benchclock"); }

struct ToolRun {
  QString out;
  QString err;
  double wallMs = 0;
};

// Runs the tool once on the file with this input on its standard input.
ToolRun runTool(const QString& dbPath, QString input, CliText text) {
  QElapsedTimer wall;
  wall.start();
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {dbPath});
  // The extension is loaded before anything else in the script, so the statements that follow can
  // use the data set's own text order.
  if (text == CliText::Extension) input.prepend(QStringLiteral(".load %1\n").arg(extensionPath()));
  p.write(input.toUtf8());
  // Closing the write channel ends the tool's input, so it exits after the last statement;
  // waitForFinished(-1) waits with no time limit.
  p.closeWriteChannel();
  p.waitForFinished(-1);
  ToolRun r;
  // The wall time spans the process start as well as the script.
  r.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  return r;
}

}  // namespace

QString cliTracksDatabase(const QString& dataSetFolder, CliText text) {
  return text == CliText::PlainNocase ? plainNocaseTwin(dataSetFolder)
                                      : dataSetFolder + QStringLiteral("/quarnel.mdb");
}

QString literalSql(const Query& q, int limit, CliText text) {
  QString sql = q.selectSql() + QStringLiteral(" LIMIT %1").arg(limit);
  // Each call to the program's LIKE function with a bracketed column and a quoted escape becomes
  // SQLite's LIKE with the same escape, so the plain copy needs no extension.
  if (text == CliText::PlainNocase) {
    // quarnel_like(?, [col], '\') -> [col] LIKE ? ESCAPE '\'
    static const QRegularExpression like(QStringLiteral("%1\\(\\?, (\\[[^\\]]+\\]), ('[^']*')\\)")
                                             .arg(QLatin1String(textorder::kLikeFunction)));
    sql.replace(like, QStringLiteral("\\1 LIKE ? ESCAPE \\2"));
  }
  return literalSql(sql, q.binds);
}

QString literalSql(const QString& sql, const QVariantList& binds) {
  QString out;
  int next = 0;
  for (const QChar c : sql) {
    // Question marks are taken in order with no regard to quoting; one past the last bind stays as
    // it is.
    if (c != QLatin1Char('?') || next >= binds.size()) {
      out += c;
      continue;
    }
    const QVariant v = binds[next++];
    // Strings go in quoted with inner quotes doubled, e.g. O'Neil becomes 'O''Neil'; other values
    // go in as their text form.
    if (v.typeId() == QMetaType::QString)
      out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    else
      out += v.toString();
  }
  return out;
}

double runCli(const QString& dbPath, const QString& sql, CliText text, QString* error) {
  // The statement between two readings of the clock, each its own statement.
  const QString clock = QStringLiteral("SELECT 'clock ' || bench_clock_ns();\n");
  const ToolRun r =
      runTool(dbPath, QStringLiteral(".load %1\n").arg(clockPath()) + clock + sql + QStringLiteral(";\n") + clock, text);
  // Multiline matching lets each output line that holds a reading match on its own.
  static const QRegularExpression reading(QStringLiteral("^clock (\\d+)$"), QRegularExpression::MultilineOption);
  QVector<qint64> ns;
  for (auto it = reading.globalMatch(r.out); it.hasNext();) ns << it.next().captured(1).toLongLong();
  // Any text on standard error, or a count of readings other than two, counts as a failure.
  if (!r.err.isEmpty() || ns.size() != 2) {
    if (error) *error = r.err.isEmpty() ? QStringLiteral("sqlite3 gave no clock readings") : r.err;
    return -1;
  }
  // The difference of the two readings in ns becomes ms, e.g. 1,500,000 ns gives 1.5 ms.
  return static_cast<double>(ns[1] - ns[0]) / 1e6;
}

CliRun runCliScript(const QString& dbPath, const QString& script, CliText text, QString* error) {
  const ToolRun t = runTool(dbPath, QStringLiteral(".timer on\n") + script + QStringLiteral("\n"), text);
  CliRun r;
  r.wallMs = t.wallMs;
  static const QRegularExpression timing(QStringLiteral("Run Time: real ([0-9.]+)"));
  bool timed = false;
  // timed becomes true only after a first match, so output without any "Run Time" line is a
  // failure.
  for (auto it = timing.globalMatch(t.out); it.hasNext(); timed = true)
    r.statementsMs += it.next().captured(1).toDouble() * 1000.0;
  if (!t.err.isEmpty() || !timed) {
    if (error) *error = t.err.isEmpty() ? QStringLiteral("sqlite3 gave no timing") : t.err;
    return {-1, -1};
  }
  return r;
}

void timeCli(benchmark::State& state, const QString& dbPath, const QString& sql, CliText text) {
  double queryMs = 0;
  for (auto _ : state) {
    QString error;
    const double ms = runCli(dbPath, sql, text, &error);
    if (ms < 0) {
      static std::string message;  // the library may keep the pointer
      message = error.toStdString();
      state.SkipWithError(message.c_str());
      break;
    }
    queryMs += ms;
  }
  // The max with 1 keeps the mean from dividing by zero when no iteration ran.
  state.counters["query_ms"] = queryMs / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace bench
