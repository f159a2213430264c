#pragma once
// The two dialogs that run the recorder: frmWriteDisc (speed, Write, Close,
// progress) and frmEraseDisc (Quick or Full, Erase, Close, progress). The
// start button is off without a recorder, and nothing closes a dialog while
// its run is under way: a stopped burn ruins the disc.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace cdwriter {
class CdWriter;
}

namespace audiocd {

class RunDialog : public QDialog {
  Q_OBJECT
 public:
  bool running() const { return running_; }
  QProgressBar* bar() const { return barProgress_; }

 protected:
  RunDialog(cdwriter::CdWriter& writer, const QString& name, const QString& title, QWidget* owner);
  // Lays out the dialog's own choices above the shared buttons and bar.
  void finishLayout(QWidget* choices, QPushButton* start);
  // Starts the run through `call`; a refusal (an error within the call)
  // leaves the dialog as it was.
  void startRun(const std::function<void()>& call, const QString& runningText);
  virtual void setChoicesEnabled(bool on) = 0;
  virtual QString endText(bool ok) const = 0;

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

  cdwriter::CdWriter& writer_;

 private:
  void finishRun(bool ok);
  void setIdle(bool idle);

  QPushButton* start_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QProgressBar* barProgress_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  bool running_ = false;
};

// frmWriteDisc: writes the writer's track list.
class WriteDiscDialog : public RunDialog {
  Q_OBJECT
 public:
  WriteDiscDialog(cdwriter::CdWriter& writer, QWidget* owner);
  // Fills Combo1 with "Max" and the recorder's speeds, "Max" chosen.
  void loadSpeedCombo1();
  // The progress display: the percentage of the write under way.
  void operationProgress(int percent);

 protected:
  void setChoicesEnabled(bool on) override;
  QString endText(bool ok) const override;

 private:
  QComboBox* Combo1_ = nullptr;
};

// frmEraseDisc: erases the disc; its bar follows the window's erase progress.
class EraseDiscDialog : public RunDialog {
  Q_OBJECT
 public:
  EraseDiscDialog(cdwriter::CdWriter& writer, std::function<int()> eraseProgress, QWidget* owner);

 protected:
  void setChoicesEnabled(bool on) override;
  QString endText(bool ok) const override;

 private:
  QRadioButton* optQuick_ = nullptr;
  QRadioButton* optFull_ = nullptr;
};

}  // namespace audiocd
