#pragma once
// The rows of one SELECT read forward, once, one at a time, without holding
// them: for walks over a whole table (an export of every track) whose result
// would not fit comfortably in memory. Values are bound, as everywhere.
#include "core/Database.h"

#include <QVariant>
#include <memory>

class QSqlQuery;

class RowStream {
 public:
  // Runs the statement; throws DbError when the database refuses it.
  RowStream(const Database& db, const QString& sql, const QVariantList& binds = {});
  ~RowStream();
  RowStream(const RowStream&) = delete;
  RowStream& operator=(const RowStream&) = delete;

  // Moves to the next row; false after the last one.
  bool next();
  // A column of the current row by its place in the SELECT list.
  QVariant value(int column) const;

 private:
  std::unique_ptr<QSqlQuery> q_;
  QString path_;
};
