#pragma once
// The rows of the track list that are on screen: a window of a few rows onto
// the list's model, starting at a top row. The grid shows only these, so that
// nothing in it grows with the number of tracks in the list.
#include <QAbstractTableModel>
#include <QPointer>

class ScreenRows : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ScreenRows(QAbstractItemModel* source, QObject* parent = nullptr);

  QAbstractItemModel* source() const { return source_; }
  int top() const { return top_; }
  int capacity() const { return capacity_; }
  int total() const { return source_ ? source_->rowCount() : 0; }
  // The highest top row that still fills the screen.
  int maxTop() const { return qMax(0, total() - capacity_); }

  void setTop(int top);          // kept within 0..maxTop()
  void setCapacity(int rows);    // rows that fit on screen
  int toSource(int screenRow) const { return top_ + screenRow; }
  int toScreen(int sourceRow) const;  // -1 when not on screen

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 signals:
  void topChanged(int top);

 private:
  void sourceReset();
  void sourceDataChanged(const QModelIndex& from, const QModelIndex& to, const QList<int>& roles);

  QPointer<QAbstractItemModel> source_;
  int top_ = 0;
  int capacity_ = 1;
};
