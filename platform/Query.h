#pragma once
// A query that windows hand to each other: which table, which rows (a
// condition with bound values) and in what order. Values never go into the SQL
// text; the condition text is written by the program, never by the user.
#include <QString>
#include <QVariantList>

struct Query {
  QString table = QStringLiteral("Audio");
  QString where;          // condition with '?' placeholders; empty for all rows
  QVariantList binds;     // values for the placeholders, in order
  QString orderBy;        // e.g. "Artiest" or "tracknr DESC"; empty for none

  // Adds a condition joined with AND, with its own bound values.
  Query& andWhere(const QString& condition, const QVariantList& values = {});

  QString selectSql(const QString& columns = QStringLiteral("*")) const;
  QString countSql() const;
  QString whereClause() const;  // " WHERE ..." or empty
  bool operator==(const Query& o) const {
    return table == o.table && where == o.where && binds == o.binds && orderBy == o.orderBy;
  }
};
