#pragma once
// The rows of one work list (a table of work.mdb or work2.mdb) as a review
// grid shows them: "Kies" (Marker), "Artiest", "Titel", "Jaartal", "path".
// Rows are fetched a page at a time as the grid asks for them, so a
// catalogue of any size costs the same; a page that cannot be read is
// reported. A tick is written to its work row at once, and only its Marker
// column.
#include "data/PagedRows.h"
#include "core/Database.h"

#include <QAbstractTableModel>

class WorkListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { ColKies, ColArtiest, ColTitel, ColJaartal, ColPath, ColumnCount };
  static constexpr int kPageSize = 128;
  static constexpr int kMaxPages = 8;

  explicit WorkListModel(QObject* parent = nullptr);

  // The work file and table the grid shows; counts its rows.
  void setTable(const Database& work, const QString& table);
  // Counts the rows again and drops every page held.
  void refresh();

  // A column's stored value by row number; the work row's key.
  QVariant value(int row, int column) const;
  qint64 idAt(int row) const;

  // Ticks or clears "Kies" of a row; false when the database refused it.
  bool setMarker(int row, bool tick);
  // While false the "Kies" cells take no ticks and show as disabled.
  void setTicksEnabled(bool enabled);
  bool ticksEnabled() const { return ticksEnabled_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  // Per row: the five columns, then id.
  PagedRows::Page readRows(int first, int count) const;

  Database db_;
  QString table_;
  int count_ = 0;
  bool ticksEnabled_ = true;
  PagedRows rows_;
};
