/*
 * Reads the rows a report prints and the counts its charts show. readRows opens a transaction,
 * counts the rows with the query's count statement and then runs its select on the same QSqlQuery.
 * The query lives in a shared Reader that the RowSet keeps; readUpTo pulls rows forward as value()
 * asks for them and ends the read when the counted number is reached, when the query runs out, or
 * when the Reader is destroyed. countGroups runs groupCountSql's statement and merges blank labels
 * into one no-value group; orderGroups and groupRows shape these groups for a chart, and valueText
 * formats one field for print.
 */
#include "reportengine/ReportData.h"

#include "core/CaseFold.h"
#include "core/DisplayText.h"
#include "core/SystemText.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace report {

// The open read of the rows not read yet. The query goes before the
// connection it runs on.
struct RowSet::Reader {
  Database db;
  std::unique_ptr<QSqlQuery> query;
  ~Reader() { end(); }
  // This does nothing once query is reset, so calling it from both readUpTo and the destructor
  // ends the transaction only once.
  void end() {
    if (!query) return;
    query->finish();
    query.reset();
    // This closes the transaction that readRows opened, so dropping a RowSet halfway through its
    // read still lets writers go on.
    db.connection().commit();  // ends the read transaction
  }
};

// No reader is set, so every row is already in memory and size_ equals the rows given.
RowSet::RowSet(QStringList columns, QVector<QVector<QVariant>> rows)
    : columns_(std::move(columns)), size_(static_cast<int>(rows.size())), rows_(std::move(rows)) {}

void RowSet::readUpTo(int row) const {
  // With 1000 rows counted and none read yet, asking for row 49 reads rows 0 to 49 and stops.
  while (reader_ && rows_.size() <= row) {
    QSqlQuery& q = *reader_->query;
    if (!q.next()) {
      // A failed read ends the read early; size_ keeps the count, so value() returns an invalid
      // QVariant for the rows never read.
      if (q.lastError().isValid())
        qWarning().noquote() << "Rapport:" << reader_->db.path() << q.lastError().text();
      reader_.reset();
      break;
    }
    QVector<QVariant> values(columns_.size());
    for (int i = 0; i < values.size(); ++i) values[i] = q.value(i);
    rows_.append(std::move(values));
    // The count and the rows come from one transaction, so reaching size_ ends the read without a
    // further next().
    if (rows_.size() >= size_) reader_.reset();  // every row read: the read ends here
  }
}

QVariant RowSet::value(int row, const QString& column) const {
  // Rows outside the count are rejected before any read is forced.
  if (row < 0 || row >= size_) return {};
  readUpTo(row);
  if (row >= rows_.size()) return {};
  // Columns are matched in any case and searched in order; the first match wins.
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].compare(column, Qt::CaseInsensitive) == 0) return rows_[row][i];
  return {};
}

QString tableIn(const Database& db, const QString& name) {
  // The first table whose name matches in any case gives the spelling the database stores.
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
    // Every wanted name is compared with every column of the table, without regard to case.
    for (const QString& h : have) found = found || h.compare(w, Qt::CaseInsensitive) == 0;
    if (!found) missing << w;
  }
  return missing;
}

namespace {

// The template's plain column names, checked against the table, as SQL.
QString columnList(const QStringList& columns) {
  QStringList quoted;
  for (const QString& c : columns) {
    // Each name must pass isPlainColumnName before it is wrapped in brackets; a bad name throws,
    // and the message quotes at most 64 of its characters.
    if (!isPlainColumnName(c))
      throw DbError(DbErrorKind::Other, QStringLiteral("Ongeldige kolomnaam: %1").arg(c.left(64)));
    quoted << QLatin1Char('[') + c + QLatin1Char(']');
  }
  return quoted.join(QLatin1Char(','));
}

[[noreturn]] void readFailed(const Database& db, const QSqlQuery& q) {
  throw DbError(DbErrorKind::Other,
                QStringLiteral("De gegevens van %1 konden niet gelezen worden: %2").arg(db.path(), systemtext::ofSqlError(q.lastError())));
}

}  // namespace

bool readsHoldWritersOff(const Database& db) {
  // Any journal mode other than wal counts as one in which a read holds writers off.
  return db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0;
}

RowSet readRows(const Database& db, const QString& table, const QStringList& columns, Query where,
                Reading reading) {
  where.table = table;
  RowSet out;
  out.columns_ = columns;
  // columnList may throw here, before any transaction has begun.
  const QString select = where.selectSql(columnList(columns));
  QSqlDatabase conn = db.connection();
  // The count and the rows from one state of the file, whoever writes the
  // file meanwhile.
  if (!conn.transaction())
    throw DbError(DbErrorKind::Other,
                  QStringLiteral("De gegevens van %1 konden niet gelezen worden: %2").arg(db.path(), systemtext::ofSqlError(conn.lastError())));
  // The Reader is built before the count; when readFailed throws, its destructor finishes the
  // query and commits, which ends the transaction.
  auto reader = std::make_shared<RowSet::Reader>();
  reader->db = db;
  reader->query = std::make_unique<QSqlQuery>(conn);
  QSqlQuery& q = *reader->query;
  q.setForwardOnly(true);
  if (!q.prepare(where.countSql())) readFailed(db, q);
  // The binds are positional and go unchanged to both the count and the select.
  for (int i = 0; i < where.binds.size(); ++i) q.bindValue(i, where.binds[i]);
  if (!q.exec() || !q.next()) readFailed(db, q);
  // A count above the int range is capped at its maximum.
  out.size_ = static_cast<int>(qMin<qint64>(q.value(0).toLongLong(), std::numeric_limits<int>::max()));
  q.finish();
  // With no rows, the local reader goes out of scope here and its destructor ends the transaction.
  if (out.size_ == 0) return out;  // the reader ends the read as it goes
  if (!q.prepare(select)) readFailed(db, q);
  for (int i = 0; i < where.binds.size(); ++i) q.bindValue(i, where.binds[i]);
  if (!q.exec()) readFailed(db, q);
  out.reader_ = std::move(reader);
  // Read to the last row, which ends the read.
  if (reading == Reading::Whole) out.readUpTo(out.size_ - 1);
  return out;
}

QString noValueLabel() { return QStringLiteral("(geen)"); }

QString groupCountSql(const QString& table, const QString& column, const QString& whereClause) {
  // Only the column name is checked and quoted; the table and the condition go into the statement
  // as given.
  const QString col = columnList({column});
  // Each spelling counted apart ("|| ''" leaves the column's own order
  // behind, so that spellings differing in case stay apart), then the
  // spellings that the column's order calls equal make one group, labelled
  // with its most frequent spelling (of equally frequent ones, the smallest
  // byte for byte).
  return QStringLiteral(
             "SELECT [spelling], [total] FROM ("
             "SELECT %1 || '' AS [spelling], SUM(COUNT(*)) OVER (PARTITION BY %1) AS [total], "
             "ROW_NUMBER() OVER (PARTITION BY %1 ORDER BY COUNT(*) DESC, %1 || '') AS [place] "
             "FROM [%2]%3 GROUP BY %1, %1 || '') WHERE [place] = 1")
      .arg(col, table, whereClause);
}

QVector<ChartGroup> countGroups(const Database& db, const QString& table, const QString& column, Query where) {
  where.table = table;
  QVector<ChartGroup> out;
  qint64 none = 0;
  for (const Row& r : db.rows(groupCountSql(table, column, where.whereClause()), where.binds)) {
    const QVariant v = r.at(0);
    const qint64 n = r.at(1).toLongLong();
    // Null becomes an empty label, which the blank test below counts as no value.
    const QString label = v.isNull() ? QString() : v.toString();
    // A value of blanks only is no value either.
    if (label.trimmed().isEmpty()) none += n;
    else out.append({label, n, false});
  }
  // The no-value group is added only when it has rows, and always last.
  if (none > 0) out.append({noValueLabel(), none, true});
  return out;
}

void orderGroups(QVector<ChartGroup>& groups, const QStringList& fixedOrder) {
  QHash<QString, int> place;
  // Keys are folded so that any case matches; when fixedOrder names a value twice, the later place
  // wins.
  for (int i = 0; i < fixedOrder.size(); ++i) place.insert(casefold::fold(fixedOrder[i]), i);
  // Rank 0 for fixed values, 1 for the others, 2 for the group without a value.
  auto rank = [&](const ChartGroup& g) { return g.noValue ? 2 : place.contains(casefold::fold(g.label)) ? 0 : 1; };
  std::stable_sort(groups.begin(), groups.end(), [&](const ChartGroup& a, const ChartGroup& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 0) return place.value(casefold::fold(a.label)) < place.value(casefold::fold(b.label));
    if (a.count != b.count) return a.count > b.count;
    const QByteArray la = a.label.toUtf8(), lb = b.label.toUtf8();
    const int c = casefold::compareUtf8(la.constData(), la.size(), lb.constData(), lb.size());
    // When casefold::compareUtf8 calls two labels equal, their bytes decide, so the order never
    // depends on the sort's input order.
    return c != 0 ? c < 0 : la < lb;
  });
}

RowSet groupRows(const QVector<ChartGroup>& groups) {
  QVector<QVector<QVariant>> rows;
  rows.reserve(groups.size());
  for (const ChartGroup& g : groups) rows.append({g.label, g.count});
  return RowSet({QStringLiteral("label"), QStringLiteral("count")}, std::move(rows));
}

QString valueText(const RowSet& rows, int row, const QStringList& columns, Format format,
                  const QHash<QString, QString>& map) {
  const QVariant v = rows.value(row, columns.value(0));
  switch (format) {
    case Format::MinSec: {
      const QVariant s = rows.value(row, columns.value(1));
      if (v.isNull() && s.isNull()) return {};
      // Minutes 3 and seconds 7 print as "3:07"; when only one of the two is Null, it counts as 0.
      return QStringLiteral("%1:%2").arg(v.toLongLong()).arg(s.toLongLong(), 2, 10, QLatin1Char('0'));
    }
    case Format::Date: return v.isNull() ? QString() : display::date(v);
    case Format::YesNo:
      if (v.isNull()) return {};
      return v.toDouble() != 0 ? QStringLiteral("Ja") : QStringLiteral("Nee");
    case Format::Map: {
      if (v.isNull()) return {};
      const QString code = display::text(v);
      // Map keys are looked up in folded form; a code the map lacks prints as it stands.
      return map.value(casefold::fold(code), code);
    }
    case Format::Text: break;
  }
  return v.isNull() ? QString() : display::text(v);
}

}  // namespace report
