#pragma once
// frmSetup "Programmainstellingen": the folders, switches, hour defaults and
// player settings of quarnel.ini, and the maintenance tools. Only Save writes
// the settings file; the device, the callback mode and the two hour values
// change the settings record at once.
#include "app/MaintenanceTools.h"
#include "widgets/CloseAfterRun.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class FolderSelect;
class LedSpin;
class LedText;
class SpinButton;

class SetupWindow : public QWidget, public CloseAfterRun {
  Q_OBJECT
 public:
  explicit SetupWindow(QWidget* parent = nullptr);

  // Writes sections Files, Audio Players, Defaults and Export.
  void bewaar();
  // Counts the sound outputs and sets the card spin's range.
  void vulKaart();
  // Shows the name of a callback mode; other numbers leave the display as it is.
  void toonCall(int mode);

  bool isRunning() const { return running_; }
  bool closesAfterRun() const override { return closeAfterRun_; }
  // Leaves the window (the frame too when it stands in the main window).
  void closeWindow();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QWidget* buildFilesTab();
  QWidget* buildDefaultsTab();
  QWidget* buildSoundTab();
  QWidget* buildTools1Tab();
  QWidget* buildTools2Tab();
  void load();
  void chooseFolder(QLineEdit* box, const QString& instruction);
  void save();
  // Runs a tool with the buttons locked and the gauge moving; a close during
  // the run stops it after the current batch.
  void runLocked(const std::function<void(const maintenance::Progress&)>& work);
  void connectTool(QPushButton* button, maintenance::Tool tool);

  QTabWidget* tabSetup_;
  QLineEdit* txtDataBasePath_;
  QLineEdit* txtExportPath_;
  QLineEdit* txtSync_;
  FolderSelect* isFolder_;
  LedSpin* ledClas_;
  LedSpin* ledHits_;
  QCheckBox* chkLijst_;
  QCheckBox* chkExport_;
  QCheckBox* chkLongExport_;
  QCheckBox* chkSync_;
  LedSpin* ledBuffers_;
  LedSpin* ledBuffSize_;
  LedText* ledCallback_;
  SpinButton* updCallBack_;
  LedText* ledCard_;
  SpinButton* updCard_;
  QProgressBar* barStat_;
  QList<QWidget*> lockedWhileRunning_;
  bool running_ = false;
  bool stopRequested_ = false;
  bool closeAfterRun_ = false;
  bool framed_ = false;
};
