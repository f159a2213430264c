#include "data/EarlierPendingRecords.h"

#include "data/Databases.h"
#include "data/PendingChanges.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "core/FileUtility.h"

namespace earlierpending {
namespace {

const QString kPending = QString::fromLatin1(schema::kPendingDeleteTable);

void clearPending(const Database& journal, qint64 id) {
  journal.exec(QStringLiteral("DELETE FROM [%1] WHERE [id] = ?").arg(kPending), {id});
}

}  // namespace

int completeDeletes(const Database& tracks, const Database& journal) {
  if (!journal.isOpen() || !journal.hasTable(kPending)) return 0;
  int completed = 0;
  for (const Row& p : journal.rows(QStringLiteral("SELECT [id], [tracknr], [TrackID] FROM [%1]").arg(kPending))) {
    const qint64 id = p.value(QStringLiteral("id")).toLongLong();
    int gone = 0;
    tracks.transaction([&] {
      gone = tracks.exec(QStringLiteral("DELETE FROM [Audio] WHERE [id] = ? AND [tracknr] IS ? AND [TrackID] IS ?"),
                         {id, p.value(QStringLiteral("tracknr")), p.value(QStringLiteral("TrackID"))});
    });
    completed += gone;
    // A track of that id that is another one (another database in the
    // folder since) keeps the record for the database it belongs to.
    if (gone > 0 || !tracks.first(Query{QStringLiteral("Audio"), QStringLiteral("[id] = ?"), {id}, {}}))
      clearPending(journal, id);
  }
  return completed;
}

int completeAtStart(const Settings& s) {
  int completed = 0;
  try {
    const QString journalPath = syncjournal::pathFor(syncjournal::Writer::Other, s);
    if (!fileutil::fileExists(journalPath)) return 0;
    // Opened for writing or not at all: a journal that cannot be written now
    // keeps its records for a later start.
    const Database journal = syncjournal::openAt(journalPath).database();
    if (!journal.isOpen()) return 0;
    const QString changes = QString::fromLatin1(schema::kPendingChangeTable);
    if (!journal.hasTable(kPending) && !journal.hasTable(changes)) return 0;
    const Database tracks = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
    // The deletes first: a changed track that went since needs no row.
    completed += completeDeletes(tracks, journal);
    completed += pendingchanges::completeInterrupted(tracks, journal);
  } catch (const DbError&) {
  }
  return completed;
}

}  // namespace earlierpending
