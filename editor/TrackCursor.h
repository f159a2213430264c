#pragma once
// The editor's walk through the track list's query in the list's order. The
// track is found by its id with one indexed look-up, and every move asks the
// database for the one row before or after the current one (keyset queries on
// the sort columns with id as the last key), so that a move costs the same on
// a large table as on a small one. A sort that is not a plain list of columns
// falls back to paging by offset.
#include "platform/Database.h"
#include "platform/Query.h"

#include <optional>

class TrackCursor {
 public:
  TrackCursor() = default;
  TrackCursor(Database tracks, Query listQuery);

  // The row of the query with this id; it becomes the current row. Nothing
  // (and no current row) when the query does not hold it.
  std::optional<Row> find(qint64 id);
  std::optional<Row> first();
  std::optional<Row> last();
  // The row after / before the current one; the current row stays when there is none.
  std::optional<Row> next();
  std::optional<Row> previous();

  // Makes a row the current one (the track the editor just stored), whether or
  // not the list's query holds it.
  void setCurrent(const Row& row);
  const std::optional<Row>& current() const { return current_; }
  std::optional<qint64> currentId() const;
  const Query& query() const { return query_; }
  bool usesKeyset() const { return keyset_; }

 private:
  struct SortKey {
    QString column;
    bool descending = false;
  };
  std::optional<Row> step(bool forward);
  std::optional<Row> edge(bool atStart);
  QString orderText(int fromKey, bool reversed) const;
  std::optional<Row> pageAt(qint64 offset);

  Database db_;
  Query query_;
  QVector<SortKey> keys_;
  bool keyset_ = true;
  bool idDescending_ = false;  // the last key, id, in the list's direction
  std::optional<Row> current_;
  qint64 offset_ = -1;  // paging fallback: position of the current row, -1 unknown
};
