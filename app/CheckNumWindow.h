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

 private:
  QLabel* lblStat_;
  QProgressBar* barStat_;
};
