#pragma once
// frmStat "Statistieken": runs one of four graphs of the whole track
// database (year categories, languages, genres, tempos), each click a new
// preview. The window holds nothing but its choice.
#include <QWidget>

class QPushButton;
class QRadioButton;

class StatisticsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit StatisticsWindow(QWidget* parent = nullptr);

  // cmdStat: the chosen option's graph over <DatabaseFolder>/quarnel.mdb.
  void genereer();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QRadioButton* optJaar_ = nullptr;
  QRadioButton* optTaal_ = nullptr;
  QRadioButton* optGenre_ = nullptr;
  QRadioButton* optTempo_ = nullptr;
  QPushButton* cmdStat_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  bool framed_ = false;
};
