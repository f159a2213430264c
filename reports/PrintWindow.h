#pragma once
// frmPrint "Afdrukken": prints the rows the track list shows as a compact or
// a full list. A print copies the list into the print database (CopieerData,
// on a thread of its own) and runs the chosen list report over that file; the
// window's load makes the print database anew from its template.
#include "widgets/CloseAfterRun.h"

#include <QWidget>
#include <memory>

class ListCopy;
class QLabel;
class QPushButton;
class QRadioButton;
class TrackListAccess;

class PrintWindow : public QWidget, public CloseAfterRun {
  Q_OBJECT
 public:
  explicit PrintWindow(QWidget* parent = nullptr);
  ~PrintWindow() override;

  // cmdPrint: copies the list, then runs the report.
  void printRequest();
  // A copy of the list is under way.
  bool copying() const;
  // A close during the copy: the window closes when the copy has ended.
  bool closesAfterRun() const override { return closeAfterCopy_; }

 signals:
  // A print request has ended: a preview shown, a message given, or nothing.
  void requestEnded();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void build();
  // CopieerData: starts the copy; false when there is nothing to copy (the
  // window then closes) or the list cannot be had.
  bool copieerData();
  TrackListAccess* trackList(QString* cause) const;
  void copyEnded(bool copied, const QString& cause);
  void copyFailed(const QString& cause);
  void runReport();
  void closeWindow();

  QRadioButton* optComp_ = nullptr;
  QRadioButton* optFull_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QPushButton* cmdPrint_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  QString datPrint_;  // the print database the copy fills and the report reads
  std::unique_ptr<ListCopy> copy_;
  bool closeAfterCopy_ = false;
  bool framed_ = false;
};
