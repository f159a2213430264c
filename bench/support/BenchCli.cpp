#include "bench/support/BenchCli.h"

#include "bench/support/BenchData.h"
#include "core/TextOrder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace bench {
namespace {

// The project's extension, built into bin/ beside the benchmarks.
QString extensionPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/quarnel_sqlite"); }

}  // namespace

QString cliTracksDatabase(const QString& dataSetFolder, CliText text) {
  return text == CliText::PlainNocase ? plainNocaseTwin(dataSetFolder)
                                      : dataSetFolder + QStringLiteral("/quarnel.mdb");
}

QString literalSql(const Query& q, int limit, CliText text) {
  QString sql = q.selectSql() + QStringLiteral(" LIMIT %1").arg(limit);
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

double runCli(const QString& dbPath, const QString& sql, CliText text, QString* error) {
  return runCliScript(dbPath, sql + QStringLiteral(";"), text, error).statementsMs;
}

CliRun runCliScript(const QString& dbPath, const QString& script, CliText text, QString* error) {
  QElapsedTimer wall;
  wall.start();
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {dbPath});
  QString input = QStringLiteral(".timer on\n") + script + QStringLiteral("\n");
  if (text == CliText::Extension) input.prepend(QStringLiteral(".load %1\n").arg(extensionPath()));
  p.write(input.toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(-1);
  CliRun r;
  r.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  static const QRegularExpression timing(QStringLiteral("Run Time: real ([0-9.]+)"));
  bool timed = false;
  for (auto it = timing.globalMatch(out); it.hasNext(); timed = true)
    r.statementsMs += it.next().captured(1).toDouble() * 1000.0;
  if (!err.isEmpty() || !timed) {
    if (error) *error = err.isEmpty() ? QStringLiteral("sqlite3 gave no timing") : err;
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
  state.counters["query_ms"] = queryMs / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace bench
