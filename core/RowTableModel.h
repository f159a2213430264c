#pragma once
// A read-only grid model over the rows of a query (the performer's tracks on
// the editor's tab "Statistieken", the find grids of the reference lists).
// Rows are read a page at a time, when a view asks for them, so that a query
// with many rows costs nothing until the grid is looked at; pages grow as the
// user reads on, so that reaching the end of a long list stays quick.
// The columns are those of the rows read, or columns fixed beforehand with
// their captions (a grid's design).
#include "core/Database.h"
#include "core/Query.h"
#include "core/Row.h"

#include <QAbstractTableModel>
#include <QVector>
#include <functional>

class RowTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Column {
    QString name;     // the column of the rows
    QString caption;  // the header text
  };

  using QAbstractTableModel::QAbstractTableModel;
  // Fixes the grid's columns and their captions (else they follow the rows read).
  void setColumns(QVector<Column> columns);
  // Points the model at a query; nothing is read yet.
  void setQuery(const Database& db, const Query& q);
  // Reads on through another connection to the same file (one opened again
  // to write); the rows read stay.
  void setDatabase(const Database& db) { db_ = db; }
  // Reads the first page now (when the grid comes into view); throws DbError
  // when it cannot.
  void load();
  // Told why the rows the view asks for as the user scrolls cannot be read
  // (once, until a read succeeds again); the view goes on with the rows read.
  void setReadFailed(std::function<void(const QString& reason)> told) { readFailed_ = std::move(told); }
  const Query& query() const { return query_; }
  bool isLoaded() const { return loaded_; }
  // A value of a row read, by column name; invalid when the row is not there.
  QVariant value(int row, const QString& column) const;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  static constexpr int kFirstPage = 64;
  static constexpr int kLargestPage = 4096;
  QString columnName(int section) const;

  Database db_;
  Query query_;
  bool hasQuery_ = false;
  bool loaded_ = false;
  bool atEnd_ = true;
  QVector<Row> rows_;
  QStringList columns_;          // of the rows read
  QVector<Column> fixed_;        // fixed beforehand; empty: the rows' own
  std::function<void(const QString&)> readFailed_;
  bool failureTold_ = false;
};
