#pragma once
// A read-only grid model over rows read from the database (the performer's
// tracks on the tab "Statistieken").
#include "platform/Row.h"

#include <QAbstractTableModel>
#include <QVector>

class RowTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(QVector<Row> rows);
  const QVector<Row>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_.size(); }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVector<Row> rows_;
  QStringList columns_;
};
