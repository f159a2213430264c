#pragma once
// The maintenance window of one reference list (frmGenres, frmTalen,
// frmTempos, frmUitvoerders, frmStemmen, frmFades): one entry at a time in
// boxes bound to the table, a navigation bar through the list in name order,
// and a toolbar to add, delete, find, close and save. A name is changed by
// typing over it; the data control writes it when the window moves to
// another entry or closes. Closing makes an open editor read its list of
// this table again.
#include "reflists/RefLists.h"

#include <QVector>
#include <QWidget>

class DataControl;
class NavigationBar;
class QAction;
class QLineEdit;

class MaintenanceWindow : public QWidget, public reflists::OwnerOfFindWindow {
  Q_OBJECT
 public:
  // Opens the list of data.mdb on its first entry; throws DbError when the
  // file or its table cannot be opened.
  explicit MaintenanceWindow(const reflists::RefList& list, QWidget* parent = nullptr);

  // The toolbar's actions: New, Delete, Save.
  void nieuw();
  void wis();
  void bewaar();
  // A pick of the find window: the first entry, then the one with this id
  // (the first entry stays when it is gone).
  void positionOn(qint64 id);

  bool isClosing() const override { return closed_; }

  const reflists::RefList& list() const { return list_; }
  DataControl* dataControl() const { return data_; }
  QAction* button(int index) const;  // 1 to 5
  bool isAdding() const;             // the toolbar's state

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  void buttonClick(int index);
  void showFind();
  void showRow();
  void setAdding(bool adding);
  void upperCaseName();
  bool holdsUntypedDefault(int box) const;
  bool step(const std::function<void()>& move);

  const reflists::RefList& list_;
  DataControl* data_ = nullptr;
  QVector<QLineEdit*> boxes_;  // in the order of list_.boxes
  QVector<QAction*> buttons_;
  NavigationBar* nav_ = nullptr;
  bool framed_ = false;
  bool closed_ = false;
};
