#pragma once
// The audio-CD window's small windows: the bus-scan notice frmScan, the
// disc information frmDiscInfo and the recorder choice frmRecorder.
#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace cdwriter {
class CdWriter;
}

namespace audiocd {

// frmScan "Scan": shown while the recorders are looked for; no input, no
// frame buttons, the hourglass pointer.
class ScanNotice : public QDialog {
 public:
  explicit ScanNotice(QWidget* owner);
  // Shows the notice and paints its text at once.
  void showNow();
  QLabel* label() const { return Label1_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QLabel* Label1_;
};

// frmDiscInfo: what the recorder and the disc in it are, as text.
class DiscInfoDialog : public QDialog {
 public:
  DiscInfoDialog(const cdwriter::CdWriter& writer, QWidget* owner);
  // The text shown; pure, so that the window's view and this agree.
  static QString infoText(const cdwriter::CdWriter& writer);

 private:
  QPlainTextEdit* txtInfo_;
};

// frmRecorder: the recorders found; OK takes the chosen one.
class RecorderDialog : public QDialog {
 public:
  RecorderDialog(cdwriter::CdWriter& writer, QWidget* owner);

 private:
  void choose();
  cdwriter::CdWriter& writer_;
  QListWidget* lstRecorders_;
};

// The panel texts of a disc type and status; empty for a code outside the tables.
QString discTypeText(int type);
QString discStatusText(int status);

}  // namespace audiocd
