#pragma once
// Opening the program's database files by folder, each checked to hold the
// tables the program needs.
#include "data/Schema.h"
#include "core/Database.h"

namespace dbfiles {

QString pathIn(const QString& folder, schema::DbFile f);
Database open(const QString& folder, schema::DbFile f);

// The start's part for the database folder's four files: a commit that a
// sudden end (a power cut) cut off with a rollback journal leaves the journal
// beside its file until a program writes that file again, and until then
// every reader that may not write it (a script's `sqlite3 -readonly`) fails.
// Each file with a journal beside it is opened for writing and read once,
// which rolls that journal back. Quiet: a file that cannot be opened keeps
// its journal for its own window to report. The journal of a commit another
// station has under way is not rolled back.
void rollBackLeftJournals(const QString& folder);

}  // namespace dbfiles
