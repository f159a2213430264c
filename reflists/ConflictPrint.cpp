/*
 * Prints every conflict pair through the report engine with the template kTemplate over the tracks
 * database; only a missing printer gives a warning box.
 */
#include "reflists/ConflictPrint.h"

#include "data/Databases.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "reportengine/ReportWindow.h"

namespace conflictprint {

void print(QWidget* owner) {
  // Every pair, in the order of the window's list.
  report::Request request;
  request.templateName = QLatin1String(kTemplate);
  request.databasePath = dbfiles::pathIn(settings().databaseFolder, schema::DbFile::Tracks);
  // id after Naam1 keeps pairs with the same first name in a fixed order.
  request.query = Query{QStringLiteral("Conflict"), {}, {}, QStringLiteral("[Naam1], [id]")};
  if (report::run(request, owner) == report::Failure::NoPrinter)
    msg::box(QStringLiteral("Er is geen printer geinstalleerd"), msg::Icon::Exclamation, msg::Buttons::Ok,
             QStringLiteral("Waarschuwing"));
}

}  // namespace conflictprint
