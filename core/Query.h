#pragma once
// A query that windows hand to each other: which table, which rows (a
// condition with bound values) and in what order. Values never go into the SQL
// text; the condition text is written by the program, never by the user.
#include <QString>
#include <QVariantList>

// The condition "column matches a LIKE pattern" in the program's text order:
// quarnel_like(?, [column], '\') with the pattern to be bound to the '?'.
// Patterns use '%' and '_' and escape with '\' (textorder::kLikeEscape).
// Throws DbError for a column name that cannot be quoted.
QString likeCondition(const QString& column);

struct Query {
  QString table = QStringLiteral("Audio");
  QString where;          // condition with '?' placeholders; empty for all rows
  QVariantList binds;     // values for the placeholders, in order
  QString orderBy;        // e.g. "Artiest" or "tracknr DESC"; empty for none

  // Adds a condition joined with AND, with its own bound values.
  Query& andWhere(const QString& condition, const QVariantList& values = {});
  // Adds likeCondition(column) with the pattern bound.
  Query& andLike(const QString& column, const QString& pattern);

  QString selectSql(const QString& columns = QStringLiteral("*")) const;
  QString countSql() const;
  QString whereClause() const;  // " WHERE ..." or empty
  bool operator==(const Query& o) const {
    return table == o.table && where == o.where && binds == o.binds && orderBy == o.orderBy;
  }
};
