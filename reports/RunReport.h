#pragma once
// A report run of the print and statistics windows: a new preview, or, with
// no printer installed, the warning; every other failure shows nothing and
// goes to the log.
#include "reportengine/ReportRun.h"

class QWidget;

namespace reports {

// Returns true when a preview opened.
bool runReport(const report::Request& request, QWidget* owner);

}  // namespace reports
