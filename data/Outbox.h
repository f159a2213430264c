#pragma once
// How a stored track change reaches the playout side: its row in the sync
// journal (quarsync.mdb) and, for a new track while automatic export is on,
// its line in the export log. Both lie in other files than the track, and
// nothing here relies on two files committing together.
//
// A writer records, inside the very transaction that stores the change in
// quarnel.mdb, what must follow it: the journal row whole and the export
// line as text (table QuarnelOutbox, data/Schema.h). The record commits with
// the change or not at all. After the commit the outbox delivers what is
// pending, in the order of the changes: its journal's rows in one journal
// transaction that also keeps each record's token (table QuarnelDelivered of
// quarsync.mdb); then, holding the track database's write lock, every
// record's export line, and the records are cleared. A sudden end anywhere
// in between leaves records that the next delivery or the next start
// (completeAtStart) delivers, so that
//   - a stored change always gets its row and its line;
//   - a change that was not stored gets neither (its record went with it);
//   - a row is never written twice: a record whose token the journal holds
//     adds no row, and a token goes only once its record is cleared;
//   - a line is written once: before its append the record keeps, on disk,
//     the place in the log where the append begins, and after a sudden end
//     whether the line is there is told by that place alone, never by its
//     text (another change may read the same); a line cut off there is cut
//     back, never continued; a log that another program replaced or took
//     away during the append (the tag export, the playout side) gets the
//     line again in the log now there: it may come twice, never not at all;
//   - the rows of one journal keep the order of the changes, also those a
//     sudden end held back: whoever delivers next delivers them first.
//
// Durable in order: a delivery first has the disk hold the track database's
// commits, whichever process made them (a process that ended suddenly may
// have left a commit that is only in memory); what a change carries from
// other files (a TAG code of the tag base, an entry a run added to the
// reference lists) is on disk before the change, as those files commit
// before the track database, each at full sync (core/WriteBatch.h); the row
// and the line are on disk before the record is cleared. A sync that fails
// is a failed delivery: the records stay, and a log whose sync failed is cut
// back so that its lines are written and synced again.
//
// What stays is told: a writer says once, at its end, what its records still
// hold back and why (heldBackText), and the start what it completed and what
// it still holds back, for which journal file and export folder.
#include "data/ExportLog.h"
#include "data/SyncJournal.h"
#include "core/Database.h"
#include "core/Row.h"
#include "core/Settings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>

namespace outbox {

// What a delivery left undone, to report; it stays for a later delivery or
// the next start.
struct Delivery {
  QStringList failures;      // the errors' texts
  QSet<qint64> withoutRow;   // records whose journal row is not written
  QSet<qint64> withoutLine;  // records whose export line is not written
};

struct ExportChoice {
  bool newTracks = false;  // ExportNewTracks: a line for every new track
  bool extended = false;   // ExtendedExport: the long form
  QString folder;          // the log's folder
};

class Outbox {
 public:
  // tracks: the connection whose transactions store the changes; journal:
  // the writer's journal (syncjournal::Journal), or an unopened Database (no
  // rows). A journal that waits for its folder or its file gets its rows
  // recorded all the same; each delivery opens it again. Makes the records'
  // table when the file lacks it (outside any transaction).
  Outbox(const Database& tracks, const syncjournal::Journal& journal, ExportChoice exports = {});
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // True when the changes get journal rows: its journal is open or waits.
  bool keepsJournal() const { return journal_.kept(); }
  // True when a new track gets an export line.
  bool exportsNewTracks() const { return exports_.newTracks; }
  bool extendedLines() const { return exports_.extended; }

  // Within the transaction that stores the change: its journal row (Action
  // and the columns named; nothing without a journal) and, when the outbox
  // exports new tracks and `exportFields` holds some, its export line.
  // Returns the record's token (0: nothing to record). Throws DbError; the
  // caller's transaction must then not keep the change.
  qint64 record(int action, const Row& journalRow, const QStringList& exportFields = {});
  // The same for the track the transaction has just stored (inserted or
  // updated): its journal row is the stored track itself, copied whole by
  // the statement (syncjournal::storedColumns), the columns of `fixed` with
  // the writer's own values. Throws DbError also when the track is not there.
  qint64 recordStored(int action, qint64 trackId, const Row& fixed, const QStringList& exportFields = {});
  // Within the same transaction, before its commit: the record of a change
  // the writer takes back (its track is not kept after all); nothing of it
  // follows.
  void withdraw(qint64 token);
  // The same for many tracks with one statement: each a copy of the track as
  // the transaction holds it (syncjournal::copiedColumns), in the order of ids.
  void recordCopies(int action, const QVector<qint64>& ids, const QDateTime& now);

  // After the commit (or the rollback, which took the records with it):
  // delivers what is pending for this journal, this outbox's records among
  // it. What fails stays, for the next delivery or the next start; the
  // result names this outbox's records among it.
  Delivery deliver();

  // This outbox's records not yet delivered.
  int undelivered() const { return static_cast<int>(pending_.size()); }

 private:
  const Database::Statement& copiesStatement(int action);
  const QString& storedSql(const QVector<syncjournal::CopiedColumn>& columns);

  Database tracks_;
  syncjournal::Journal journal_;
  ExportChoice exports_;
  QVector<qint64> pending_;  // recorded, not delivered
  QHash<int, Database::Statement> copies_;
  QHash<QString, QString> storedSql_;  // by the names of the writer's own columns
};

// The message a writer gives at its end for what its last delivery left
// (how many journal rows and export lines are held back, when they are tried
// again, and why); empty when nothing is held back.
QString heldBackText(const Delivery& d);

// What the start could not deliver: the changes whose row or line waits,
// counted by the journal file and the export folder they wait for (in the
// order of their first change).
struct HeldBack {
  int changes = 0;
  QList<QPair<QString, int>> journals;  // journal file, rows
  QList<QPair<QString, int>> folders;   // export folder, lines
};

// What the start completed: the changes, and the rows and lines written.
struct Completed {
  int changes = 0;
  int rows = 0;
  int lines = 0;
  Completed& operator+=(const Completed& o);
};

// The start's completion: removes what a tag export of this station left
// beside the export log when it ended suddenly (data/NewExportLog.h), makes
// durable what the track database holds,
// whichever process wrote it, then delivers every record a sudden end left,
// of every writer, into the journal file and export folder each names (a
// journal file that is not there, or that waits as a writer's journal waits
// (syncjournal::openAt), keeps its rows for a later start; their lines go
// out). Reads one row of an empty table when nothing is pending.
// Returns how many changes it completed (in `what` also the rows and lines,
// added), and gives in `held` what stays, counting as held back only what is
// still owed; silent on errors (what failed stays pending).
int completeAtStart(const Settings& s, HeldBack* held = nullptr, Completed* what = nullptr);

// The status line's text for what the start completed (also what
// data/EarlierPendingRecords.h completed: journal rows), naming the files
// that got it; empty when nothing.
QString completedText(const Completed& c);
// The start's message for what it still holds back; empty when nothing.
QString heldBackText(const HeldBack& h);

}  // namespace outbox
