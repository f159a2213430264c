#pragma once
// The sync journal: table Audio of quarsync.mdb, an append-only record of what
// happens to tracks while synchronisation is on. The editor keeps it in the
// database folder; the list, the imports and the batch window in
// <SyncFolder>/data. A window opens it once, at load, and keeps the result.
#include "platform/Settings.h"
#include "platform/Database.h"
#include "platform/Row.h"

#include <QDateTime>

namespace syncjournal {

enum class Writer {
  Editor,  // <DatabaseFolder>/quarsync.mdb
  Other,   // <SyncFolder>/data/quarsync.mdb: track list, imports, batch
};

enum Action : int { Added = 1, Changed = 2, ChangedPath = 3, Deleted = 4 };

QString pathFor(Writer w, const Settings& s);

// The journal of a window: open when SyncEnabled is set and the file (for
// Other also the sync folder) exists; otherwise an unopened Database and no
// message. A file that is there but is not a journal throws DbError.
Database open(Writer w, const Settings& s);

// Appends one row, stored whole: Action, then the named track columns (never
// id). Returns the row's place in the table (its rowid).
qint64 append(const Database& journal, int action, const Row& columns);

// The editor's row (without Action) from the track row as its save stored it:
// the columns the editor writes, the columns it only carries (a zero-length
// text of those becomes "-"), the TAG-code box's text as typed, and tracknr.
Row editorRow(const Row& storedTrack, const QString& trackIdBoxText);

// The full row of 70 track columns (after Action) in its two forms.
// The list's delete: placeholders ("-", 0, False, the current date and time)
// with only the track number of the deleted track.
Row placeholderRow(const QVariant& tracknr, const QDateTime& now);
// The batch: every column copied from the track as it stands, except path "-",
// Marker False and import the current date and time.
Row copiedRow(const Row& track, const QDateTime& now);
// The columns of that row in their order, each with its fixed value or,
// when `fixed` is invalid, to be copied from the track's own column: what a
// statement needs that copies many tracks at once (data/Outbox.h).
struct CopiedColumn {
  QString name;
  QVariant fixed;
};
QVector<CopiedColumn> copiedColumns(const QDateTime& now);
// Ids as one value to bind: a JSON array.
QString idList(const QVector<qint64>& ids);

// How a date and time is stored: ISO-8601 text in local time.
QString storedDateTime(const QDateTime& t);

}  // namespace syncjournal
