#pragma once
// frmCheckNum: the small progress window of the start-up numbering.
#include <QWidget>

class QLabel;
class QProgressBar;

class CheckNumWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CheckNumWindow(QWidget* parent = nullptr);
  QProgressBar* bar() const { return barStat_; }
  // Centres the window on its owner (the screen when there is none).
  void centreOn(QWidget* owner);

 private:
  QLabel* lblStat_;
  QProgressBar* barStat_;
};
