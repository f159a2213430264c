#include "batch/RunWrites.h"

#include "data/TrackColumns.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

namespace batch {
namespace {

QString bracketed(const QString& column) { return QLatin1Char('[') + column + QLatin1Char(']'); }

// The columns a turn reads are the journal row's, with the key.
QStringList readColumns() {
  QStringList cols{QStringLiteral("id")};
  cols += fullJournalColumns();
  return cols;
}

QString readSql(const QStringList& columns) {
  QStringList cols;
  for (const QString& c : columns) cols << bracketed(c);
  return QStringLiteral("SELECT %1 FROM [Audio] WHERE [id]=?").arg(cols.join(QLatin1Char(',')));
}

// Only the program's own column names come here.
QString updateSql(const QStringList& columns) {
  QStringList sets;
  for (const QString& c : columns) sets << bracketed(c) + QStringLiteral("=?");
  return QStringLiteral("UPDATE [Audio] SET %1 WHERE [id]=?").arg(sets.join(QLatin1Char(',')));
}

// False once an error made the engine roll the connection's transaction back.
bool inTransaction(const Database& db) {
  const QVariant handle = db.connection().driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
  sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
  return raw && sqlite3_get_autocommit(raw) == 0;
}

}  // namespace

RunWrites::RunWrites(const Database& tracks, const Database& journal)
    : tracks_(tracks), journal_(journal), readColumns_(readColumns()) {
  read_ = std::make_unique<QSqlQuery>(tracks_.connection());
  read_->setForwardOnly(true);
  if (!read_->prepare(readSql(readColumns_)))
    throw DbError(DbErrorKind::MissingTable, QStringLiteral("De tracks kunnen niet gelezen worden: %1").arg(tracks_.path()));
  remove_ = tracks_.prepare(QStringLiteral("DELETE FROM [Audio] WHERE [id]=?"));
  clearMark_ = tracks_.prepare(updateSql({QStringLiteral("Marker")}));
  if (journal_.isOpen()) appender_.emplace(journal_);
}

RunWrites::~RunWrites() = default;

bool RunWrites::attempt(const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const DbError&) {
    // A refused statement leaves the batch as it was, unless the engine gave
    // up the whole transaction (a full disk, a trigger that rolls back).
    if (!inTransaction(tracks_) || (journal_.isOpen() && !inTransaction(journal_))) lost_ = true;
    return false;
  }
}

std::optional<Row> RunWrites::read(qint64 id) {
  read_->bindValue(0, id);
  std::optional<Row> found;
  if (read_->exec() && read_->next()) {
    Row r;
    for (int i = 0; i < readColumns_.size(); ++i) r.set(readColumns_[i], read_->value(i));
    found = std::move(r);
  }
  read_->finish();
  return found;
}

bool RunWrites::update(qint64 id, const Row& values) {
  if (values.isEmpty()) return true;
  const QString key = values.columns().join(QLatin1Char('|'));
  auto it = updates_.find(key);
  if (it == updates_.end())
    it = updates_.insert(key, tracks_.prepare(updateSql(values.columns())));
  QVariantList binds;
  binds.reserve(values.size() + 1);
  for (int i = 0; i < values.size(); ++i) binds << values.at(i);
  binds << id;
  const Database::Statement& st = it.value();
  return attempt([&] { st.exec(binds); });
}

bool RunWrites::remove(qint64 id) {
  int gone = 0;
  return attempt([&] { gone = remove_.exec({id}); }) && gone > 0;
}

bool RunWrites::clearMark(qint64 id) {
  return attempt([&] { clearMark_.exec({yesNo(false), id}); });
}

bool RunWrites::appendJournal(int action, const Row& track, const QDateTime& now) {
  if (!appender_) return true;
  return attempt([&] { appender_->append(action, syncjournal::copiedRow(track, now)); });
}

bool RunWrites::begin() {
  lost_ = false;
  if (journal_.isOpen()) {
    try {
      journalMark_ = journal_.scalar(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM [Audio]")).toLongLong();
    } catch (const DbError&) {
      return false;
    }
    if (!journal_.connection().transaction()) return false;
  }
  if (tracks_.connection().transaction()) return true;
  if (journal_.isOpen()) journal_.connection().rollback();
  return false;
}

bool RunWrites::commit() {
  QSqlDatabase tracks = tracks_.connection();
  if (lost_) {
    if (journal_.isOpen() && inTransaction(journal_)) journal_.connection().rollback();
    if (inTransaction(tracks_)) tracks.rollback();
    return false;
  }
  if (journal_.isOpen() && !journal_.connection().commit()) {
    journal_.connection().rollback();
    tracks.rollback();
    return false;
  }
  if (tracks.commit()) return true;
  tracks.rollback();
  // The journal must not report changes that were never stored.
  if (journal_.isOpen()) {
    try {
      journal_.exec(QStringLiteral("DELETE FROM [Audio] WHERE rowid > ?"), {journalMark_});
    } catch (const DbError&) {
    }
  }
  return false;
}

}  // namespace batch
