/*
 * Reads a report's rows from one table and turns single fields into printed text. tableIn and
 * missingColumns check names against the database without regard to case. readRows then runs the
 * caller's query forward only and keeps just the requested columns, in the caller's order.
 * RowSet::value and valueText look values up by column name, again in any case.
 */
#include "platform/report/ReportData.h"

#include "platform/CaseFold.h"
#include "platform/DisplayText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace report {

// Linear search over the kept names, where the first match wins; row is not range-checked, so it
// must be below size().
QVariant RowSet::value(int row, const QString& column) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return rows[row][i];
  return {};
}

QString tableIn(const Database& db, const QString& name) {
  for (const Row& r : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
    const QString t = r.text(QStringLiteral("name"));
    if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
  }
  return {};
}

QStringList missingColumns(const Database& db, const QString& table, const QStringList& wanted) {
  const QStringList have = db.columns(table);
  QStringList missing;
  for (const QString& w : wanted) {
    bool found = false;
    for (const QString& h : have) found = found || h.compare(w, Qt::CaseInsensitive) == 0;
    if (!found) missing << w;
  }
  return missing;
}

RowSet readRows(const Database& db, const QString& table, const QStringList& columns, Query where) {
  where.table = table;
  RowSet out;
  out.columns = columns;
  // A forward read that keeps only the wanted values: a list of every track
  // must not hold every column of every row at once.
  QSqlQuery q(db.connection());
  q.setForwardOnly(true);
  auto fail = [&] {
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("De gegevens van %1 konden niet gelezen worden: %2").arg(db.path(), q.lastError().text()));
  };
  if (!q.prepare(where.selectSql())) fail();
  for (int i = 0; i < where.binds.size(); ++i) q.bindValue(i, where.binds[i]);
  if (!q.exec()) fail();
  const QSqlRecord rec = q.record();
  QVector<int> index;
  for (const QString& c : columns) {
    int at = -1;
    // at stays -1 when the result lacks the column, and that column then holds an invalid QVariant
    // in every row.
    for (int i = 0; i < rec.count() && at < 0; ++i)
      if (rec.fieldName(i).compare(c, Qt::CaseInsensitive) == 0) at = i;
    index << at;
  }
  while (q.next()) {
    QVector<QVariant> row(index.size());
    for (int i = 0; i < index.size(); ++i)
      if (index[i] >= 0) row[i] = q.value(index[i]);
    out.rows.append(std::move(row));
  }
  // next() also returns false when a read fails partway, so the error is checked after the loop.
  if (q.lastError().isValid()) fail();
  return out;
}

QString valueText(const RowSet& rows, int row, const QStringList& columns, Format format,
                  const QHash<QString, QString>& map) {
  const QVariant v = rows.value(row, columns.value(0));
  switch (format) {
    case Format::MinSec: {
      const QVariant s = rows.value(row, columns.value(1));
      if (v.isNull() && s.isNull()) return {};
      // Minutes, then seconds padded to two digits: 3 and 7 give "3:07". A null in only one of the
      // two prints as 0.
      return QStringLiteral("%1:%2").arg(v.toLongLong()).arg(s.toLongLong(), 2, 10, QLatin1Char('0'));
    }
    case Format::Date: return v.isNull() ? QString() : display::date(v);
    case Format::YesNo:
      if (v.isNull()) return {};
      return v.toDouble() != 0 ? QStringLiteral("Ja") : QStringLiteral("Nee");
    case Format::Map: {
      if (v.isNull()) return {};
      const QString code = display::text(v);
      // The code is looked up in its case-folded form, so the map's keys must be folded already;
      // an unknown code prints as it stands.
      return map.value(casefold::fold(code), code);
    }
    case Format::Text: break;
  }
  return v.isNull() ? QString() : display::text(v);
}

}  // namespace report
