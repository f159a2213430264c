#pragma once
// frmAudioCDWriter "Audio CD": gathers tracks dragged from the track list's
// grid into an audio CD of at most 99 tracks, shows its estimated size and
// the disc in the recorder, and hands the tracks to the write and erase
// dialogs. A top-level window that stays above the others from the end of
// its load until it closes; its load finds the recorders.
#include "cdwriter/CdWriter.h"
#include "reports/AudioCdCompilation.h"
#include "reports/AudioCdLayout.h"
#include "widgets/TrackTaking.h"

#include <QMainWindow>
#include <memory>

namespace audiocd {
class ScanNotice;
class WriteDiscDialog;
class EraseDiscDialog;
}  // namespace audiocd

class AudioCdWindow : public QMainWindow, public TrackTaker {
  Q_OBJECT
 public:
  explicit AudioCdWindow(QWidget* parent = nullptr);  // the load
  ~AudioCdWindow() override;

  // Public members of the window.
  qint16 driveNum() const { return driveNum_; }
  qint16 error() const { return error_; }
  qint16 operationProgressFlag() const { return operationProgress_; }
  qint16 eraseProgress() const { return eraseProgress_; }
  qint16 writeProgress() const { return writeProgress_; }
  cdwriter::CdWriter* writer() const { return AudioCDWriter1_.get(); }
  int trackCount() const { return compilation_.count(); }

  void refreshDiskInfo();
  void eraseDisc();
  void writeDisc();
  void refreshTrackList();

  // A drop on the track list from `source`: only the track list's grid adds
  // its current row.
  void dropFrom(QObject* source);
  // The track list's tracks handed over from the keyboard or its menu: each
  // added as a drop adds it, until the compilation is full.
  int room() const override;
  void takeTracks(const QStringList& paths) override;

  const audiocd::Controls& controls() const { return c_; }
  audiocd::WriteDiscDialog* writeDialog() const { return writeDialog_; }
  audiocd::EraseDiscDialog* eraseDialog() const { return eraseDialog_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectControls();
  void onErrorEx(int code, const QString& text);
  void onOperationProgress(int percent);
  void upClick();
  void dnClick();
  void deleteClick();
  void deleteAllClick();
  void rebuildListView();
  void showEstimate(qint64 bytes, bool bar, bool text);
  void setBar(audiocd::Shape* bar, qint64 bytes);
  void releaseWriter();
  static bool isTrackGrid(QObject* source);

  audiocd::Controls c_;
  audiocd::Compilation compilation_;
  std::unique_ptr<cdwriter::CdWriter> AudioCDWriter1_;
  audiocd::ScanNotice* frmScan_ = nullptr;
  audiocd::WriteDiscDialog* writeDialog_ = nullptr;
  audiocd::EraseDiscDialog* eraseDialog_ = nullptr;
  qint16 driveNum_ = 0;
  qint16 error_ = 0;
  qint16 operationProgress_ = 0;
  qint16 eraseProgress_ = 0;
  qint16 writeProgress_ = 0;
};
