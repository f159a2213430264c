#pragma once
// The delete of a track record with its delete row in the sync journal
// (data/Outbox.h: recorded with the delete, delivered after it).
#include "core/Database.h"
#include "core/Row.h"

#include <QDateTime>
#include <optional>

namespace outbox {
class Outbox;
}

namespace trackdeletion {

// Deletes the track record `id` and records its delete row in the outbox
// (no journal: no row), in one transaction; the caller delivers it. Gives
// the record as it was; nothing when the track is not there. Throws DbError
// when the delete cannot be stored.
std::optional<Row> remove(const Database& tracks, outbox::Outbox& box, qint64 id, const QDateTime& now);

}  // namespace trackdeletion
