#include "data/LogRenewals.h"

#include "data/Schema.h"

namespace exportlog {
namespace {

const QString kTable = QString::fromLatin1(schema::kLogRenewalsTable);

}  // namespace

qint64 renewalsOf(const Database& tracks) {
  if (!tracks.hasTable(kTable)) return 0;
  // The rows an older version raised per folder still count: an export
  // that began under it sees them move.
  return tracks.scalar(QStringLiteral("SELECT COALESCE(SUM([Renewals]), 0) FROM [%1]").arg(kTable)).toLongLong();
}

void notePlaced(const Database& tracks, qint64 begin, qint64 end) {
  if (!tracks.hasTable(kTable)) tracks.exec(schema::logRenewalsTableSql(true));
  // The first count: a log that begins with these lines. After that: lines
  // that begin before the last ones ended (every place a delivery keeps
  // ends past 0, so a log emptied counts too).
  tracks.exec(QStringLiteral("INSERT INTO [%1] ([Folder], [Renewals], [LastEnd]) VALUES (?, ?, ?) "
                             "ON CONFLICT ([Folder]) DO UPDATE SET "
                             "[Renewals] = [Renewals] + (? < [LastEnd]), [LastEnd] = excluded.[LastEnd]")
                  .arg(kTable),
              {QString::fromLatin1(schema::kEveryLogRenewals), begin == 0 ? 1 : 0, end, begin});
}

}  // namespace exportlog
