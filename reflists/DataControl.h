#pragma once
// The data control of a window that shows one row of a table at a time in
// bound boxes (the reference lists, the conflict pairs). It walks the rows of
// its query with a RowCursor; the boxes show its current row, a new row that
// is pending, or nothing (an empty list, or past its end after a delete).
// What the user types into a bound box is an edit of the row shown; a changed
// current row, or a pending new row that holds an edit, is written when the
// control moves to another row and when its window closes (only the changed
// columns). A pending new row without any edit is dropped. Every write goes
// through ownconnections::forWriting: a connection that could only read is
// opened again, taking the side files over, before it writes. When the
// database refuses a write, nothing moves: the row and its edits stay as
// they were and the error (DbError with the refusal of the moment, or
// InputError for a value that is not one) goes to the caller.
#include "data/RowCursor.h"
#include "core/Database.h"
#include "core/Query.h"
#include "core/Row.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>
#include <stdexcept>

// A typed value that its column cannot take (text in a number column).
class InputError : public std::runtime_error {
 public:
  explicit InputError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

class DataControl : public QObject {
  Q_OBJECT
 public:
  DataControl(Database db, Query query, QObject* parent = nullptr);

  // A column whose typed text must become a value of its own type: the
  // conversion runs before every write and throws InputError to refuse it.
  using Conversion = std::function<QVariant(const QVariant& typed)>;
  void setConversion(const QString& column, Conversion convert);
  // A column that must hold a name: a new row without one, or a row whose name
  // is typed away (or over with blanks only), is refused with this message
  // (InputError) before anything is written.
  void setRequired(const QString& column, const QString& message);

  // What the bound boxes show.
  bool hasRow() const { return adding_ || current_.has_value(); }
  bool isAdding() const { return adding_; }
  std::optional<qint64> currentId() const;
  QVariant value(const QString& column) const;
  // A bound box changed by the user. Back at the stored value it is no change.
  void edit(const QString& column, const QVariant& value);
  bool isChanged() const { return !edits_.isEmpty(); }
  // Whether the user changed this column of the row shown.
  bool isEdited(const QString& column) const { return edits_.contains(column); }

  // Moves; each writes what is pending first. Next and previous stay on the
  // last and first row; past the end, previous goes to the last row.
  void first();
  void previous();
  void next();
  void last();
  // After a delete: one row on, past the end from the last row.
  void nextOrPastEnd();
  // The first row, then the row with this id; false (and the first row) when
  // the query does not hold it.
  bool find(qint64 id);
  // The query again, on its first row.
  void refresh();
  // Writes what is pending, then starts a new row (with the table's defaults).
  void addNew();
  // Stores the pending new row (also without edits) or the changes to the
  // current row and shows the stored row; false when nothing was pending.
  bool update();
  // Writes what is pending (the moves and a window's close call it).
  void writeBack();
  // Drops what is pending (a close after a refused write-back).
  void discard();
  // Deletes the current row; throws DbError when there is none. The control
  // is past the end afterwards, until it moves.
  void remove();

  const Database& database() const { return db_; }
  const Query& query() const { return query_; }

 signals:
  // The row shown or its stored values changed: the boxes read them again.
  void changed();

 private:
  Row convertedEdits() const;
  void checkRequired() const;
  void showRow(const std::optional<Row>& row);
  QVariant defaultOf(const QString& column) const;
  void step(bool forward);

  Database db_;
  Query query_;
  RowCursor cursor_;
  std::optional<Row> current_;  // the stored row shown; none while adding or past the end
  bool adding_ = false;
  std::optional<Row> beforeAdding_;  // the row shown when the new row was begun
  Row edits_;
  Row defaults_;
  bool defaultsRead_ = false;
  QHash<QString, Conversion> conversions_;  // by lower-case column name
  QString required_, requiredMessage_;
};
