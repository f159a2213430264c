#pragma once
// frmSplash: the splash window at start and the about window of the main
// toolbar. A click anywhere closes it.
#include <QWidget>

class QLabel;

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);
  static QString versionText();  // "Versie 1.0.0"
  static QPixmap picture();       // also the program's window icon

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* lblVersion_ = nullptr;
};
