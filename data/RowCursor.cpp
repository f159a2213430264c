#include "data/RowCursor.h"

#include "data/ListOrder.h"

namespace {

QString quoted(const QString& column) { return QLatin1Char('[') + column + QLatin1Char(']'); }

}  // namespace

RowCursor::RowCursor(Database db, Query query, QVector<qint64> shownOrder)
    : db_(std::move(db)), query_(std::move(query)), shown_(std::move(shownOrder)) {
  // The query's own order with its tie rule: the walk meets the rows exactly as a list shows them.
  const listorder::Order order = listorder::of(query_.orderBy);
  fullOrder_ = order.sql;
  keyset_ = order.plain();
  for (const listorder::Term& t : order.terms) {
    if (t.column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
      idDescending_ = t.descending;
      break;
    }
    keys_.append({t.column, t.descending});
  }
}

QString RowCursor::orderText(int fromKey, bool reversed) const {
  QStringList parts;
  for (int i = fromKey; i < keys_.size(); ++i) {
    const bool desc = keys_[i].descending != reversed;
    parts << quoted(keys_[i].column) + (desc ? QStringLiteral(" DESC") : QString());
  }
  parts << (idDescending_ != reversed ? QStringLiteral("id DESC") : QStringLiteral("id"));
  return parts.join(QStringLiteral(", "));
}

std::optional<qint64> RowCursor::currentId() const {
  if (!current_) return std::nullopt;
  return current_->integer(QStringLiteral("id"));
}

void RowCursor::setCurrent(const Row& row) {
  current_ = row;
  offset_ = shown_.indexOf(row.integer(QStringLiteral("id")));
}

std::optional<Row> RowCursor::rowById(qint64 id) const {
  return db_.first(Query{query_.table, QStringLiteral("id = ?"), {id}, {}});
}

std::optional<Row> RowCursor::find(qint64 id) {
  offset_ = -1;
  if (!shown_.isEmpty()) {
    const qint64 place = shown_.indexOf(id);
    current_ = place >= 0 ? rowById(id) : std::nullopt;
    if (current_) offset_ = place;
    return current_;
  }
  Query q = query_;
  q.orderBy.clear();
  q.andWhere(QStringLiteral("id = ?"), {id});
  current_ = db_.first(q);
  return current_;
}

std::optional<Row> RowCursor::shownFrom(qint64 place, int direction) {
  // A row deleted since the list took its order is passed over.
  for (; place >= 0 && place < shown_.size(); place += direction) {
    if (auto row = rowById(shown_[place])) {
      offset_ = place;
      current_ = row;
      return current_;
    }
  }
  return std::nullopt;
}

std::optional<Row> RowCursor::pageAt(qint64 offset) {
  if (offset < 0) return std::nullopt;
  Query q = query_;
  q.orderBy = fullOrder_;
  QVector<Row> rows = db_.select(q, 1, static_cast<int>(offset));
  if (rows.isEmpty()) return std::nullopt;
  offset_ = offset;
  current_ = rows.first();
  return current_;
}

std::optional<Row> RowCursor::edge(bool atStart) {
  if (!shown_.isEmpty()) return atStart ? shownFrom(0, 1) : shownFrom(shown_.size() - 1, -1);
  if (!keyset_) {
    if (atStart) return pageAt(0);
    const qint64 n = db_.count(query_);
    return n > 0 ? pageAt(n - 1) : std::nullopt;
  }
  Query q = query_;
  q.orderBy = orderText(0, !atStart);
  if (auto row = db_.first(q)) {
    current_ = row;
    return current_;
  }
  return std::nullopt;
}

std::optional<Row> RowCursor::first() { return edge(true); }
std::optional<Row> RowCursor::last() { return edge(false); }
std::optional<Row> RowCursor::next() { return step(true); }
std::optional<Row> RowCursor::previous() { return step(false); }

std::optional<Row> RowCursor::step(bool forward) {
  if (!current_) return forward ? first() : last();
  if (!shown_.isEmpty()) {
    // A stored track that the list did not hold has no place: the walk stays.
    if (offset_ < 0) return std::nullopt;
    const qint64 saved = offset_;
    const std::optional<Row> saving = current_;
    auto row = shownFrom(offset_ + (forward ? 1 : -1), forward ? 1 : -1);
    if (!row) {
      offset_ = saved;
      current_ = saving;
    }
    return row;
  }
  if (!keyset_) {
    if (offset_ < 0) {
      // Where the current row stands in the list: found once by walking the ids.
      const qint64 id = *currentId();
      Query q = query_;
      q.orderBy = fullOrder_;
      const QVector<Row> ids = db_.rows(q.selectSql(QStringLiteral("id")), q.binds);
      for (int i = 0; i < ids.size(); ++i)
        if (ids[i].integer(QStringLiteral("id")) == id) offset_ = i;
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
      q.orderBy = orderText(k, !forward);
      if (auto row = db_.first(q)) {
        current_ = row;
        return current_;
      }
    }
  }
  return std::nullopt;
}
