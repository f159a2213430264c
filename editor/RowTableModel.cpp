#include "editor/RowTableModel.h"

void RowTableModel::setRows(QVector<Row> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  if (!rows_.isEmpty()) columns_ = rows_.first().columns();
  endResetModel();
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
