#include "bench/support/BenchCli.h"

#include "bench/support/BenchData.h"
#include "platform/TextOrder.h"

#include <QCoreApplication>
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
  QString out;
  int next = 0;
  for (const QChar c : sql) {
    if (c != QLatin1Char('?') || next >= q.binds.size()) {
      out += c;
      continue;
    }
    const QVariant v = q.binds[next++];
    if (v.typeId() == QMetaType::QString)
      out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    else
      out += v.toString();
  }
  return out;
}

double runCli(const QString& dbPath, const QString& sql, CliText text, QString* error) {
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {dbPath});
  QString script = QStringLiteral(".timer on\n") + sql + QStringLiteral(";\n");
  if (text == CliText::Extension) script.prepend(QStringLiteral(".load %1\n").arg(extensionPath()));
  p.write(script.toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(-1);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  const auto m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
  if (!err.isEmpty() || !m.hasMatch()) {
    if (error) *error = err.isEmpty() ? QStringLiteral("sqlite3 gave no timing") : err;
    return -1;
  }
  return m.captured(1).toDouble() * 1000.0;
}

double runCliScript(const QString& dbPath, const QString& script, CliText text, QString* error) {
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {dbPath});
  QString all = QStringLiteral(".timer on\n") + script;
  if (text == CliText::Extension) all.prepend(QStringLiteral(".load %1\n").arg(extensionPath()));
  p.write(all.toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(-1);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  static const QRegularExpression time(QStringLiteral("Run Time: real ([0-9.]+)"));
  double ms = 0;
  int timed = 0;
  for (auto it = time.globalMatch(out); it.hasNext(); ++timed) ms += it.next().captured(1).toDouble() * 1000.0;
  if (!err.isEmpty() || timed == 0) {
    if (error) *error = err.isEmpty() ? QStringLiteral("sqlite3 gave no timing") : err;
    return -1;
  }
  return ms;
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
