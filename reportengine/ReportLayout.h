#pragma once
// Laying out the pages of one run. Each kind of template has its layout; a
// page is laid out only when it is painted (shown, printed or written), so a
// long list costs nothing until its pages are asked for.
#include "reportengine/ReportData.h"
#include "reportengine/ReportTemplate.h"

#include <QDateTime>
#include <memory>

class QPainter;

namespace report {

class Layout {
 public:
  virtual ~Layout() = default;
  virtual int pageCount() const = 0;
  // Paints page `page` (from 0) onto a painter whose device is the whole sheet.
  virtual void paint(QPainter& painter, int page) const = 0;
};

// The layout of a template's kind over its rows; the template and rows must outlive it.
std::unique_ptr<Layout> makeLayout(const Template& t, const RowSet& rows, const QDateTime& printedAt);

}  // namespace report
