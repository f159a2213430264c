/*
 * Shows source rows top_ to top_+rowCount()-1 as screen rows 0 and up, forwarding data, setData,
 * flags and headers through toSource. A source reset sends the window back to row 0. Source data
 * changes are clipped to the window and re-emitted in screen rows. setTop, setCapacity and
 * sourceReset each emit topChanged, so a view can bring its scroll bar in line.
 */
#include "widgets/ScreenRows.h"

ScreenRows::ScreenRows(QAbstractItemModel* source, QObject* parent) : QAbstractTableModel(parent), source_(source) {
  connect(source, &QAbstractItemModel::modelReset, this, &ScreenRows::sourceReset);
  connect(source, &QAbstractItemModel::dataChanged, this, &ScreenRows::sourceDataChanged);
}

void ScreenRows::setTop(int top) {
  top = qBound(0, top, maxTop());
  if (top == top_) return;
  const int before = rowCount();
  top_ = top;
  // The count changes only when the old top no longer fitted, as after source rows went away
  // without a reset; views are then reset. Otherwise the same screen rows now show other source
  // rows, so every cell is reported changed.
  if (rowCount() != before) {
    beginResetModel();
    endResetModel();
  } else if (before > 0) {
    emit dataChanged(index(0, 0), index(before - 1, columnCount() - 1));
  }
  emit topChanged(top_);
}

void ScreenRows::setCapacity(int rows) {
  rows = qMax(1, rows);
  if (rows == capacity_) return;
  beginResetModel();
  capacity_ = rows;
  // A larger capacity can lower maxTop. With 10 rows, top 6 and capacity going from 4 to 6, top
  // becomes 4.
  top_ = qBound(0, top_, maxTop());
  endResetModel();
  emit topChanged(top_);
}

int ScreenRows::toScreen(int sourceRow) const {
  const int r = sourceRow - top_;
  return r >= 0 && r < rowCount() ? r : -1;
}

void ScreenRows::sourceReset() {
  beginResetModel();
  top_ = 0;
  endResetModel();
  emit topChanged(top_);
}

void ScreenRows::sourceDataChanged(const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
  // Clips the change to the window. With top 5 and 4 rows on screen, source rows 3 to 6 give
  // screen rows 0 to 1.
  const int first = qMax(from.row(), top_);
  const int last = qMin(to.row(), top_ + rowCount() - 1);
  if (first > last) return;
  emit dataChanged(index(first - top_, from.column()), index(last - top_, to.column()), roles);
}

int ScreenRows::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Never more than capacity and never negative: 3 source rows with capacity 10 give 3.
  return qBound(0, total() - top_, capacity_);
}

int ScreenRows::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !source_ ? 0 : source_->columnCount();
}

QVariant ScreenRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !source_) return {};
  return source_->data(source_->index(toSource(index.row()), index.column()), role);
}

bool ScreenRows::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !source_) return false;
  return source_->setData(source_->index(toSource(index.row()), index.column()), value, role);
}

Qt::ItemFlags ScreenRows::flags(const QModelIndex& index) const {
  if (!index.isValid() || !source_) return Qt::NoItemFlags;
  // Every row on screen can be dragged (the grid drags its current row).
  return source_->flags(source_->index(toSource(index.row()), index.column())) | Qt::ItemIsDragEnabled;
}

QVariant ScreenRows::headerData(int section, Qt::Orientation o, int role) const {
  if (!source_) return {};
  // Row headers show the 1-based source row, so screen row 0 at top 20 reads 21.
  if (o == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(toSource(section) + 1) : QVariant();
  return source_->headerData(section, o, role);
}
