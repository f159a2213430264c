#pragma once
// frmDatabaseCheck "Database controle": the check's options. Start hands the
// ticked options to the track list's check and closes the window when the
// check has ended; an error (also a refusal before the check walked) leaves
// it open with its ticks. Closing it during a check ends the check after the
// track at hand.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QPushButton;
class TrackListWindow;

class DatabaseCheckWindow : public QDialog {
  Q_OBJECT
 public:
  explicit DatabaseCheckWindow(QWidget* parent = nullptr);

  void start();  // cmdStart

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void checkEnded(bool failed);
  void listGoing();
  QCheckBox* chkDatabase_;
  QCheckBox* chkFiles_;
  QCheckBox* chkTime_;
  QPushButton* cmdStart_;
  QPushButton* cmdQuit_;
  QPointer<TrackListWindow> list_;  // the list whose check this window started
};
