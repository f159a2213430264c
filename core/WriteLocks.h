#pragma once
// The one order in which the program holds the write locks of several
// database files (quarnel.mdb, tagbase.mdb, data.mdb, quarsync.mdb): a
// piece of work that writes more than one file (a TAG code and the track
// that carries it; a run's batch over the reference lists, the TAG base and
// the tracks) never waits for one file's lock while it holds another's.
// Every station's writers of each file would otherwise wait for whatever
// holds the other one (another station's save, an import, the TAG rebuild,
// on a network folder a mere reader), up to their busy timeout and then be
// refused.
//
// The rule:
//   - The files are named in the order they commit: a file whose records a
//     later one carries (a TAG code, a reference entry) comes first, so it
//     is committed, and synced, before what depends on it; when one cannot
//     commit, the later ones are rolled back (a gap, never a repeat).
//   - The locks are taken without waiting while another is held: the
//     program waits for one file alone (up to the busy timeout), then takes
//     the others at once; when one of those is held elsewhere it lets go of
//     all it took (nothing is written yet), waits for that one alone, and
//     tries the rest again, all within one busy timeout. Then it gives the
//     usual refusal ("... is in gebruik door een ander programma.").
//   - With a rollback journal (a network folder) every file but the last
//     keeps readers out as well while it is held: its commit then waits for
//     nobody while the later files are held; the last commits alone.
//   - A file attached to a writing connection for reading (the outbox's
//     track database on the journal's connection) counts too: the
//     connection never waits for it while it holds its own write lock
//     (dbengine::beginWriting).
// Work that writes one file alone takes its lock with Database::transaction;
// nothing else nests write transactions of two files.
#include "core/Database.h"

#include <QList>
#include <functional>
#include <initializer_list>

namespace writelocks {

// Begins a write transaction on each database by the rule above, in their
// order of commit (a run's batch, core/WriteBatch.h). Throws DbError with
// nothing begun: Busy naming the file still held at the end of the wait,
// ReadOnly for a connection that cannot write.
void begin(const QList<const Database*>& inCommitOrder);

// Runs work in one transaction on each database (nullptrs, unopened and
// repeated ones left out), its locks taken by the rule above: committed
// in the given order when work returns, each file that wrote nothing let go
// without a commit; rolled back, every one, when work throws (the exception
// goes on). When a commit fails, the later ones are rolled back and its
// error is thrown. A database already in a transaction (a run's batch) gets
// a savepoint of it, kept with that transaction; while the caller holds
// such a one, the others are taken without any wait.
void transaction(std::initializer_list<const Database*> inCommitOrder, const std::function<void()>& work);

}  // namespace writelocks
