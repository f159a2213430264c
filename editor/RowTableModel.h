#pragma once
// A read-only grid model over the rows of a query (the performer's tracks on
// the tab "Statistieken"). Rows are read a page at a time, when a view asks
// for them, so that a performer with many tracks costs nothing until the grid
// is looked at.
#include "platform/Database.h"
#include "platform/Query.h"
#include "platform/Row.h"

#include <QAbstractTableModel>
#include <QVector>

class RowTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // Points the model at a query; nothing is read yet.
  void setQuery(const Database& db, const Query& q);
  // Reads the first page now (when the grid comes into view).
  void load();
  const Query& query() const { return query_; }
  bool isLoaded() const { return loaded_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_.size(); }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  static constexpr int kPage = 64;
  Database db_;
  Query query_;
  bool hasQuery_ = false;
  bool loaded_ = false;
  bool atEnd_ = true;
  QVector<Row> rows_;
  QStringList columns_;
};
