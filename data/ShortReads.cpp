#include "data/ShortReads.h"

#include "data/SyncJournal.h"
#include "core/RowStream.h"

namespace shortreads {
namespace {

// Rows per read: a few milliseconds' worth.
constexpr int kBatch = 500;

QString bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

}  // namespace

QVector<qint64> idsOf(const Database& db, const Query& q) {
  QVector<qint64> ids;
  RowStream stream(db, q.selectSql(QStringLiteral("[id]")), q.binds);
  while (stream.next()) ids << stream.value(0).toLongLong();
  return ids;
}

void forEachRow(const Database& db, const Query& q, const QStringList& columns,
                const std::function<void(const Values&)>& each) {
  forEachRowOf(db, q.table, idsOf(db, q), columns, each);
}

void forEachRowOf(const Database& db, const QString& table, const QVector<qint64>& ids, const QStringList& columns,
                  const std::function<void(const Values&)>& each) {
  QStringList picked;
  for (const QString& c : columns) picked << QStringLiteral("[row].") + bracketed(c);
  // The ids lead (CROSS JOIN keeps them outside): each finds its row by its key.
  const QString sql = QStringLiteral("SELECT %1 FROM json_each(?) AS [ids] CROSS JOIN %2 AS [row] "
                                     "ON [row].[id] = [ids].[value] ORDER BY [ids].[key]")
                          .arg(picked.join(QLatin1Char(',')), bracketed(table));
  const int width = static_cast<int>(columns.size());
  QVector<Values> batch;
  for (qint64 from = 0; from < ids.size(); from += kBatch) {
    batch.clear();
    {
      RowStream rows(db, sql, {syncjournal::idList(ids.mid(from, kBatch))});
      while (rows.next()) {
        Values values(width);
        for (int c = 0; c < width; ++c) values[c] = rows.value(c);
        batch << values;
      }
    }
    // The read has ended before the rows are handed on.
    for (const Values& values : batch) each(values);
  }
}

}  // namespace shortreads
