/*
 * Deletes one track and queues its journal delete row inside the same transaction, so either both
 * are stored or neither.
 */
#include "data/TrackDeletion.h"

#include "data/Outbox.h"
#include "data/SyncJournal.h"

namespace trackdeletion {

std::optional<Row> remove(const Database& tracks, outbox::Outbox& box, qint64 id, const QDateTime& now) {
  std::optional<Row> held;
  tracks.transaction([&] {
    held = tracks.first(Query{QStringLiteral("Audio"), QStringLiteral("[id] = ?"), {id}, {}});
    // A missing row or a delete of no rows records nothing and returns empty.
    if (!held || tracks.remove(QStringLiteral("Audio"), QStringLiteral("id"), id) == 0) {
      held.reset();
      return;
    }
    box.record(syncjournal::Deleted, syncjournal::placeholderRow(held->value(QStringLiteral("tracknr")), now));
  });
  return held;
}

}  // namespace trackdeletion
