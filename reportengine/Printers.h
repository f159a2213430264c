#pragma once
// The printers and the files a report's pages go to. The printer list comes
// from the system (CUPS through Qt), the default first. The environment
// variable QUARNEL_PRINTERS, when set, replaces it: empty means no printer at
// all, otherwise printer names joined by ","; a job to such a printer is
// written as a PDF file into the folder QUARNEL_PRINT_OUT, numbered 1.pdf,
// 2.pdf, ... in the order of the jobs.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QPainter;
class QPagedPaintDevice;

namespace report {

QStringList printers();  // the default first; empty: no printer is installed

// A print job or a file could not be written; the text says which and why.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Where one job's pages go. Files are written under a temporary name beside
// the target and take the target's name only when the job is complete, so an
// aborted or failed job leaves no half file.
class PageSink {
 public:
  virtual ~PageSink();
  // The painter of the current page; the first page begins at the first call.
  QPainter& painter();
  void newPage();
  // The job is complete: a file takes its name, a printer job is sent.
  void finish();
  // The job is dropped: nothing is left of it.
  void abort();

 protected:
  virtual QPagedPaintDevice* device() = 0;
  virtual void commit() = 0;
  virtual void discard() = 0;

 private:
  std::unique_ptr<QPainter> painter_;
  bool done_ = false;
};

// A PDF file at `path`; throws OutputError when its folder cannot be written.
std::unique_ptr<PageSink> pdfFile(const QString& path, const QPageLayout& layout, const QString& title);
// One job to a printer of printers(); throws OutputError when it cannot start.
std::unique_ptr<PageSink> printerJob(const QString& printer, const QPageLayout& layout, const QString& title);

}  // namespace report
