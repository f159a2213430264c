/*
 * Walks a track query's rows one at a time in the query's sort order. The constructor parses the
 * ORDER BY text into sort keys, with id as the final tie-breaker. When every term is a plain
 * column, edge and step build keyset queries that fetch a single neighbour row; otherwise they
 * page by offset through pageAt. find and setCurrent reset the known offset, so the paging
 * fallback locates the current row again on its next step. A move that finds no row leaves
 * current_ unchanged.
 */
#include "editor/TrackCursor.h"

#include <QRegularExpression>

namespace {

QString quoted(const QString& column) { return QLatin1Char('[') + column + QLatin1Char(']'); }

}  // namespace

TrackCursor::TrackCursor(Database tracks, Query listQuery) : db_(std::move(tracks)), query_(std::move(listQuery)) {
  // Accepts terms such as "Artiest", "[Titel] DESC" or "jaar asc"; an expression, function call or
  // COLLATE clause does not match.
  static const QRegularExpression term(
      QStringLiteral("^\\s*\\[?([A-Za-z0-9_\\-]+)\\]?(?:\\s+(ASC|DESC))?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QStringList terms = query_.orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const QString& t : terms) {
    const auto m = term.match(t);
    // One term that is not a plain column switches the whole cursor to offset paging, and the keys
    // are dropped.
    if (!m.hasMatch()) {
      keyset_ = false;
      keys_.clear();
      return;
    }
    const QString column = m.captured(1);
    const bool desc = m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    // Terms after id are ignored. Without an id term, idDescending_ stays false, so orderText ends
    // with ascending id.
    if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
      idDescending_ = desc;  // unique: nothing after it counts
      break;
    }
    keys_.append({column, desc});
  }
}

// With keys Artiest ASC and Titel DESC, orderText(0, false) gives "[Artiest], [Titel] DESC, id",
// and reversed gives "[Artiest] DESC, [Titel], id DESC".
QString TrackCursor::orderText(int fromKey, bool reversed) const {
  QStringList parts;
  for (int i = fromKey; i < keys_.size(); ++i) {
    const bool desc = keys_[i].descending != reversed;
    parts << quoted(keys_[i].column) + (desc ? QStringLiteral(" DESC") : QString());
  }
  parts << (idDescending_ != reversed ? QStringLiteral("id DESC") : QStringLiteral("id"));
  return parts.join(QStringLiteral(", "));
}

std::optional<qint64> TrackCursor::currentId() const {
  if (!current_) return std::nullopt;
  return current_->integer(QStringLiteral("id"));
}

void TrackCursor::setCurrent(const Row& row) {
  current_ = row;
  offset_ = -1;
}

std::optional<Row> TrackCursor::find(qint64 id) {
  Query q = query_;
  q.orderBy.clear();
  q.andWhere(QStringLiteral("id = ?"), {id});
  current_ = db_.first(q);
  offset_ = -1;
  return current_;
}

// A negative or past-the-end offset returns nothing and leaves both current_ and offset_ as they
// were.
std::optional<Row> TrackCursor::pageAt(qint64 offset) {
  if (offset < 0) return std::nullopt;
  Query q = query_;
  QVector<Row> rows = db_.select(q, 1, static_cast<int>(offset));
  if (rows.isEmpty()) return std::nullopt;
  offset_ = offset;
  current_ = rows.first();
  return current_;
}

std::optional<Row> TrackCursor::edge(bool atStart) {
  if (!keyset_) {
    if (atStart) return pageAt(0);
    const qint64 n = db_.count(query_);
    return n > 0 ? pageAt(n - 1) : std::nullopt;
  }
  Query q = query_;
  // The last row is the first row in reversed order, so no count is needed.
  q.orderBy = orderText(0, !atStart);
  if (auto row = db_.first(q)) {
    current_ = row;
    return current_;
  }
  return std::nullopt;
}

std::optional<Row> TrackCursor::first() { return edge(true); }
std::optional<Row> TrackCursor::last() { return edge(false); }
std::optional<Row> TrackCursor::next() { return step(true); }
std::optional<Row> TrackCursor::previous() { return step(false); }

std::optional<Row> TrackCursor::step(bool forward) {
  // Without a current row, next starts at the first row and previous at the last.
  if (!current_) return forward ? first() : last();
  if (!keyset_) {
    if (offset_ < 0) {
      // Where the current row stands in the list: found once by walking the ids.
      const qint64 id = *currentId();
      Query q = query_;
      const QVector<Row> ids = db_.rows(q.selectSql(QStringLiteral("id")), q.binds);
      for (int i = 0; i < ids.size(); ++i)
        if (ids[i].integer(QStringLiteral("id")) == id) offset_ = i;
      // A row set through setCurrent that the query does not hold has no position, so the step
      // gives nothing.
      if (offset_ < 0) return std::nullopt;
    }
    const qint64 saved = offset_;
    auto row = pageAt(forward ? offset_ + 1 : offset_ - 1);
    if (!row) offset_ = saved;
    return row;
  }
  // Level k: the first k sort columns equal to the current row's, the next one
  // strictly beyond it; k = all columns means "same sort values, beyond on id".
  // A NULL sorts before every value, so the rows beyond a value in ascending
  // order are the greater ones, and in descending order the smaller ones and
  // then the NULLs. Each alternative is its own indexed query.
  const Row& cur = *current_;
  // Fixing the most columns first finds the nearest neighbour. For example, with key Artiest ASC
  // and a current row of 'B' with id 7, a forward step first tries Artiest = 'B' AND id > 7, then
  // Artiest > 'B'.
  for (int k = keys_.size(); k >= 0; --k) {
    Query base = query_;
    for (int i = 0; i < k; ++i) {
      const QVariant v = cur.value(keys_[i].column);
      if (v.isNull()) base.andWhere(quoted(keys_[i].column) + QStringLiteral(" IS NULL"));
      else base.andWhere(quoted(keys_[i].column) + QStringLiteral(" = ?"), {v});
    }
    QVector<std::pair<QString, QVariantList>> beyond;
    if (k == keys_.size()) {
      beyond.append({forward != idDescending_ ? QStringLiteral("id > ?") : QStringLiteral("id < ?"), {*currentId()}});
    } else {
      const QString c = quoted(keys_[k].column);
      const QVariant v = cur.value(keys_[k].column);
      const bool towardsGreater = keys_[k].descending != forward;  // ascending & forward, or descending & backward
      if (towardsGreater) {
        if (v.isNull()) beyond.append({c + QStringLiteral(" IS NOT NULL"), {}});
        else beyond.append({c + QStringLiteral(" > ?"), {v}});
      } else if (!v.isNull()) {
        beyond.append({c + QStringLiteral(" < ?"), {v}});
        beyond.append({c + QStringLiteral(" IS NULL"), {}});
      }
    }
    for (const auto& [condition, binds] : beyond) {
      Query q = base;
      q.andWhere(condition, binds);
      // Only columns from k on still vary. A backward step reverses them, so the first row
      // returned is the nearest one before.
      q.orderBy = orderText(k, !forward);
      if (auto row = db_.first(q)) {
        current_ = row;
        return current_;
      }
    }
  }
  return std::nullopt;
}
