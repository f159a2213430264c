#pragma once
// The find window of one reference list (frmGenreList, frmTaalList, ...):
// the whole list in a read-only grid, sorted by name, in which the user
// picks an entry (double click or Enter); the pick puts the list's
// maintenance window on that entry and closes the find window. The performer
// list narrows as the user types the start of a name. Escape closes it, as
// its close box does.
#include "core/Database.h"
#include "reflists/RefLists.h"

#include <QWidget>

class QLineEdit;
class QTableView;
class RowTableModel;

class FindWindow : public QWidget {
  Q_OBJECT
 public:
  // Reads the list of data.mdb; throws DbError when it cannot be opened.
  explicit FindWindow(const reflists::RefList& list, QWidget* parent = nullptr);

  QTableView* grid() const { return grid_; }
  RowTableModel* model() const { return model_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void filter(const QString& typed);
  void pick(int row);

  const reflists::RefList& list_;
  Database reference_;
  RowTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit* txtZoek_ = nullptr;
  bool framed_ = false;
};
