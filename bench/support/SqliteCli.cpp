/*
 * Turns a query into SQL with its values written in, and runs the sqlite3 tool as a child process
 * on a script. It times the whole process and also sums the tool's own per-statement ".timer"
 * readings.
 */
#include "bench/support/SqliteCli.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

namespace bench {

// Each '?' takes the next bind in order. A string is quoted with inner quotes doubled, so O'Neil
// becomes 'O''Neil'; other values are written as their toString. A '?' beyond the last bind stays
// as it is.
QString literalSql(const QString& sql, const QVariantList& binds) {
  QString out;
  int next = 0;
  for (const QChar c : sql) {
    if (c != QLatin1Char('?') || next >= binds.size()) {
      out += c;
      continue;
    }
    const QVariant v = binds[next++];
    if (v.typeId() == QMetaType::QString)
      out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    else
      out += v.toString();
  }
  return out;
}

QString literalSql(const Query& q, int limit) {
  return literalSql(q.selectSql() + QStringLiteral(" LIMIT %1").arg(limit), q.binds);
}

CliRun runCli(const QString& dbPath, const QString& script) {
  CliRun r;
  QElapsedTimer wall;
  wall.start();
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {dbPath});
  // Closing the write channel ends the tool's input, so it exits after the script and the
  // unbounded wait returns.
  p.write((QStringLiteral(".timer on\n") + script + QStringLiteral("\n")).toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(-1);
  r.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression timing(QStringLiteral("Run Time: real ([0-9.]+)"));
  // Adds up every "Run Time: real" line, converting seconds to ms: 0.012 and 0.003 give 15.
  for (auto it = timing.globalMatch(out); it.hasNext();) r.statementsMs += it.next().captured(1).toDouble() * 1000.0;
  return r;
}

}  // namespace bench
