/*
 * Builds a Query's SQL text: andWhere grows the condition and its bound values together, and
 * selectSql and countSql share whereClause.
 */
#include "platform/Query.h"

Query& Query::andWhere(const QString& condition, const QVariantList& values) {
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
