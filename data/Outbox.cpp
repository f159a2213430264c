#include "data/Outbox.h"

#include "data/Databases.h"
#include "data/LogRenewals.h"
#include "data/NewExportLog.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"
#include "core/FileUtility.h"
#include "core/Quietly.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

namespace outbox {
namespace {

const QString kOutbox = QString::fromLatin1(schema::kOutboxTable);
const QString kDelivered = QString::fromLatin1(schema::kDeliveredTable);
// The track database's name on a journal's connection while it delivers.
const QString kSource = QStringLiteral("quarnel_outbox_source");

QString bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

// A token no other record holds: random and positive, with room above it
// for the tokens of one statement's many records. Drawn from the system's
// source, never from a generator a copy of the process could share.
qint64 newToken() { return static_cast<qint64>(QRandomGenerator::system()->generate64() >> 2); }

// True when every commit of the connection is on disk when it returns: in
// WAL mode at FULL (a long run relaxes that, core/DurableAtEnd.h), with a
// rollback journal only at EXTRA, which also syncs the journal's deletion.
bool syncsEveryCommit(const Database& db) {
  const bool wal =
      db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
  return db.scalar(QStringLiteral("PRAGMA synchronous")).toInt() >= (wal ? 2 : 3);
}

// The records' table, made when the file lacks it and given the line's
// place when an older one lacks that (outside any transaction).
void ensureTable(const Database& tracks) {
  if (!tracks.hasTable(kOutbox)) {
    tracks.exec(schema::outboxTableSql(true));
    return;
  }
  const QString lineAt = QString::fromLatin1(schema::kOutboxLineAt);
  for (const QString& c : tracks.columns(kOutbox))
    if (c.compare(lineAt, Qt::CaseInsensitive) == 0) return;
  tracks.exec(QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] INTEGER").arg(kOutbox, lineAt));
}

// Makes the track database readable on the journal's connection.
void attachSource(const Database& journal, const QString& tracksPath) {
  const QString wanted = QFileInfo(tracksPath).absoluteFilePath();
  for (const Row& r : journal.rows(QStringLiteral("PRAGMA database_list")))
    if (r.text(QStringLiteral("name")) == kSource) {
      if (QFileInfo(r.text(QStringLiteral("file"))).absoluteFilePath() == wanted) return;
      journal.exec(QStringLiteral("DETACH DATABASE %1").arg(kSource));
    }
  journal.attachReadOnly(tracksPath, kSource);
}

// A journal row's columns, as the records hold them.
QStringList journalRowColumns() {
  QStringList out{bracketed(QStringLiteral("Action"))};
  for (const QString& c : journalColumnNames()) out << bracketed(c);
  return out;
}

// What one delivery did.
struct Done {
  QSet<qint64> rows;      // records whose row is in their journal (now or before)
  QSet<qint64> rowsNow;   // records whose row was written now
  QSet<qint64> linesNow;  // records whose line was written now
  QStringList failures;
  void fail(const QString& text) {
    if (!failures.contains(text)) failures << text;
  }
};

// A journal that could not take its rows, and why, as every writer tells it.
QString journalRefused(const QString& journal, const QString& why) {
  return QStringLiteral("Het synchronisatiejournaal %1 kan de journaalrijen niet opnemen: %2").arg(journal, why);
}

// The rows of every record for this journal, in their order, in one journal
// transaction that keeps their tokens. A record whose token the journal
// holds adds nothing: it was delivered before a sudden end. A record the
// journal refuses (each is tried on its own when the whole is refused) stays.
// Tokens whose records are cleared go. The track database is read inside
// the journal's transaction, after its write lock: a record another station
// cleared meanwhile is seen gone, one it delivered is seen marked.
void deliverRows(const Database& journal, const QString& tracksPath, Done& d) {
  attachSource(journal, tracksPath);
  if (!journal.hasTable(kDelivered)) journal.exec(schema::deliveredTableSql(true));
  static const QStringList cols = journalRowColumns();
  QStringList from;
  for (const QString& c : cols) from << QStringLiteral("o.") + c;
  // The records of this journal without their row; all of them, or one.
  const auto fresh = [&](bool one) {
    return QStringLiteral("o.[QuarnelJournal] = ?%1 AND NOT EXISTS (SELECT 1 FROM main.[%2] AS d "
                          "WHERE d.[Token] = o.[QuarnelToken])")
        .arg(one ? QStringLiteral(" AND o.[QuarnelToken] = ?") : QString(), kDelivered);
  };
  const auto deliver = [&](const QVariantList& binds) {
    const bool one = binds.size() > 1;
    journal.transaction([&] {
      journal.exec(QStringLiteral("INSERT INTO main.[Audio] (%1) SELECT %2 FROM %3.[%4] AS o WHERE %5 ORDER BY o.[QuarnelSeq]")
                       .arg(cols.join(QLatin1Char(',')), from.join(QLatin1Char(',')), kSource, kOutbox, fresh(one)),
                   binds);
      journal.exec(QStringLiteral("INSERT INTO main.[%1] ([Token]) SELECT o.[QuarnelToken] FROM %2.[%3] AS o WHERE %4")
                       .arg(kDelivered, kSource, kOutbox, fresh(one)),
                   binds);
    });
  };
  QVector<qint64> seen, fresher;
  QSet<qint64> refused;
  journal.transaction([&] {
    for (const Row& r : journal.rows(QStringLiteral("SELECT o.[QuarnelToken], EXISTS (SELECT 1 FROM main.[%1] AS d "
                                                    "WHERE d.[Token] = o.[QuarnelToken]) AS [marked] FROM %2.[%3] AS o "
                                                    "WHERE o.[QuarnelJournal] = ? ORDER BY o.[QuarnelSeq]")
                                         .arg(kDelivered, kSource, kOutbox),
                                     {journal.path()})) {
      seen << r.integer(QStringLiteral("QuarnelToken"));
      if (r.integer(QStringLiteral("marked")) == 0) fresher << seen.last();
    }
    if (!fresher.isEmpty()) {
      try {
        deliver({journal.path()});
      } catch (const DbError&) {
        if (!journal.inTransaction()) throw;  // the engine gave the whole transaction up
        // One by one, so that only the refused records wait.
        for (qint64 token : fresher) {
          try {
            deliver({journal.path(), token});
          } catch (const DbError& each) {
            if (!journal.inTransaction()) throw;
            refused << token;
            d.fail(journalRefused(journal.path(), each.message()));
          }
        }
      }
    }
    journal.exec(QStringLiteral("DELETE FROM main.[%1] WHERE NOT EXISTS (SELECT 1 FROM %2.[%3] AS o "
                                "WHERE o.[QuarnelToken] = main.[%1].[Token])")
                     .arg(kDelivered, kSource, kOutbox));
  });
  for (qint64 t : seen)
    if (!refused.contains(t)) d.rows << t;
  for (qint64 t : fresher)
    if (!refused.contains(t)) d.rowsNow << t;
}

// A record as the lines' delivery sees it.
struct Record {
  qint64 token = 0;
  QString folder;
  QVariant line;        // null: no line owed
  QVariant at;          // where in the log its append began; null: none began
  bool hasRow = false;  // a journal row to deliver
};

// Every record, in the order of the changes: a line does not wait for its
// row, nor for another station's journal.
QVector<Record> allRecords(const Database& tracks) {
  QVector<Record> out;
  for (const Row& r : tracks.rows(QStringLiteral("SELECT [QuarnelToken], [QuarnelJournal], [QuarnelExportFolder], "
                                                 "[QuarnelExportLine], [%1] FROM [%2] ORDER BY [QuarnelSeq]")
                                      .arg(QLatin1String(schema::kOutboxLineAt), kOutbox)))
    out.push_back({r.integer(QStringLiteral("QuarnelToken")), r.text(QStringLiteral("QuarnelExportFolder")),
                   r.value(QStringLiteral("QuarnelExportLine")), r.value(QString::fromLatin1(schema::kOutboxLineAt)),
                   !r.isNull(QStringLiteral("QuarnelJournal"))});
  return out;
}

// The records with a line, folder by folder in the order of their first record.
QList<QPair<QString, QVector<const Record*>>> byFolder(const QVector<Record>& records) {
  QList<QPair<QString, QVector<const Record*>>> out;
  for (const Record& r : records) {
    if (r.line.isNull()) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& f) { return f.first == r.folder; });
    if (it == out.end()) it = out.insert(out.end(), {r.folder, {}});
    it->second << &r;
  }
  return out;
}

// A line is in the log when the log holds it at the place its append began;
// whether it is, is known by that place alone, never by the line's text
// elsewhere in the log (another change may read the same).
bool lineThere(const exportlog::OpenLog& log, const Record& r) {
  return !r.at.isNull() && log.holdsLineAt(r.at.toLongLong(), r.line.toString());
}

// Before any line is appended, the place its append begins is on disk with
// its record (a transaction of its own): after a sudden end anywhere in the
// append, the next delivery looks at that place alone. A line already at its
// place keeps it; the others get the next places after the log's whole lines.
// Returns false when nothing needs a place.
bool placeLines(const Database& tracks, Done& d) {
  // Most deliveries (a changed track, a delete, a batch) owe no line.
  if (tracks.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [%1] WHERE [QuarnelExportLine] IS NOT NULL)").arg(kOutbox))
          .toInt() == 0)
    return false;
  bool placed = false;
  tracks.transaction([&] {
    const QVector<Record> records = allRecords(tracks);
    QVariantList tokens, places;
    for (const auto& [folder, group] : byFolder(records)) {
      try {
        exportlog::OpenLog log(folder, false);
        const qint64 begin = log.wholeLinesEnd();
        qint64 end = begin;
        for (const Record* r : group) {
          if (lineThere(log, *r)) continue;
          tokens << r->token;
          places << end;
          end += exportlog::bytesOf(r->line.toString());
        }
        // A log begun anew is counted with the places, for a tag export
        // under way (data/LogRenewals.h).
        if (end > begin) exportlog::notePlaced(tracks, begin, end);
      } catch (const exportlog::ExportError& e) {
        d.fail(QString::fromUtf8(e.what()));
      }
    }
    if (tokens.isEmpty()) return;
    const Database::Statement place = tracks.prepare(
        QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE [QuarnelToken] = ?").arg(kOutbox, QLatin1String(schema::kOutboxLineAt)));
    for (int i = 0; i < tokens.size(); ++i) place.exec({places[i], tokens[i]});
    placed = true;
  });
  return placed;
}

// Appends each line at its place, folder by folder, through one descriptor
// of the log, and has the disk hold the log (also the lines an earlier
// delivery appended before a sudden end). Returns the records whose line is
// in the log, or that owe none. A folder whose log another program replaced,
// shortened or took away meanwhile (its places no longer fit, or after the
// sync its name no longer names the file written) goes into `changed`: its
// lines get places in the log now there and go again. A folder that is
// missing or cannot take its lines keeps its records.
QSet<qint64> writeLines(const QVector<Record>& records, Done& d, QStringList& changed) {
  QSet<qint64> there;
  for (const Record& r : records)
    if (r.line.isNull()) there << r.token;
  for (const auto& [folder, group] : byFolder(records)) {
    try {
      exportlog::OpenLog log(folder, true);
      const qint64 end = log.wholeLinesEnd();
      QStringList lines;
      QVector<const Record*> found, appended;
      bool moved = false;
      qint64 next = end;
      for (const Record* r : group) {
        if (lineThere(log, *r)) {
          found << r;
          continue;
        }
        // A place the log no longer fits: this line and those after it, in
        // the order of the changes, wait for places in the log as it is now.
        if (r->at.isNull() || r->at.toLongLong() != next) {
          moved = true;
          break;
        }
        lines << r->line.toString();
        appended << r;
        next += exportlog::bytesOf(r->line.toString());
      }
      if (moved) changed << folder;
      if (found.isEmpty() && appended.isEmpty()) continue;
      // When the sync fails the log goes back to before this delivery's
      // lines, and before those an earlier delivery left at its very end
      // (they may not be on disk either); lines others appended after stay.
      std::sort(found.begin(), found.end(),
                [](const Record* a, const Record* b) { return a->at.toLongLong() < b->at.toLongLong(); });
      qint64 cutBackTo = end;
      for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const qint64 at = (*it)->at.toLongLong();
        if (at + exportlog::bytesOf((*it)->line.toString()) != cutBackTo) break;
        cutBackTo = at;
      }
      QList<QPair<qint64, QString>> placed;
      for (const Record* r : found + appended) placed.append({r->at.toLongLong(), r->line.toString()});
      // A log replaced or taken away meanwhile (the tag export, the playout
      // side) is normal: what it held goes again into the log now there; a
      // line may so reach the playout side twice, never not at all.
      if (!log.append(end, lines, cutBackTo) || !log.stillHolds(placed)) {
        if (!changed.contains(folder)) changed << folder;
        continue;
      }
      for (const Record* r : found) there << r->token;
      for (const Record* r : appended) {
        there << r->token;
        d.linesNow << r->token;
      }
    } catch (const exportlog::ExportError& e) {
      d.fail(QString::fromUtf8(e.what()));
    }
  }
  return there;
}

// The lines of every record, then, holding the track database's write lock
// so that no other station appends at the same place, the records whose row
// and line are there are cleared; a record whose row still waits keeps only
// that. Lines whose log changed meanwhile get new places and go again, a few
// times at most; after that they wait, and say why.
void deliverLines(const Database& tracks, Done& d) {
  QStringList changed;
  for (int attempt = 0; attempt < exportlog::kAttempts; ++attempt) {
    if (placeLines(tracks, d) && !syncsEveryCommit(tracks)) tracks.makeDurable();
    changed.clear();
    tracks.transaction([&] {
      const QVector<Record> records = allRecords(tracks);
      const QSet<qint64> there = writeLines(records, d, changed);
      QVector<qint64> cleared, lineOnly;
      for (const Record& r : records) {
        if (!there.contains(r.token)) continue;
        if (!r.hasRow || d.rows.contains(r.token)) cleared << r.token;
        else if (!r.line.isNull()) lineOnly << r.token;
      }
      if (!cleared.isEmpty())
        tracks.exec(QStringLiteral("DELETE FROM [%1] WHERE [QuarnelToken] IN (SELECT [value] FROM json_each(?))").arg(kOutbox),
                    {syncjournal::idList(cleared)});
      if (!lineOnly.isEmpty())
        tracks.exec(QStringLiteral("UPDATE [%1] SET [QuarnelExportLine] = NULL, [%2] = NULL WHERE [QuarnelToken] IN "
                                   "(SELECT [value] FROM json_each(?))")
                        .arg(kOutbox, QLatin1String(schema::kOutboxLineAt)),
                    {syncjournal::idList(lineOnly)});
    });
    if (changed.isEmpty()) return;
  }
  for (const QString& folder : changed) d.fail(exportlog::changingLog(exportlog::logPath(folder)));
}

// The rows of one journal (none: no rows) and their sync. A journal that
// waits for its folder or its file is opened again; while it cannot be, its
// rows wait with its reason. The rows of a record are in its journal for
// good only once the journal is on disk, also those a process that ended
// suddenly wrote: until then the record keeps its row to deliver.
void deliverJournal(syncjournal::Journal& kept, const QString& tracksPath, Done& d) {
  if (!kept.kept()) return;
  if (!kept.reopen()) {
    d.fail(journalRefused(kept.path(), kept.reason()));
    return;
  }
  const Database& journal = kept.database();
  Done here;
  try {
    deliverRows(journal, tracksPath, here);
    journal.makeDurable();
  } catch (const DbError& e) {
    d.fail(journalRefused(journal.path(), e.message()));
    here.rows.clear();
    here.rowsNow.clear();
  }
  d.rows += here.rows;
  d.rowsNow += here.rowsNow;
  for (const QString& f : here.failures) d.fail(f);
}

// Delivers what is pending: the track database's commits are made durable
// first, whichever process made them (a change is reported only once it is
// on disk); then the rows of the journals given, then every line, then the
// records are cleared. What a change carries from other files (a TAG code of
// the tag base, an entry a run added to the reference lists) is on disk
// before it: those files commit before the track database, each at full
// sync (core/WriteBatch.h).
void deliverPending(const Database& tracks, const QList<syncjournal::Journal*>& journals, Done& d) {
  try {
    tracks.makeDurable();
  } catch (const DbError& e) {
    d.fail(e.message());
    return;
  }
  for (syncjournal::Journal* journal : journals) deliverJournal(*journal, tracks.path(), d);
  deliverLines(tracks, d);
}

}  // namespace

Outbox::Outbox(const Database& tracks, const syncjournal::Journal& journal, ExportChoice exports)
    : tracks_(tracks), journal_(journal), exports_(std::move(exports)) {
  // A file that cannot take the table now refuses the first record instead.
  if (journal_.kept() || exports_.newTracks) quietly([this] { ensureTable(tracks_); });
}

Outbox::~Outbox() = default;

qint64 Outbox::record(int action, const Row& journalRow, const QStringList& exportFields) {
  const bool line = exports_.newTracks && !exportFields.isEmpty();
  if (!journal_.kept() && !line) return 0;
  const qint64 token = newToken();
  Row r;
  r.reserve(journalRow.size() + 6);
  r.set(QStringLiteral("QuarnelToken"), token);
  if (journal_.kept()) r.set(QStringLiteral("QuarnelJournal"), journal_.path());
  if (line) {
    r.set(QStringLiteral("QuarnelExportFolder"), exports_.folder);
    r.set(QStringLiteral("QuarnelExportLine"), exportlog::lineOf(exportFields));
  }
  if (journal_.kept()) {
    if (!journalRow.contains(QStringLiteral("Action"))) r.set(QStringLiteral("Action"), action);
    for (int i = 0; i < journalRow.size(); ++i)
      if (journalRow.columns()[i].compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
        r.set(journalRow.columns()[i], journalRow.at(i));
  }
  tracks_.insert(kOutbox, r);
  pending_ << token;
  return token;
}

void Outbox::withdraw(qint64 token) {
  if (token == 0) return;
  tracks_.remove(kOutbox, QStringLiteral("QuarnelToken"), token);
  pending_.removeOne(token);
}

const Database::Statement& Outbox::copiesStatement(int action) {
  auto it = copies_.find(action);
  if (it != copies_.end()) return it.value();
  QStringList into{QStringLiteral("[QuarnelToken]"), QStringLiteral("[QuarnelJournal]"), QStringLiteral("[Action]")};
  QStringList from{QStringLiteral("? + [ids].[key]"), QStringLiteral("?"), QStringLiteral("?")};
  for (const syncjournal::CopiedColumn& c : syncjournal::copiedColumns({})) {
    into << bracketed(c.name);
    from << (c.fixed.isValid() ? QStringLiteral("?") : QStringLiteral("[track].") + bracketed(c.name));
  }
  // The ids lead (CROSS JOIN keeps them outside): each finds its track by its key.
  const QString sql = QStringLiteral("INSERT INTO [%1] (%2) SELECT %3 FROM json_each(?) AS [ids] CROSS JOIN [Audio] AS "
                                     "[track] ON [track].[id] = [ids].[value] ORDER BY [ids].[key]")
                          .arg(kOutbox, into.join(QLatin1Char(',')), from.join(QLatin1Char(',')));
  return copies_.insert(action, tracks_.prepare(sql)).value();
}

const QString& Outbox::storedSql(const QVector<syncjournal::CopiedColumn>& columns) {
  QString key;
  for (const syncjournal::CopiedColumn& c : columns)
    if (c.fixed.isValid()) key += c.name + QLatin1Char(',');
  auto it = storedSql_.find(key);
  if (it != storedSql_.end()) return it.value();
  QStringList into{QStringLiteral("[QuarnelToken]"), QStringLiteral("[QuarnelJournal]"),
                   QStringLiteral("[QuarnelExportFolder]"), QStringLiteral("[QuarnelExportLine]"),
                   QStringLiteral("[Action]")};
  QStringList from{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
                   QStringLiteral("?")};
  for (const syncjournal::CopiedColumn& c : columns) {
    into << bracketed(c.name);
    from << (c.fixed.isValid() ? QStringLiteral("?") : QStringLiteral("[track].") + bracketed(c.name));
  }
  const QString sql = QStringLiteral("INSERT INTO [%1] (%2) SELECT %3 FROM [Audio] AS [track] WHERE [track].[id] = ?")
                          .arg(kOutbox, into.join(QLatin1Char(',')), from.join(QLatin1Char(',')));
  return storedSql_.insert(key, sql).value();
}

qint64 Outbox::recordStored(int action, qint64 trackId, const Row& fixed, const QStringList& exportFields) {
  if (!journal_.kept()) return record(action, Row(), exportFields);
  const bool line = exports_.newTracks && !exportFields.isEmpty();
  const qint64 token = newToken();
  const QVector<syncjournal::CopiedColumn> columns = syncjournal::storedColumns(fixed);
  QVariantList binds{token, journal_.path(), line ? QVariant(exports_.folder) : QVariant(),
                     line ? QVariant(exportlog::lineOf(exportFields)) : QVariant(), action};
  binds.reserve(binds.size() + fixed.size() + 1);
  for (const syncjournal::CopiedColumn& c : columns)
    if (c.fixed.isValid()) binds << c.fixed;
  binds << trackId;
  if (tracks_.exec(storedSql(columns), binds) != 1)
    throw DbError(DbErrorKind::Other, QStringLiteral("De opgeslagen track is niet meer in de database."));
  pending_ << token;
  return token;
}

void Outbox::recordCopies(int action, const QVector<qint64>& ids, const QDateTime& now) {
  if (ids.isEmpty() || !journal_.kept()) return;
  const qint64 base = newToken();
  QVariantList binds{base, journal_.path(), action};
  for (const syncjournal::CopiedColumn& c : syncjournal::copiedColumns(now))
    if (c.fixed.isValid()) binds << c.fixed;
  binds << syncjournal::idList(ids);
  copiesStatement(action).exec(binds);
  pending_.reserve(pending_.size() + ids.size());
  for (qint64 k = 0; k < ids.size(); ++k) pending_ << base + k;
}

Delivery Outbox::deliver() {
  Delivery out;
  if (pending_.isEmpty()) return out;
  Done d;
  try {
    deliverPending(tracks_, {&journal_}, d);
  } catch (const DbError& e) {
    d.fail(e.message());
  }
  out.failures = d.failures;
  // This outbox's records still there: a row or a line not written yet. (A
  // record the caller's rollback took with it is not there either.)
  try {
    QVector<qint64> left;
    for (const Row& r : tracks_.rows(QStringLiteral("SELECT [QuarnelToken], [QuarnelJournal], [QuarnelExportLine] FROM [%1] "
                                                    "WHERE [QuarnelToken] IN (SELECT [value] FROM json_each(?))")
                                         .arg(kOutbox),
                                     {syncjournal::idList(pending_)})) {
      const qint64 token = r.integer(QStringLiteral("QuarnelToken"));
      left << token;
      if (!r.isNull(QStringLiteral("QuarnelJournal")) && !d.rows.contains(token)) out.withoutRow << token;
      if (!r.isNull(QStringLiteral("QuarnelExportLine"))) out.withoutLine << token;
    }
    pending_ = left;
  } catch (const DbError& e) {
    if (!out.failures.contains(e.message())) out.failures << e.message();
  }
  return out;
}

namespace {

// "1 journaalrij", "3 journaalrijen".
QString counted(int n, const QString& one, const QString& many) {
  return n == 1 ? QStringLiteral("1 ") + one : QStringLiteral("%1 ").arg(n) + many;
}

QString rowsText(int n) { return counted(n, QStringLiteral("journaalrij"), QStringLiteral("journaalrijen")); }
QString linesText(int n) { return counted(n, QStringLiteral("exportregel"), QStringLiteral("exportregels")); }

void countIn(QList<QPair<QString, int>>& list, const QString& key) {
  for (QPair<QString, int>& p : list)
    if (p.first == key) {
      ++p.second;
      return;
    }
  list.append({key, 1});
}

// What the records left after the start's deliveries still hold back; the
// rows of `rowsThere` are in their journal already.
HeldBack heldBackIn(const Database& tracks, const QSet<qint64>& rowsThere) {
  HeldBack h;
  for (const Row& r : tracks.rows(QStringLiteral("SELECT [QuarnelToken], [QuarnelJournal], [QuarnelExportFolder], "
                                                 "[QuarnelExportLine] FROM [%1] ORDER BY [QuarnelSeq]")
                                      .arg(kOutbox))) {
    const bool row = !r.isNull(QStringLiteral("QuarnelJournal")) &&
                     !rowsThere.contains(r.integer(QStringLiteral("QuarnelToken")));
    const bool line = !r.isNull(QStringLiteral("QuarnelExportLine"));
    if (row) countIn(h.journals, r.text(QStringLiteral("QuarnelJournal")));
    if (line) countIn(h.folders, r.text(QStringLiteral("QuarnelExportFolder")));
    if (row || line) ++h.changes;
  }
  return h;
}

}  // namespace

QString heldBackText(const Delivery& d) {
  const int rows = static_cast<int>(d.withoutRow.size()), lines = static_cast<int>(d.withoutLine.size());
  if (rows == 0 && lines == 0) return {};
  QStringList parts;
  if (rows > 0) parts << rowsText(rows);
  if (lines > 0) parts << linesText(lines);
  // Only what the program does: every later delivery (each change that
  // records a row or a line delivers all that is pending) and every start
  // try again; none is sure to succeed (a folder may stay unwritable).
  const bool one = rows + lines == 1;
  QString text = parts.join(QStringLiteral(" en ")) +
                 (one ? QStringLiteral(" wordt vastgehouden; het programma probeert die")
                      : QStringLiteral(" worden vastgehouden; het programma probeert ze")) +
                 QStringLiteral(" opnieuw af te leveren bij elke volgende wijziging met een journaalrij of exportregel "
                                "en bij elke start");
  if (d.failures.isEmpty()) return text + QLatin1Char('.');
  return text + QStringLiteral(":\n") + d.failures.join(QLatin1Char('\n'));
}

int completeAtStart(const Settings& s, HeldBack* held, Completed* what) {
  Completed done;
  // A new log a tag export of this station wrote beside the log when it
  // ended suddenly (only where files without a name are not to be had).
  quietly([&] { exportlog::removeLeftovers(s.exportFolder); });
  quietly([&] {
    const Database tracks = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
    if (!tracks.hasTable(kOutbox)) return;
    // Almost always nothing: the start then reads no more.
    if (tracks.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [%1])").arg(kOutbox)).toInt() == 0) return;
    ensureTable(tracks);
    // Journal by journal, in the order of their first records; a journal
    // file that is not there, or cannot be written now, keeps its rows for a
    // start that reaches it, while the lines go out.
    QList<syncjournal::Journal> journals;
    QSet<qint64> rowsThere;  // also the rows of an open journal that refused this delivery
    for (const Row& r : tracks.rows(QStringLiteral("SELECT [QuarnelJournal] FROM [%1] WHERE [QuarnelJournal] IS NOT NULL "
                                                   "GROUP BY [QuarnelJournal] ORDER BY MIN([QuarnelSeq])")
                                        .arg(kOutbox))) {
      const QString path = r.text(QStringLiteral("QuarnelJournal"));
      if (!fileutil::fileExists(path)) continue;
      quietly([&] { journals << syncjournal::openAt(path); });
    }
    Done d;
    QList<syncjournal::Journal*> each;
    for (syncjournal::Journal& j : journals) each << &j;
    quietly([&] { deliverPending(tracks, each, d); });
    rowsThere = d.rows;
    for (const syncjournal::Journal& kept : journals)
      quietly([&] {
        const Database& j = kept.database();
        if (!j.isOpen() || !j.hasTable(kDelivered)) return;
        for (const Row& r : j.rows(QStringLiteral("SELECT [Token] FROM [%1]").arg(kDelivered)))
          rowsThere << r.integer(QStringLiteral("Token"));
      });
    done.rows = static_cast<int>(d.rowsNow.size());
    done.lines = static_cast<int>(d.linesNow.size());
    done.changes = static_cast<int>((d.rowsNow + d.linesNow).size());
    if (held) *held = heldBackIn(tracks, rowsThere);
  });
  if (what) *what += done;
  return done.changes;
}

Completed& Completed::operator+=(const Completed& o) {
  changes += o.changes;
  rows += o.rows;
  lines += o.lines;
  return *this;
}

QString completedText(const Completed& c) {
  if (c.changes == 0) return {};
  QString where;
  if (c.lines == 0) where = QStringLiteral(" in het synchronisatiejournaal.");
  else if (c.rows == 0) where = QStringLiteral(" in het exportbestand.");
  else
    where = QStringLiteral(": %1 in het synchronisatiejournaal en %2 in het exportbestand.").arg(rowsText(c.rows), linesText(c.lines));
  return (c.changes == 1 ? QStringLiteral("1 wijziging van een onderbroken sessie is aangevuld")
                         : QStringLiteral("%1 wijzigingen van een onderbroken sessie zijn aangevuld").arg(c.changes)) +
         where;
}

QString heldBackText(const HeldBack& h) {
  if (h.changes == 0) return {};
  QStringList parts;
  for (const QPair<QString, int>& j : h.journals)
    parts << rowsText(j.second) + QStringLiteral(" voor het synchronisatiejournaal ") + j.first;
  for (const QPair<QString, int>& f : h.folders)
    parts << linesText(f.second) + QStringLiteral(" voor de exportmap ") + f.first;
  return (h.changes == 1 ? QStringLiteral("1 wijziging wordt nog vastgehouden: ")
                         : QStringLiteral("%1 wijzigingen worden nog vastgehouden: ").arg(h.changes)) +
         parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace outbox
