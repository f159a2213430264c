#pragma once
// The rows a report prints, from one table of one database file, through a
// query the caller gives (bound condition and order). Only the template's
// columns are kept. Column names from a template are matched against the
// table's own columns before they go into SQL.
//
// A run counts its rows and reads them from one state of the file (one read
// transaction). Over a file that other stations share the read takes every
// row at once and ends before the rows are handed on: with a rollback journal
// (a network folder) an open read holds every other station's commit off, so
// none may last while the user looks at a preview. Only over a file of the
// station's own in WAL mode, where a reader holds no writer off, are the rows
// read forward as their pages are laid out, the read ending when the last row
// is read or the run is dropped: the first page of a list of every track then
// costs what the first page of a short list costs.
#include "core/Database.h"
#include "core/Query.h"
#include "reportengine/ReportTemplate.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace report {

// How a run reads its rows.
enum class Reading {
  Whole,      // every row at once; the read has ended when readRows returns
  AsLaidOut,  // the rows as they are asked for, in one read that lasts until the last
};

class RowSet {
 public:
  RowSet() = default;
  // Rows held in memory (counted groups, tests).
  RowSet(QStringList columns, QVector<QVector<QVariant>> rows);

  const QStringList& columns() const { return columns_; }  // as the template spells them
  int size() const { return size_; }
  // The value of a column (any case) in a row; an invalid QVariant when the
  // column is not kept or the row could not be read.
  QVariant value(int row, const QString& column) const;

 private:
  friend RowSet readRows(const Database& db, const QString& table, const QStringList& columns, Query where,
                         Reading reading);
  struct Reader;
  void readUpTo(int row) const;

  QStringList columns_;
  int size_ = 0;
  mutable QVector<QVector<QVariant>> rows_;
  mutable std::shared_ptr<Reader> reader_;  // the rows not read yet; none once all are
};

// The table's own name for a table the template names in any case; empty when the database lacks it.
QString tableIn(const Database& db, const QString& name);
// The columns of `wanted` that the table lacks (matched without regard to case).
QStringList missingColumns(const Database& db, const QString& table, const QStringList& wanted);

// Whether an open read on this connection holds other connections' commits
// off: true with a rollback journal, false in WAL mode.
bool readsHoldWritersOff(const Database& db);

// Counts the rows of `where` (its table is replaced by `table`) and reads
// their `columns` as `reading` says. Throws DbError when the database cannot
// be read.
RowSet readRows(const Database& db, const QString& table, const QStringList& columns, Query where,
                Reading reading = Reading::Whole);

// One bar of a chart: a value of the counted column and its number of rows.
struct ChartGroup {
  QString label;
  qint64 count = 0;
  bool noValue = false;  // the rows without a value
};

// What a chart calls the rows without a value (Null or empty text).
QString noValueLabel();

// Counts the rows of `where` per value of `column` in one statement, so that
// values the column's own order calls equal (texts without regard to case)
// make one group, labelled with its most frequent spelling (of equally
// frequent ones, the smallest byte for byte); Null, empty text and text of
// blanks only make one group, noValueLabel(). Throws DbError when it cannot be read.
QVector<ChartGroup> countGroups(const Database& db, const QString& table, const QString& column, Query where);
// The statement countGroups runs (spelling and group count per group), for a
// column checked as a plain name and a condition as Query::whereClause() gives it.
QString groupCountSql(const QString& table, const QString& column, const QString& whereClause);

// The groups in the order a chart shows them: first the values of
// `fixedOrder` (any case) in that order, then the others by count, the
// largest first, then by label; the group without a value always last.
void orderGroups(QVector<ChartGroup>& groups, const QStringList& fixedOrder);

// The groups as rows of two columns, "label" and "count".
RowSet groupRows(const QVector<ChartGroup>& groups);

// One field's text as it prints: the formats of the template on the program's display rules.
QString valueText(const RowSet& rows, int row, const QStringList& columns, Format format,
                  const QHash<QString, QString>& map);

}  // namespace report
