/*
 * Prepares the request, then opens its preview or warns that no printer is installed. Any other
 * failure logs the template name and the detail, and returns false.
 */
#include "reports/RunReport.h"

#include "widgets/Messages.h"
#include "reportengine/ReportWindow.h"

#include <QDebug>

namespace reports {

bool runReport(const report::Request& request, QWidget* owner) {
  const report::Prepared p = report::prepare(request);
  if (p.report) {
    report::showPreview(p.report, owner);
    return true;
  }
  if (p.failure == report::Failure::NoPrinter) {
    msg::box(QStringLiteral("Er is geen printer geinstalleerd"), msg::Icon::Exclamation, msg::Buttons::Ok,
             QStringLiteral("Waarschuwing"));
  } else {
    qWarning().noquote() << "Rapport" << request.templateName << "niet getoond:" << p.detail;
  }
  return false;
}

}  // namespace reports
