#include "data/TrackDeletion.h"

#include "data/Databases.h"
#include "data/PendingChanges.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "platform/FileUtility.h"

namespace trackdeletion {
namespace {

const QString kPending = QString::fromLatin1(schema::kPendingDeleteTable);

void clearPending(const Database& journal, qint64 id) {
  journal.exec(QStringLiteral("DELETE FROM [%1] WHERE [id] = ?").arg(kPending), {id});
}

}  // namespace

std::optional<Row> remove(const Database& tracks, const Database& journal, qint64 id, const QDateTime& now) {
  const std::optional<Row> held = tracks.first(Query{QStringLiteral("Audio"), QStringLiteral("[id] = ?"), {id}, {}});
  if (!held) return std::nullopt;

  bool deleted = false;
  qint64 journalRow = 0;
  bool journalStored = false;
  try {
    // The record's delete holds the track file's write lock while the
    // journal's row commits, so that little can keep it from following.
    tracks.transaction([&] {
      deleted = tracks.remove(QStringLiteral("Audio"), QStringLiteral("id"), id) > 0;
      if (!deleted || !journal.isOpen()) return;
      journal.transaction([&] {
        journal.exec(schema::pendingDeleteTableSql(true));
        journalRow = syncjournal::append(journal, syncjournal::Deleted,
                                         syncjournal::placeholderRow(held->value(QStringLiteral("tracknr")), now));
        journal.exec(QStringLiteral("INSERT OR REPLACE INTO [%1] ([id], [tracknr], [TrackID], [JournalRow]) "
                                    "VALUES (?, ?, ?, ?)")
                         .arg(kPending),
                     {id, held->value(QStringLiteral("tracknr")), held->value(QStringLiteral("TrackID")), journalRow});
      });
      journalStored = true;
    });
  } catch (...) {
    // The record delete did not commit after its row was stored: the row
    // must not report a track that is still there. Should this fail too, the
    // pending record stays and the next start completes the delete the user
    // asked for.
    if (journalStored) {
      try {
        journal.transaction([&] {
          journal.exec(QStringLiteral("DELETE FROM [Audio] WHERE rowid = ?"), {journalRow});
          clearPending(journal, id);
        });
      } catch (...) {
      }
    }
    throw;
  }
  if (!deleted) return std::nullopt;
  if (journalStored) {
    try {
      clearPending(journal, id);
    } catch (const DbError&) {
      // Left for the next start, which finds the track gone and clears it.
    }
  }
  return held;
}

int completeInterrupted(const Database& tracks, const Database& journal) {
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

void completeAtStart(const Settings& s) {
  try {
    const QString journalPath = syncjournal::pathFor(syncjournal::Writer::Other, s);
    if (!fileutil::fileExists(journalPath)) return;
    const Database journal = Database::open(journalPath, schema::requiredTables(schema::DbFile::Sync));
    const QString changes = QString::fromLatin1(schema::kPendingChangeTable);
    if (!journal.hasTable(kPending) && !journal.hasTable(changes)) return;
    const Database tracks = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
    // The deletes first: a changed track that went since needs no row.
    completeInterrupted(tracks, journal);
    pendingchanges::completeInterrupted(tracks, journal);
  } catch (const DbError&) {
  }
}

}  // namespace trackdeletion
