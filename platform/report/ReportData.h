#pragma once
// The rows a report prints: read once, as the run starts, from one table of
// one database file, through a query the caller gives (bound condition and
// order). Only the template's columns are kept. Column names from a template
// are matched against the table's own columns and never written into SQL.
#include "platform/Database.h"
#include "platform/Query.h"
#include "platform/report/ReportTemplate.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

namespace report {

struct RowSet {
  QStringList columns;  // as the template spells them
  QVector<QVector<QVariant>> rows;

  int size() const { return static_cast<int>(rows.size()); }
  // The value of a column (any case) in a row; an invalid QVariant when the column is not kept.
  QVariant value(int row, const QString& column) const;
};

// The table's own name for a table the template names in any case; empty when the database lacks it.
QString tableIn(const Database& db, const QString& name);
// The columns of `wanted` that the table lacks (matched without regard to case).
QStringList missingColumns(const Database& db, const QString& table, const QStringList& wanted);

// Reads the rows of `where` (its table is replaced by `table`) keeping `columns`.
// Throws DbError when the database cannot be read.
RowSet readRows(const Database& db, const QString& table, const QStringList& columns, Query where);

// One field's text as it prints: the formats of the template on the program's display rules.
QString valueText(const RowSet& rows, int row, const QStringList& columns, Format format,
                  const QHash<QString, QString>& map);

}  // namespace report
