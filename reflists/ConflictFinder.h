#pragma once
// frmConfList "Conflictenlijst": every conflict pair in a read-only grid,
// narrowed as the user types the start of a name in the column chosen with
// "Naam 1" or "Naam 2" (the choice counts from the next change of the text).
// A pick (double click or Enter) puts the conflict window on that pair and
// closes the finder; a close without a pick makes the conflict window read
// its pairs again. Escape closes it, as its close box does.
#include "core/Database.h"
#include "core/OwnConnections.h"

#include <QWidget>

class QLineEdit;
class QRadioButton;
class QTableView;
class RowTableModel;

class ConflictFinder : public QWidget {
  Q_OBJECT
 public:
  // Reads the pairs of quarnel.mdb; throws DbError when it cannot be opened.
  explicit ConflictFinder(QWidget* parent = nullptr);

  QTableView* grid() const { return grid_; }
  RowTableModel* model() const { return model_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void search(const QString& typed);
  void pick(int row);

  Database tracks_;
  RowTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit* txtZoek_ = nullptr;
  QRadioButton* optNaam1_ = nullptr;
  QRadioButton* optNaam2_ = nullptr;
  bool picked_ = false;  // this opening ended in a pick
  bool closed_ = false;
  bool framed_ = false;
  std::unique_ptr<ownconnections::Holder> holder_;
};
