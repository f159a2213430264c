#pragma once
// The sync journal: table Audio of quarsync.mdb, an append-only record of what
// happens to tracks while synchronisation is on. The editor keeps it in the
// database folder; the list, the imports and the batch window in
// <SyncFolder>/data. A window opens it once, at load, and keeps the result.
#include "core/Settings.h"
#include "core/Database.h"
#include "core/Row.h"

#include <QDateTime>
#include <optional>

namespace syncjournal {

enum class Writer {
  Editor,  // <DatabaseFolder>/quarsync.mdb
  Other,   // <SyncFolder>/data/quarsync.mdb: track list, imports, batch
};

enum Action : int { Added = 1, Changed = 2, ChangedPath = 3, Deleted = 4 };

QString pathFor(Writer w, const Settings& s);

// A writer's journal: open, waiting, or none (no rows). One waits while its
// folder or the file cannot be written (a share mounted read-only, a missing
// right): its writers record their rows all the same, and each delivery opens
// it again; until it can, the rows are held back with its reason. A journal
// that waits never keeps a window from opening.
class Journal {
 public:
  Journal() = default;
  // A journal on its connection; an unopened Database is none. A connection
  // that can only read is opened again, for writing, by reopen().
  Journal(const Database& open);  // NOLINT: a writer's journal is mostly just its connection
  static Journal waiting(const QString& path, const QString& reason);

  // Its writers record rows: open or waiting.
  bool kept() const { return !path_.isEmpty(); }
  bool isOpen() const { return db_.isOpen(); }
  // The file its rows are for, also while it waits; empty for none.
  const QString& path() const { return path_; }
  // The connection; unopened while it waits.
  const Database& database() const { return db_; }
  // Why it waits, as the opening said it; empty when open.
  const QString& reason() const { return reason_; }
  // A journal that waits, or whose connection can only read, is opened again
  // for writing; false (with the new reason, and unopened) while it still
  // cannot be. True for one open for writing.
  bool reopen();

 private:
  Database db_;
  QString path_;
  QString reason_;
};

// The journal of a window: open when SyncEnabled is set and the file (for
// Other also the sync folder) exists; none otherwise, without a message.
// Otherwise as openAt.
Journal open(Writer w, const Settings& s);
// The journal in the file at path, which is there: open for writing, or
// waiting when it cannot be opened for writing now (its folder or the file
// cannot be written: DbErrorKind::ReadOnly, whose message is the reason). A
// file that is not a journal throws DbError.
Journal openAt(const QString& path);

// Appends one row, stored whole: Action, then the named track columns (never
// id). Returns the row's place in the table (its rowid).
qint64 append(const Database& journal, int action, const Row& columns);

// A writer's journal row (without Action) from its track as stored: the
// track read back whole, after its insert or update, in the transaction that
// stored it. Every column the journal table has (every track column but id)
// carries the stored value, so that the playout side finds no column empty
// where the track holds one (a value the track table gave by default
// included); only the columns `fixed` names carry the writer's own value.
// Throws DbError when `storedTrack` lacks a column (a track read in part).
Row fromStoredTrack(const Row& storedTrack, const Row& fixed = {});
// The columns of that row in their order, each with the writer's own value
// or, when `fixed` is invalid, to be copied from the stored track's column:
// what a statement needs that copies the stored track (data/Outbox.h).
struct CopiedColumn {
  QString name;
  QVariant fixed;
};
QVector<CopiedColumn> storedColumns(const Row& fixed);

// The editor's row (without Action) from the track row as its save stored it:
// the stored row whole, but the TAG-code box's text as typed when given (the
// save stored the box's code) and "-" for a zero-length text of the columns
// the editor only carries.
Row editorRow(const Row& storedTrack, const std::optional<QString>& trackIdBoxText);

// The list's delete: the full row of 70 track columns (after Action) with
// placeholders ("-", 0, False, the current date and time) and only the track
// number of the deleted track, which is gone.
Row placeholderRow(const QVariant& tracknr, const QDateTime& now);
// The batch: the stored track whole, except path "-", Marker False and import
// the current date and time.
Row copiedRow(const Row& track, const QDateTime& now);
// The columns of that row (storedColumns): what a statement needs that
// copies many tracks at once (data/Outbox.h).
QVector<CopiedColumn> copiedColumns(const QDateTime& now);
// Ids as one value to bind: a JSON array.
QString idList(const QVector<qint64>& ids);

// How a date and time is stored: ISO-8601 text in local time.
QString storedDateTime(const QDateTime& t);

}  // namespace syncjournal
