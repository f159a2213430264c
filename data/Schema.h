#pragma once
// The one definition, as SQL, of every database file of the program. The
// program opens these files; only the set-up tool and the tests create them.
#include <QString>
#include <QStringList>

class Database;

namespace schema {

enum class DbFile {
  Tracks,     // quarnel.mdb: Audio, Conflict
  Reference,  // data.mdb: Genres, Talen, Tempos, Uitvoerder, Stemmen, Fades
  TagBase,    // tagbase.mdb: Tracks
  Sync,       // quarsync.mdb: the journal table Audio
  Work,       // temp/cleanwork.mdb: the old catalogue format's work lists Tracks, Dupes
  Work2,      // temp/cleanwork2.mdb: the new catalogue format's work lists Audio, Dupes
  Print,      // temp/cleanprint.mdb: the printed list's table Audio
};

// A text column's type: TEXT in the program's case-blind order
// (textorder::kCollation). Every text column of every file is declared so.
QString textType();
QString textColumn(const QString& name);  // "[name] TEXT COLLATE ..."

// quarnel.mdb's records of what must follow a stored track change (its
// journal row, its export line) until it is delivered (data/Outbox.h): the
// order, a random token, the journal file and export folder it goes to, the
// line, where in the log its append began (the log's length then), then the
// journal row's own columns. Older files get it at their first change, a
// table without the place gets that column.
inline constexpr const char* kOutboxTable = "QuarnelOutbox";
inline constexpr const char* kOutboxLineAt = "QuarnelLineAt";
QString outboxTableSql(bool ifMissing = false);
// quarnel.mdb's count of the deliveries that found the log begun anew
// (emptied, taken away, cut short) where their lines went, and where the
// last one's lines ended (data/LogRenewals.h): one row, of the Folder "*",
// whatever the folder and its spelling. Rows named by a folder are the
// counts an older version kept per folder; they still add to the count.
// Older files get the table at their first placed line.
inline constexpr const char* kLogRenewalsTable = "QuarnelLogRenewals";
inline constexpr const char* kEveryLogRenewals = "*";
QString logRenewalsTableSql(bool ifMissing = false);
// quarsync.mdb's tokens of the records whose rows it holds, written in the
// transaction that appends the rows: a record delivered again after a sudden
// end adds nothing. Older journal files get it at their first delivery.
inline constexpr const char* kDeliveredTable = "QuarnelDelivered";
QString deliveredTableSql(bool ifMissing = false);

// Records an earlier version kept in quarsync.mdb for track deletes and batch
// changes under way; the start still completes what such a file holds
// (data/TrackDeletion.h, data/PendingChanges.h). No writer adds to them now.
inline constexpr const char* kPendingDeleteTable = "QuarnelPendingDelete";
QString pendingDeleteTableSql(bool ifMissing = false);
inline constexpr const char* kPendingChangeTable = "QuarnelPendingChange";
QString pendingChangeTableSql(bool ifMissing = false);

QString fileName(DbFile f);                 // "quarnel.mdb", ...
QStringList statements(DbFile f);          // CREATE TABLE / CREATE INDEX, in order
QStringList requiredTables(DbFile f);      // what a file must hold to be one of ours

// Adds to an opened file the plain indexes of its schema that it lacks (a
// file written by an older program): on every opening one look at the file's
// index names, the work only the first time. A file that cannot be written
// at that moment keeps working without them and gets them at a later opening.
void addMissingIndexes(const Database& db, DbFile f);

// Creates an empty database file; throws DbError when the file already exists
// (an existing database is never overwritten) or cannot be written.
void createDatabase(const QString& path, DbFile f);

// Creates the four databases in a folder, leaving any that exist untouched.
// Returns the names of the files it created.
QStringList createMissingDatabases(const QString& folder);

// Creates the empty templates of the catalogue import's work lists and of
// the print database in the program's temp folder, leaving any that exist
// untouched. Returns the names of the files it created.
QStringList createMissingWorkTemplates(const QString& tempFolder);

}  // namespace schema
