#pragma once
// frmCddBSetup "CddB instellingen": section CDDB of the settings file. Saved
// values reach the settings record at once.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class LedSpin;

class CddbSetupWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CddbSetupWindow(QWidget* parent = nullptr);

 private:
  void save();
  QCheckBox* chkCddB_;
  QLineEdit* txtServer_;
  QLineEdit* txtMail_;
  LedSpin* ledTimeOut_;
};
