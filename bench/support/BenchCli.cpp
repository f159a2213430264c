#include "bench/support/BenchCli.h"

#include <QProcess>
#include <QRegularExpression>

namespace bench {

QString literalSql(const Query& q, int limit) {
  QString sql = q.selectSql() + QStringLiteral(" LIMIT %1").arg(limit);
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

double runCli(const QString& dbPath, const QString& sql) {
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {dbPath});
  p.write((QStringLiteral(".timer on\n") + sql + QStringLiteral(";\n")).toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(-1);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const auto m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
  return m.hasMatch() ? m.captured(1).toDouble() * 1000.0 : 0.0;
}

}  // namespace bench
