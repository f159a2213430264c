#pragma once
// The files SQLite keeps beside a database in WAL mode: the write-ahead log
// ("-wal") and its index ("-shm"). SQLite makes them at the first read of
// whichever connection comes first, one that may only read the database
// too, owned by its user with the database file's mode bits; only a
// connection that may write the database removes them, as the last one to
// close it. Left as SQLite makes them, a station that may only read would
// keep every station that may write from writing, while it runs and after.
// So the program makes them itself, just before SQLite would, with the
// database file's rights (core/FileRights.h); each station gives those it
// owns the database file's rights of now whenever it opens the database; and
// a station that may write takes over the ones it may not write (left by an
// older version of the program, another program, or rights changed since)
// by SQLite's own rule: only while it holds the database file's exclusive
// lock, which no connection that has the log open lets it have. Only for
// files on a local disk: on a network folder the program uses a rollback
// journal and a reader makes no files.
#include <QString>

namespace sidefiles {

// A side file that keeps this user's connection from writing its database,
// and why: the system's reason, the file's owner and rights, and whether a
// connection uses it.
struct Refusal {
  QString file;  // empty: nothing keeps it from writing
  QString reason;
  bool opening = false;  // the file keeps the database from being opened at all
  bool refused() const { return !file.isEmpty(); }
};

// The database file itself, where SQLite keeps its side files: the path with
// every symbolic link resolved (as it stands where it cannot be).
QString databaseFileOf(const QString& path);

// Whether a process other than this one holds a lock on the database file
// (every connection that has the log open holds one for its whole life).
bool usedByAnotherProgram(const QString& path);

// Before a connection of this process to the database at path opens (the
// side files are those beside the file itself, where path is a link):
// refuses a side file that is no plain file (a symbolic link, which SQLite
// does not open: the database cannot be opened at all, `opening`); makes
// each side file that is missing while the database is in WAL mode, with
// the database file's rights from the start; and, for a connection that is
// to write (toWrite), takes over each one this user may not write when no
// connection uses the database: the log is replaced by a copy of the same
// bytes that this user owns with the database file's rights (none of its
// commits is lost), the index by an empty one (the first connection
// rebuilds it from the log). Returns the side file that still keeps such a
// connection from writing, and why: another program uses it, or this one
// does (a connection of another window, ownconnections::whileLetGo), or it
// is another user's in a folder with the sticky bit, where this user cannot
// replace it (the reason then names every such side file). Must not run
// beside another opening of the same database in this process (the caller
// serialises them).
Refusal prepare(const QString& path, bool toWrite);

// The rollback journal beside the database ("-journal", which SQLite keeps
// there on a network folder instead of the log) where it is no plain file
// (a symbolic link): SQLite would roll the database back from, or write its
// journal through, whatever it names, or fail with a bare "cannot open".
// Refused as prepare() refuses such a log or index: the database cannot be
// opened at all (`opening`), and the refusal names the file.
Refusal journalNotAFile(const QString& path);

// Whether letting go of this process's own connections to the database at
// path could let an opening write it: on a local disk, the file and its
// folder may be written, each side file is a plain file that this user may
// write or replace, and no other program uses the file. Where not, letting
// go would only lose the connections (ownconnections::whileLetGo).
bool lettingGoCouldHelp(const QString& path);

// Why the side file `side` keeps a connection to the database at path from
// writing, as things stand now (its owner and rights, who uses the
// database); `then`, the reason given at the opening, where this user may
// write the file now (the connection keeps it open for reading only).
QString refusalNow(const QString& path, const QString& side, const QString& then);

// After the connection's first read, when SQLite has the side files open:
// gives those this user owns the database file's rights of now (those an
// older version made with the rights of then, and those SQLite makes itself
// when the database has just been switched to WAL mode); for a connection
// that writes, returns a side file this user may not write.
Refusal settle(const QString& path, bool toWrite);

// The index of the database's log that this process holds open for reading
// only (SQLite shares one among the process's connections): it keeps a
// connection of the process from writing until all of them have let go.
Refusal heldForReading(const QString& path);

}  // namespace sidefiles
