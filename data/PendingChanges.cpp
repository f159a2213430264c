#include "data/PendingChanges.h"

#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "core/Quietly.h"

#include <QDateTime>

namespace pendingchanges {

int completeInterrupted(const Database& tracks, const Database& journal) {
  const QString pending = QString::fromLatin1(schema::kPendingChangeTable);
  if (!journal.isOpen() || !journal.hasTable(pending)) return 0;
  // Almost always nothing: the start then writes nothing.
  if (journal.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [%1])").arg(pending)).toInt() == 0) return 0;
  // The tracks are read on the journal's connection, their file attached
  // for reading: its read lock is taken in the step that takes the journal's
  // write lock, never waited for while that is held (core/WriteLocks.h), and
  // each row copies the track as it is when the row is appended.
  const QString source = QStringLiteral("quarnel_pending_source");
  journal.attachReadOnly(tracks.path(), source);
  int appended = 0;
  const QDateTime now = QDateTime::currentDateTime();
  try {
    journal.transaction([&] {
      QVector<qint64> ids;
      for (const Row& p : journal.rows(QStringLiteral("SELECT [id] FROM main.[%1]").arg(pending)))
        ids << p.integer(QStringLiteral("id"));
      if (ids.isEmpty()) return;
      for (qint64 id : ids) {
        // A track gone since has its delete row.
        const QVector<Row> track = journal.rows(QStringLiteral("SELECT * FROM %1.[Audio] WHERE [id] = ?").arg(source), {id});
        if (track.isEmpty()) continue;
        syncjournal::append(journal, syncjournal::Changed, syncjournal::copiedRow(track.first(), now));
        ++appended;
      }
      journal.exec(QStringLiteral("DELETE FROM main.[%1] WHERE [id] IN (SELECT [value] FROM json_each(?))").arg(pending),
                   {syncjournal::idList(ids)});
    });
  } catch (...) {
    quietly([&] { journal.exec(QStringLiteral("DETACH DATABASE %1").arg(source)); });
    throw;
  }
  quietly([&] { journal.exec(QStringLiteral("DETACH DATABASE %1").arg(source)); });
  return appended;
}

}  // namespace pendingchanges
