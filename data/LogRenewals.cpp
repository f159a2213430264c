#include "data/LogRenewals.h"

#include "data/Schema.h"

namespace exportlog {
namespace {

const QString kTable = QString::fromLatin1(schema::kLogRenewalsTable);

}  // namespace

qint64 renewalsOf(const Database& tracks, const QString& exportFolder) {
  if (!tracks.hasTable(kTable)) return 0;
  return tracks.scalar(QStringLiteral("SELECT [Renewals] FROM [%1] WHERE [Folder] = ?").arg(kTable), {exportFolder})
      .toLongLong();
}

void notePlaced(const Database& tracks, const QString& exportFolder, qint64 begin, qint64 end) {
  if (!tracks.hasTable(kTable)) tracks.exec(schema::logRenewalsTableSql(true));
  // The first count of a folder: a log that begins with these lines. After
  // that: lines that begin before the last ones ended (every place a
  // delivery keeps ends past 0, so a log emptied counts too).
  tracks.exec(QStringLiteral("INSERT INTO [%1] ([Folder], [Renewals], [LastEnd]) VALUES (?, ?, ?) "
                             "ON CONFLICT ([Folder]) DO UPDATE SET "
                             "[Renewals] = [Renewals] + (? < [LastEnd]), [LastEnd] = excluded.[LastEnd]")
                  .arg(kTable),
              {exportFolder, begin == 0 ? 1 : 0, end, begin});
}

}  // namespace exportlog
