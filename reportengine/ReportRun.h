#pragma once
// One run of a report: a template from rep/ over the rows of one database
// file. A run checks, in this order, that a printer is installed, that the
// template is there and sound, and that the data can be read and holds rows;
// each failure has its kind, so that every caller keeps its own handling
// (a message for one, silence for another). The rows are read as the run
// starts, every one of them, and the read ends before the preview shows: other
// stations share the database files, and a read left open while the user looks
// at the preview would hold their commits off (a network folder). Only a run
// over a file of the station's own (the print database) in WAL mode reads its
// rows, from the state of the file at its start, as their pages are laid out.
// Pages are laid out when they are shown, printed or written.
#include "core/Query.h"
#include "reportengine/Printers.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportTemplate.h"

#include <QDateTime>
#include <QPageLayout>
#include <memory>
#include <optional>

class QPainter;

namespace report {

enum class Failure {
  NoPrinter,        // no printer is installed
  TemplateMissing,  // rep/<name> is not there or cannot be read
  TemplateInvalid,  // not a sound template, or its columns do not fit the table
  DataMissing,      // the database file or its table cannot be read
  NoRows,           // the query holds no row
};

struct Request {
  QString templateName;  // a file name in the program folder's rep/, e.g. "quarnel-track.rpt"
  QString databasePath;  // the one database file the report reads
  Query query;           // bound condition and order; the table is the template's
  bool readOnly = false;  // read the file through a connection that can never write it
  // The file is the station's own, which no other station opens (the print
  // database): in WAL mode its rows are read as their pages are laid out, in
  // a read that lasts while the run is kept. Any other file is read whole.
  bool stationsOwnFile = false;
};

class Report {
 public:
  Report(Template t, RowSet rows);
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  const Template& layoutTemplate() const { return template_; }
  const RowSet& rows() const { return rows_; }
  QString title() const { return template_.title; }
  int pageCount() const { return layout_->pageCount(); }
  // Paints one page (from 0) on a painter whose device is the whole sheet.
  void paintPage(QPainter& painter, int page) const { layout_->paint(painter, page); }
  // The sheet: the template's paper and orientation, painted to its edges.
  QPageLayout pageLayout() const;

 private:
  Template template_;
  RowSet rows_;
  std::unique_ptr<Layout> layout_;
};

struct Prepared {
  std::shared_ptr<const Report> report;  // set when the run can go on
  std::optional<Failure> failure;
  QString detail;  // what was wrong, in words
};

// <program folder>/rep/<name>
QString templatePath(const QString& name);

// Checks printers, template and data, and reads the rows.
Prepared prepare(const Request& request);

// Lays out and writes every page of a run, one page per step, so that a
// window can stay responsive and show progress; finish() completes the job,
// destroying the writer before that drops it without leaving anything behind.
class PageWriter {
 public:
  PageWriter(std::shared_ptr<const Report> report, std::unique_ptr<PageSink> sink);
  ~PageWriter();
  bool atEnd() const { return next_ >= report_->pageCount(); }
  void step();  // writes the next page
  int done() const { return next_; }
  int total() const { return report_->pageCount(); }
  void finish();  // writes what is left, then completes the file or job

 private:
  std::shared_ptr<const Report> report_;
  std::unique_ptr<PageSink> sink_;
  int next_ = 0;
  bool finished_ = false;
};

// The whole run at once (no window): as a PDF file, or as one job to a printer.
void writePdf(std::shared_ptr<const Report> report, const QString& path);
void print(std::shared_ptr<const Report> report, const QString& printer);

}  // namespace report
