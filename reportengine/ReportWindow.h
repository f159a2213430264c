#pragma once
// frmRapport: the preview of one run, a window of its own beside the program.
// Each run opens a new one. It shows the pages one at a time, laying each out
// as it is shown, and prints them as one job to the chosen printer or saves
// them as a PDF file; both lay out every page in steps with a progress bar, so
// the window stays responsive, and closing it during a job drops the job
// without leaving a file behind.
#include "reportengine/ReportRun.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace report {

class ReportWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ReportWindow(std::shared_ptr<const Report> report, QWidget* parent = nullptr);
  ~ReportWindow() override;

  const std::shared_ptr<const Report>& report() const { return report_; }
  int currentPage() const { return page_; }
  void showPage(int page);
  // A print job or PDF file is being written.
  bool busy() const { return job_ != nullptr; }

  void afdrukken();    // one job to the printer chosen in cobPrinter
  void opslaanPdf();   // asks for a file and writes the pages to it

 signals:
  void jobEnded(bool completed);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void startJob(std::unique_ptr<PageSink> sink);
  void stepJob();
  void endJob(bool completed);
  void updateControls();

  std::shared_ptr<const Report> report_;
  int page_ = 0;
  std::unique_ptr<PageWriter> job_;
  QTimer stepper_;

  QScrollArea* scroll_ = nullptr;
  QLabel* pagView_ = nullptr;
  QLabel* lblPagina_ = nullptr;
  QToolButton* cmdEerste_ = nullptr;
  QToolButton* cmdVorige_ = nullptr;
  QToolButton* cmdVolgende_ = nullptr;
  QToolButton* cmdLaatste_ = nullptr;
  QComboBox* cobPrinter_ = nullptr;
  QPushButton* cmdAfdrukken_ = nullptr;
  QPushButton* cmdOpslaanPdf_ = nullptr;
  QPushButton* cmdSluiten_ = nullptr;
  QProgressBar* prgVoortgang_ = nullptr;
};

// Opens a new preview of a prepared run, above `owner`'s top window.
ReportWindow* showPreview(std::shared_ptr<const Report> report, QWidget* owner = nullptr);

// Prepares a run and, when it can go on, shows its preview. Returns the
// failure otherwise; the caller decides what the user hears of it.
std::optional<Failure> run(const Request& request, QWidget* owner = nullptr);

}  // namespace report
