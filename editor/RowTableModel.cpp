/*
 * Reads a query's rows in pages of kPage. setQuery resets the model and reads nothing, load reads
 * the first page, and fetchMore appends later pages, using the row count as offset. A short page
 * marks the end.
 */
#include "editor/RowTableModel.h"

void RowTableModel::setQuery(const Database& db, const Query& q) {
  beginResetModel();
  db_ = db;
  query_ = q;
  hasQuery_ = true;
  loaded_ = false;
  atEnd_ = true;
  rows_.clear();
  endResetModel();
}

void RowTableModel::load() {
  if (!hasQuery_ || loaded_) return;
  beginResetModel();
  loaded_ = true;
  rows_ = db_.select(query_, kPage, 0);
  atEnd_ = rows_.size() < kPage;
  // Column names come from the first row; an empty first page leaves the columns as they were.
  if (!rows_.isEmpty()) columns_ = rows_.first().columns();
  endResetModel();
}

bool RowTableModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && loaded_ && !atEnd_;
}

void RowTableModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const QVector<Row> more = db_.select(query_, kPage, static_cast<int>(rows_.size()));
  atEnd_ = more.size() < kPage;
  if (more.isEmpty()) return;
  // With 64 rows held and 10 more read, rows 64 to 73 are inserted, and the short page stops
  // further fetching.
  beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + more.size() - 1));
  rows_ += more;
  endInsertRows();
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) return {};
  const Row& r = rows_[index.row()];
  return r.isNull(columns_[index.column()]) ? QVariant() : r.value(columns_[index.column()]);
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section < columns_.size() ? QVariant(columns_[section]) : QVariant();
  return section + 1;
}
