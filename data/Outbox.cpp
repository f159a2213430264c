#include "data/Outbox.h"

#include "data/Databases.h"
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

// True when every commit of the connection is on disk when it returns; a long
// run relaxes that for its write-ahead log (core/DurableAtEnd.h).
bool syncsEveryCommit(const Database& db) {
  const bool wal =
      db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
  return !wal || db.scalar(QStringLiteral("PRAGMA synchronous")).toInt() >= 2;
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
  QSet<qint64> rows;     // records whose row is in their journal (now or before)
  QSet<qint64> written;  // records that wrote a row or a line now
  QStringList failures;
  void fail(const QString& text) {
    if (!failures.contains(text)) failures << text;
  }
};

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
            d.fail(each.message());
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
    if (!refused.contains(t)) d.written << t;
}

// The lines at the end of a log, as far back as `bytes` reach: what a
// delivery cut off by a sudden end may have appended already.
QSet<QString> linesAtEnd(const QString& path, qint64 bytes) {
  QSet<QString> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  const qint64 from = std::max<qint64>(0, f.size() - bytes);
  f.seek(from);
  QList<QByteArray> lines = f.readAll().split('\n');
  if (from > 0 && !lines.isEmpty()) lines.removeFirst();  // cut where the reading starts
  for (QByteArray& l : lines) {
    if (l.endsWith('\r')) l.chop(1);
    out << QString::fromUtf8(l);
  }
  return out;
}

struct Record {
  qint64 token = 0;
  QString folder;
  QVariant line;        // null: no line, or written already
  bool hasRow = false;  // a journal row to deliver
};

// Appends the lines of the records, log by log in their order, leaving out a
// line the log's end holds already, and has the disk hold them. Returns the
// records whose line is there (or that need none). A folder that is missing
// or cannot take its lines keeps its records.
QSet<qint64> deliverLines(const QVector<Record>& records, Done& d) {
  QSet<qint64> done;
  QString folder;
  QList<QStringList> lines;
  QVector<qint64> tokens, appended;
  QSet<QString> present;
  // Consecutive records of one folder go in one write.
  const auto flush = [&] {
    if (tokens.isEmpty()) return;
    try {
      if (!lines.isEmpty()) exportlog::appendLines(folder, lines);
      else exportlog::syncLog(folder);  // an earlier delivery's lines, maybe not on disk yet
      for (qint64 t : tokens) done << t;
      for (qint64 t : appended) d.written << t;
    } catch (const std::exception& e) {
      d.fail(QString::fromUtf8(e.what()));
    }
    lines.clear();
    tokens.clear();
    appended.clear();
  };
  for (const Record& r : records) {
    if (r.line.isNull()) {
      done << r.token;
      continue;
    }
    if (tokens.isEmpty() || r.folder != folder) {
      flush();
      folder = r.folder;
      qint64 size = 0;
      for (const Record& o : records)
        if (o.folder == folder) size += o.line.toString().size() * 3 + 2;
      present = linesAtEnd(exportlog::logPath(folder), std::max<qint64>(size * 2, 64 * 1024));
    }
    tokens << r.token;
    const QString line = r.line.toString();
    if (present.contains(line)) continue;
    lines << QStringList{line};
    appended << r.token;
  }
  flush();
  return done;
}

// Delivers what is pending for a journal (unopened: the records without a
// row only): what the changes carry and the changes are made durable; the
// rows; then, holding the track database's write lock so that no other
// station appends the same line, the lines, and the records whose row and
// line are there are cleared. A line does not wait for a row the journal
// refuses: its record keeps only the row to deliver.
void deliverPending(const Database& tracks, const Database& journal, const QList<Database>& carried, Done& d) {
  try {
    // A TAG code or a reference entry is on disk before a change that
    // carries it, the change before its row or line can be.
    for (const Database& c : carried)
      if (c.isOpen() && !syncsEveryCommit(c)) c.makeDurable();
    if (!syncsEveryCommit(tracks)) tracks.makeDurable();
  } catch (const DbError& e) {
    d.fail(e.message());
    return;
  }
  if (journal.isOpen()) {
    try {
      deliverRows(journal, tracks.path(), d);
      // The row is on disk before its record goes.
      if (!syncsEveryCommit(journal)) journal.makeDurable();
    } catch (const DbError& e) {
      d.fail(e.message());
      d.rows.clear();
    }
  }
  tracks.transaction([&] {
    QVector<Record> records;
    QVector<qint64> cleared, lineOnly;
    for (const Row& r : tracks.rows(QStringLiteral("SELECT [QuarnelToken], [QuarnelJournal], [QuarnelExportFolder], "
                                                   "[QuarnelExportLine] FROM [%1] WHERE [QuarnelJournal] IS NULL OR "
                                                   "[QuarnelJournal] = ? ORDER BY [QuarnelSeq]")
                                        .arg(kOutbox),
                                    {journal.isOpen() ? journal.path() : QString()}))
      records.push_back({r.integer(QStringLiteral("QuarnelToken")), r.text(QStringLiteral("QuarnelExportFolder")),
                         r.value(QStringLiteral("QuarnelExportLine")), !r.isNull(QStringLiteral("QuarnelJournal"))});
    const QSet<qint64> lines = deliverLines(records, d);
    for (const Record& r : records) {
      if (!lines.contains(r.token)) continue;
      if (!r.hasRow || d.rows.contains(r.token)) cleared << r.token;
      else if (!r.line.isNull()) lineOnly << r.token;
    }
    tracks.exec(QStringLiteral("DELETE FROM [%1] WHERE [QuarnelToken] IN (SELECT [value] FROM json_each(?))").arg(kOutbox),
                {syncjournal::idList(cleared)});
    if (!lineOnly.isEmpty())
      tracks.exec(QStringLiteral("UPDATE [%1] SET [QuarnelExportLine] = NULL WHERE [QuarnelToken] IN "
                                 "(SELECT [value] FROM json_each(?))")
                      .arg(kOutbox),
                  {syncjournal::idList(lineOnly)});
  });
}

}  // namespace

Outbox::Outbox(const Database& tracks, const Database& journal, ExportChoice exports, QList<Database> carried)
    : tracks_(tracks), journal_(journal), exports_(std::move(exports)), carried_(std::move(carried)) {
  // A file that cannot take the table now refuses the first record instead.
  if (journal_.isOpen() || exports_.newTracks)
    quietly([this] {
      if (!tracks_.hasTable(kOutbox)) tracks_.exec(schema::outboxTableSql(true));
    });
}

Outbox::~Outbox() = default;

qint64 Outbox::record(int action, const Row& journalRow, const QStringList& exportFields) {
  const bool line = exports_.newTracks && !exportFields.isEmpty();
  if (!journal_.isOpen() && !line) return 0;
  const qint64 token = newToken();
  Row r;
  r.reserve(journalRow.size() + 6);
  r.set(QStringLiteral("QuarnelToken"), token);
  if (journal_.isOpen()) r.set(QStringLiteral("QuarnelJournal"), journal_.path());
  if (line) {
    r.set(QStringLiteral("QuarnelExportFolder"), exports_.folder);
    r.set(QStringLiteral("QuarnelExportLine"), exportlog::lineOf(exportFields));
  }
  if (journal_.isOpen()) {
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
  if (!journal_.isOpen()) return record(action, Row(), exportFields);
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
  if (ids.isEmpty() || !journal_.isOpen()) return;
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
    deliverPending(tracks_, journal_, carried_, d);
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
  QString text = parts.join(QStringLiteral(" en ")) +
                 (rows + lines == 1 ? QStringLiteral(" wordt") : QStringLiteral(" worden")) +
                 QStringLiteral(" vastgehouden en later afgeleverd, uiterlijk bij de volgende start");
  if (d.failures.isEmpty()) return text + QLatin1Char('.');
  return text + QStringLiteral(":\n") + d.failures.join(QLatin1Char('\n'));
}

int completeAtStart(const Settings& s, HeldBack* held) {
  int completed = 0;
  quietly([&] {
    const Database tracks = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
    if (!tracks.hasTable(kOutbox)) return;
    // Almost always nothing: the start then reads no more.
    if (tracks.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [%1])").arg(kOutbox)).toInt() == 0) return;
    Done d;
    // Journal by journal, in the order of their first records; the records
    // without a row go with the first (or on their own).
    QStringList journals;
    for (const Row& r : tracks.rows(QStringLiteral("SELECT [QuarnelJournal] FROM [%1] WHERE [QuarnelJournal] IS NOT NULL "
                                                   "GROUP BY [QuarnelJournal] ORDER BY MIN([QuarnelSeq])")
                                        .arg(kOutbox)))
      journals << r.text(QStringLiteral("QuarnelJournal"));
    bool withoutRows = false;
    for (const QString& path : journals) {
      if (!fileutil::fileExists(path)) continue;  // kept for a start that reaches it
      withoutRows = quietly([&] {
                      Done one;
                      deliverPending(tracks, Database::open(path, {QStringLiteral("Audio")}), {}, one);
                      d.written += one.written;
                      d.rows += one.rows;
                    }) ||
                    withoutRows;
    }
    if (!withoutRows) quietly([&] { deliverPending(tracks, Database(), {}, d); });
    completed += static_cast<int>(d.written.size());
    if (held) *held = heldBackIn(tracks, d.rows);
  });
  return completed;
}

QString completedText(int changes) {
  return changes == 1 ? QStringLiteral("1 wijziging van een onderbroken sessie is aangevuld in het synchronisatiejournaal "
                                       "en het exportbestand.")
                      : QStringLiteral("%1 wijzigingen van een onderbroken sessie zijn aangevuld in het "
                                       "synchronisatiejournaal en het exportbestand.")
                            .arg(changes);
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
