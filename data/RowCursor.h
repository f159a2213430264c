#pragma once
// A walk through the rows of any query in the query's order, ties included
// (data/ListOrder gives the one order the track list and its editor use; a
// reference list sorted by its name walks the same way). A row is found by
// its id with one indexed look-up, and every move asks the database for the
// one row before or after the current one (keyset queries on the sort
// columns with id as the last key), so that a move costs the same on a large
// table as on a small one. A sort that is not a plain list of columns falls
// back to paging by offset. When a list keeps its rows in an order of their
// own until its next query (marks written while it is sorted on them), the
// walk follows that order, given as the ids in their places.
#include "core/Database.h"
#include "core/Query.h"

#include <optional>

class RowCursor {
 public:
  RowCursor() = default;
  RowCursor(Database db, Query query, QVector<qint64> shownOrder = {});

  // The row of the query with this id; it becomes the current row. Nothing
  // (and no current row) when the query does not hold it.
  std::optional<Row> find(qint64 id);
  std::optional<Row> first();
  std::optional<Row> last();
  // The row after / before the current one; the current row stays when there is none.
  std::optional<Row> next();
  std::optional<Row> previous();

  // Walks on through another connection to the same file (one opened again
  // to write), from the current row.
  void setDatabase(const Database& db) { db_ = db; }
  // Makes a row the current one (a row just stored), whether or not the
  // query holds it.
  void setCurrent(const Row& row);
  const std::optional<Row>& current() const { return current_; }
  std::optional<qint64> currentId() const;
  const Query& query() const { return query_; }
  bool usesKeyset() const { return keyset_ && shown_.isEmpty(); }

 private:
  struct SortKey {
    QString column;
    bool descending = false;
  };
  std::optional<Row> step(bool forward);
  std::optional<Row> edge(bool atStart);
  QString orderText(int fromKey, bool reversed) const;
  std::optional<Row> pageAt(qint64 offset);
  // The shown order: the row at a place, or the nearest one beyond it in the
  // direction given that still exists.
  std::optional<Row> shownFrom(qint64 place, int direction);
  std::optional<Row> rowById(qint64 id) const;

  Database db_;
  Query query_;
  QString fullOrder_;  // the query's sort with its tie rule
  QVector<SortKey> keys_;
  bool keyset_ = true;
  bool idDescending_ = false;  // the last key, id, in the list's direction
  QVector<qint64> shown_;      // the list's rows in their places, when it keeps its own order
  std::optional<Row> current_;
  qint64 offset_ = -1;  // paging and shown order: place of the current row, -1 unknown
};
