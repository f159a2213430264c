/*
 * Runs one prepared SELECT on a forward-only QSqlQuery that the stream owns, binding values by
 * position, and hands out rows one at a time; a failed prepare, execution or read throws DbError
 * with the database path in its message.
 */
#include "core/RowStream.h"

#include "core/SystemText.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

[[noreturn]] void fail(const QSqlError& e, const QString& path) {
  throw DbError(DbErrorKind::Other, QStringLiteral("Databasefout in %1: %2.").arg(path, systemtext::ofSqlError(e)),
                e.nativeErrorCode().toInt() & 0xff);
}

}  // namespace

RowStream::RowStream(const Database& db, const QString& sql, const QVariantList& binds)
    : q_(std::make_unique<QSqlQuery>(db.connection())), path_(db.path()) {
  // Set before prepare and exec, so the query does not keep the rows it has already passed.
  q_->setForwardOnly(true);
  if (!q_->prepare(sql)) fail(q_->lastError(), path_);
  for (int i = 0; i < binds.size(); ++i) q_->bindValue(i, binds[i]);
  if (!q_->exec()) fail(q_->lastError(), path_);
}

RowStream::~RowStream() { q_->finish(); }

bool RowStream::next() {
  if (q_->next()) return true;
  // The end of the rows, or a read that failed on the way.
  if (q_->lastError().isValid()) fail(q_->lastError(), path_);
  return false;
}

QVariant RowStream::value(int column) const { return q_->value(column); }
