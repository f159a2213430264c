#pragma once
// The list's connections to the track file and the reference file stay open
// when the list closes, for its next opening. A connection keeps what it has
// read of its file (the engine's own cache follows every change made by
// others), so that the list's first count reads it from memory instead of
// from the disk: that count reads a whole index. A file that is no longer the
// one kept (another folder, or a file put in its place) gets a new connection,
// opened in the program's usual way; so does a kept connection that could
// only read once the station may write the file (its rights came back),
// without a restart.
#include "data/Schema.h"
#include "core/Database.h"

#include <QString>
#include <memory>

class ListSnapshot;
class QueryCounts;

namespace listconnections {

// The connection to file f of the database folder; throws DbError as
// dbfiles::open does. A kept one that could only read is let go and the file
// opened again when it may now be written; the new connection can take over
// side files of the file that it may not write only where no connection of
// this process has them open either: the kept connections (and their
// readers) go while an opening takes side files over
// (ownconnections::whileLetGo), and each holder of copies lets go of them then.
Database open(const QString& databaseFolder, schema::DbFile f);

// The row counts kept with the connection open() gave last for file f, so
// that the list's next opening counts no rows it counted before (a new
// connection starts with none).
std::shared_ptr<QueryCounts> counts(schema::DbFile f);

// The reader of the ids of the list's rows kept with that connection, on a
// connection of its own to the same file (made at the first call); none when
// the file cannot be opened for it.
std::shared_ptr<ListSnapshot> snapshot(schema::DbFile f);

}  // namespace listconnections
