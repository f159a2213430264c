#pragma once
// frmConflict "Conflict-database": the artist conflict pairs of quarnel.mdb,
// one pair at a time, both names chosen from the performers of data.mdb as
// they stood when the window opened. The user browses, adds, changes and
// deletes pairs, opens the finder and prints the list. A changed pair, or a
// new one with a name chosen, is written when the window moves to another
// pair or closes.
#include "core/OwnConnections.h"
#include "reflists/RefLists.h"

#include <QVector>
#include <QWidget>

class DataControl;
class NameCombo;
class NavigationBar;
class QAction;

class ConflictWindow : public QWidget, public reflists::OwnerOfFindWindow {
  Q_OBJECT
 public:
  // Opens the pairs on the first one in Naam1 order; throws DbError when
  // quarnel.mdb or data.mdb or their tables cannot be opened.
  explicit ConflictWindow(QWidget* parent = nullptr);

  // The toolbar's actions: New, Delete, Save, Print.
  void nieuwItem();
  void wisItem();
  void bewaarItem();
  void afdrukken();

  // The finder's pick: the first pair, then the one with this id.
  void positionOn(qint64 id);
  // The finder closed without a pick: the pairs read again, on the first one.
  void refreshPairs();

  bool isClosing() const override { return closing_; }

  DataControl* dataControl() const { return data_; }
  QAction* button(int index) const;  // 1 to 6
  bool isAdding() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildLayout();
  void buttonClick(int index);
  void showRow();
  void setAdding(bool adding);

  DataControl* data_ = nullptr;
  NameCombo* combo1_ = nullptr;
  NameCombo* combo2_ = nullptr;
  NavigationBar* nav_ = nullptr;
  QVector<QAction*> buttons_;
  bool framed_ = false;
  bool closing_ = false;
  std::unique_ptr<ownconnections::Holder> holder_;
};
