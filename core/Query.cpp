/*
 * Builds the SQL text of a Query. andWhere joins conditions into one bracketed AND chain whose
 * binds follow the order of the '?' marks, and selectSql and countSql add the bracketed table,
 * WHERE and ORDER BY.
 */
#include "core/Query.h"

#include "core/DbError.h"
#include "core/TextOrder.h"
#include "core/LikeLists.h"

namespace {

QString likeCall(const char* function, const QString& column) {
  // The column goes between '[' and ']' in the SQL, so an empty name or one holding a bracket is
  // refused rather than quoted.
  if (column.isEmpty() || column.contains(QLatin1Char('[')) || column.contains(QLatin1Char(']')))
    throw DbError(DbErrorKind::Other, QStringLiteral("Ongeldige kolomnaam: %1").arg(column));
  return QStringLiteral("%1(?, [%2], '%3')")
      .arg(QLatin1String(function), column, QString(QLatin1Char(textorder::kLikeEscape)));
}

}  // namespace

QString likeCondition(const QString& column) { return likeCall(textorder::kLikeFunction, column); }

QString likeListsCondition(const QString& column) { return likeCall(textorder::kLikeListsFunction, column); }

Query& Query::andLike(const QString& column, const QString& pattern) {
  return andWhere(likeCondition(column), {pattern});
}

Query& Query::andWhere(const QString& condition, const QVariantList& values) {
  // An empty condition adds no binds either, even when values are given.
  if (condition.isEmpty()) return *this;
  where = where.isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(where, condition);
  binds += values;
  return *this;
}

QString Query::whereClause() const {
  return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

QString Query::selectSql(const QString& columns) const {
  QString sql = QStringLiteral("SELECT %1 FROM [%2]%3").arg(columns, table, whereClause());
  if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
  return sql;
}

QString Query::countSql() const {
  return QStringLiteral("SELECT COUNT(*) FROM [%1]%2").arg(table, whereClause());
}
