#include "data/PendingChanges.h"

#include "data/Schema.h"
#include "data/SyncJournal.h"

#include <QDateTime>

namespace pendingchanges {

int completeInterrupted(const Database& tracks, const Database& journal) {
  const QString pending = QString::fromLatin1(schema::kPendingChangeTable);
  if (!journal.isOpen() || !journal.hasTable(pending)) return 0;
  // Almost always nothing: the start then writes nothing.
  if (journal.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [%1])").arg(pending)).toInt() == 0) return 0;
  int appended = 0;
  const QDateTime now = QDateTime::currentDateTime();
  journal.transaction([&] {
    QVector<qint64> ids;
    for (const Row& p : journal.rows(QStringLiteral("SELECT [id] FROM [%1]").arg(pending)))
      ids << p.integer(QStringLiteral("id"));
    if (ids.isEmpty()) return;
    for (qint64 id : ids) {
      // A track gone since has its delete row.
      const std::optional<Row> track = tracks.first(Query{QStringLiteral("Audio"), QStringLiteral("[id] = ?"), {id}, {}});
      if (!track) continue;
      syncjournal::append(journal, syncjournal::Changed, syncjournal::copiedRow(*track, now));
      ++appended;
    }
    journal.exec(QStringLiteral("DELETE FROM [%1] WHERE [id] IN (SELECT [value] FROM json_each(?))").arg(pending),
                 {syncjournal::idList(ids)});
  });
  return appended;
}

}  // namespace pendingchanges
