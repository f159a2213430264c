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

// quarsync.mdb's record of the track deletes under way (data/TrackDeletion.h):
// the track's id, number and TAG code and the rowid of its journal row.
// Older journal files get it at their first delete.
inline constexpr const char* kPendingDeleteTable = "QuarnelPendingDelete";
QString pendingDeleteTableSql(bool ifMissing = false);
// quarsync.mdb's record of the tracks a batch run changes while its batch is
// under way (batch/RunWrites.h, completed by data/TrackDeletion.h): their ids.
// Older journal files get it at their first batch run.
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
