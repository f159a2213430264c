#include "bench/support/BenchCli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace bench {
namespace {

// The program's own text order and functions for the tool, when the project
// builds them as an extension beside the benchmarks.
QString extensionLoad() {
  const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel_sqlite");
  return QFileInfo::exists(base + QStringLiteral(".so")) ? QStringLiteral(".load %1\n").arg(base) : QString();
}

}  // namespace

QString literalSql(const Query& q, int limit) {
  return literalSql(q.selectSql() + QStringLiteral(" LIMIT %1").arg(limit), q.binds);
}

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

double runCli(const QString& dbPath, const QString& sql) {
  return runCliScript(dbPath, sql + QStringLiteral(";")).statementsMs;
}

CliRun runCliScript(const QString& dbPath, const QString& script) {
  CliRun r;
  QElapsedTimer wall;
  wall.start();
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {dbPath});
  p.write((extensionLoad() + QStringLiteral(".timer on\n") + script + QStringLiteral("\n")).toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(-1);
  r.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression timing(QStringLiteral("Run Time: real ([0-9.]+)"));
  for (auto it = timing.globalMatch(out); it.hasNext();) r.statementsMs += it.next().captured(1).toDouble() * 1000.0;
  return r;
}

}  // namespace bench
