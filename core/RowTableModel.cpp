#include "core/RowTableModel.h"

void RowTableModel::setColumns(QVector<Column> columns) {
  beginResetModel();
  fixed_ = std::move(columns);
  endResetModel();
}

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
  // Read before the reset starts, so that a failing query leaves the grid as it was.
  QVector<Row> rows = db_.select(query_, kFirstPage, 0);
  beginResetModel();
  loaded_ = true;
  rows_ = std::move(rows);
  atEnd_ = rows_.size() < kFirstPage;
  if (!rows_.isEmpty()) columns_ = rows_.first().columns();
  endResetModel();
}

bool RowTableModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && loaded_ && !atEnd_;
}

void RowTableModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // Each page as large as what is read already (up to a limit): a long list
  // is reached in few reads, however far the user scrolls.
  const int page = qBound(kFirstPage, static_cast<int>(rows_.size()), kLargestPage);
  QVector<Row> more;
  // Asked for by the view, in its own event: nothing may be thrown out of it.
  try {
    more = db_.select(query_, page, static_cast<int>(rows_.size()));
  } catch (const DbError& e) {
    if (!failureTold_ && readFailed_) readFailed_(e.message());
    failureTold_ = true;
    return;
  }
  failureTold_ = false;
  atEnd_ = more.size() < page;
  if (more.isEmpty()) return;
  beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + more.size() - 1));
  rows_ += more;
  endInsertRows();
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return fixed_.isEmpty() ? static_cast<int>(columns_.size()) : static_cast<int>(fixed_.size());
}

QString RowTableModel::columnName(int section) const {
  if (!fixed_.isEmpty()) return section >= 0 && section < fixed_.size() ? fixed_[section].name : QString();
  return section >= 0 && section < columns_.size() ? columns_[section] : QString();
}

QVariant RowTableModel::value(int row, const QString& column) const {
  if (row < 0 || row >= rows_.size()) return {};
  return rows_[row].value(column);
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) return {};
  const Row& r = rows_[index.row()];
  const QString column = columnName(index.column());
  return column.isEmpty() || r.isNull(column) ? QVariant() : r.value(column);
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (!fixed_.isEmpty()) return section >= 0 && section < fixed_.size() ? QVariant(fixed_[section].caption) : QVariant();
  return section < columns_.size() ? QVariant(columns_[section]) : QVariant();
}
