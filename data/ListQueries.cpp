#include "data/ListQueries.h"

#include "data/JetPattern.h"
#include "data/ListOrder.h"
#include "data/SyncJournal.h"
#include "core/LikeLists.h"
#include "core/Row.h"

#include <QHash>
#include <algorithm>

namespace listquery {
namespace {

const char* const kDisplay[kTypeCount] = {"ALLES", "CLASSICS", "HITS", "BEWAAR-TRACKS"};
const char* const kCode[kTypeCount] = {"", "NORM", "HITS", "SAFE"};

bool validType(int type) { return type >= 0 && type < kTypeCount; }

}  // namespace

// Only blanks count as blanks here: a tab or line break stays part of the text.
QString trimBlanks(const QString& s) {
  int b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

QString typeDisplay(int type) { return validType(type) ? QString::fromLatin1(kDisplay[type]) : QString(); }

QString typeCode(int type) { return validType(type) ? QString::fromLatin1(kCode[type]) : QString(); }

Query baseQuery(int type) {
  Query q;
  q.table = QStringLiteral("Audio");
  if (type > 0 && validType(type)) q.andWhere(QStringLiteral("[Type] = ?"), {typeCode(type)});
  return q;
}

Query initialRecordSource() {
  Query q = baseQuery(0);
  q.orderBy = QStringLiteral("[Artiest]");
  return q;
}

Query typeRecordSource(int type) {
  Query q = baseQuery(type);
  q.orderBy = QStringLiteral("[Artiest]");
  return q;
}

Query quickSearch(int type, SearchColumn column, const QString& typed) {
  const QString name = column == SearchColumn::Performer ? QStringLiteral("Artiest") : QStringLiteral("Titel");
  const QString col = QLatin1Char('[') + name + QLatin1Char(']');
  const jetpattern::SqlPattern p = jetpattern::toSql(trimBlanks(typed) + QLatin1Char('*'));
  Query q = baseQuery(type);
  // The range on the literal start lets the column's index (in the same text
  // order) find the rows; the LIKE keeps the meaning of the wildcards that
  // follow it.
  if (!p.prefix.isEmpty())
    q.andWhere(QStringLiteral("%1 >= ? AND %1 < ?").arg(col), {p.prefix, jetpattern::upperBound(p.prefix)});
  if (p.lists) q.andWhere(likeListsCondition(name), {p.like});
  else q.andLike(name, p.like);
  if (!p.glob.isEmpty()) q.andWhere(QStringLiteral("%1 GLOB ?").arg(col), {p.glob});
  return q;
}

QString quickSearchOrder(SearchColumn column) {
  return column == SearchColumn::Performer ? QStringLiteral("[Artiest] ASC") : QStringLiteral("[titel] ASC");
}

QString sortClause(int column, bool descending) {
  const QString dir = descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
  static const char* const kColumns[] = {nullptr,  "Marker", "Artiest", "titel", "jaartal", nullptr,
                                         nullptr,  "taal",   "tempo",   "genre", "mood",    "score",
                                         "stem",   "bpm",    "uren",    "import", "type"};
  if (column == 5 || column == 6)
    return descending ? QStringLiteral("[lengtemin] DESC,[lengtesec] DESC")
                      : QStringLiteral("[lengtemin],[lengtesec] ASC");
  if (column < 1 || column > 16) return {};
  return QStringLiteral("[%1] %2").arg(QString::fromLatin1(kColumns[column]), dir);
}

bool nextSortDescending(const Query& recordSource) {
  return !recordSource.orderBy.endsWith(QLatin1String("ESC"), Qt::CaseSensitive);
}

Query headerSort(const Query& current, const Query& listQuery, int column) {
  const QString clause = sortClause(column, nextSortDescending(current));
  if (clause.isEmpty()) return current;
  Query q = listQuery;
  q.orderBy = clause;
  return q;
}

QString pagingOrder(const Query& recordSource) { return listorder::of(recordSource.orderBy).sql; }

bool readsMarks(const Query& q) {
  const QString marker = QStringLiteral("Marker");
  return q.where.contains(marker, Qt::CaseInsensitive) || listorder::of(q.orderBy).uses(marker);
}

Query markedQuery() {
  Query q = baseQuery(0);
  q.andWhere(QStringLiteral("[Marker] = ?"), {yesNo(true)});
  return q;
}

int markAll(const Database& db, const Query& q, bool mark) {
  // Rows that hold the mark already are not written again.
  QVariantList binds{yesNo(mark), yesNo(mark)};
  binds += q.binds;
  return db.exec(
      QStringLiteral("UPDATE [Audio] SET [Marker] = ? WHERE [Marker] IS NOT ? AND [id] IN (SELECT [id] FROM [%1]%2)")
          .arg(q.table, q.whereClause()),
      binds);
}

namespace {

// Tracks per statement of the walks over a list's rows: a few milliseconds' worth.
constexpr int kStep = 500;
// Tracks per statement of the marking, in the order of their keys.
constexpr int kMarkStep = 5000;

}  // namespace

int markTracks(const Database& db, const QVector<qint64>& ids, bool mark) {
  // Rows that hold the mark already are not written again.
  int changed = 0;
  db.transactionKeepingDone([&] {
    try {
      // In the order of the keys: the table's pages one after the other,
      // each read and written once, however large the table.
      QVector<qint64> byKey = ids;
      std::sort(byKey.begin(), byKey.end());
      db.transaction([&] {
        for (qsizetype from = 0; from < byKey.size(); from += kMarkStep)
          changed += db.exec(QStringLiteral("UPDATE [Audio] SET [Marker] = ? WHERE [Marker] IS NOT ? AND [id] IN "
                                            "(SELECT [value] FROM json_each(?))"),
                             {yesNo(mark), yesNo(mark), syncjournal::idList(byKey.mid(from, kMarkStep))});
      });
    } catch (const DbError&) {
      // A row was refused and the marking taken back: the list's rows in its
      // order, one by one, so that those before the refused one keep their
      // new mark.
      if (!db.inTransaction()) throw;
      changed = 0;
      const Database::Statement one =
          db.prepare(QStringLiteral("UPDATE [Audio] SET [Marker] = ? WHERE [Marker] IS NOT ? AND [id] = ?"));
      for (qint64 id : ids) changed += one.exec({yesNo(mark), yesNo(mark), id});
    }
  });
  return changed;
}

QStringList markedPaths(const Database& db, const QVector<qint64>& ids, int limit) {
  QStringList out;
  const QString sql = QStringLiteral(
      "SELECT [id], [path] FROM [Audio] WHERE [Marker] = ? AND [id] IN (SELECT [value] FROM json_each(?))");
  for (qsizetype from = 0; from < ids.size() && out.size() < limit; from += kStep) {
    const QVector<qint64> step = ids.mid(from, kStep);
    QHash<qint64, QString> marked;
    for (const Row& r : db.rows(sql, {yesNo(true), syncjournal::idList(step)}))
      marked.insert(r.integer(QStringLiteral("id")), r.text(QStringLiteral("path")));
    for (qint64 id : step) {
      if (out.size() >= limit) break;
      if (const auto it = marked.constFind(id); it != marked.constEnd()) out << *it;
    }
  }
  return out;
}

}  // namespace listquery
