#include "editor/TrackCard.h"

#include "data/Databases.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "reportengine/ReportWindow.h"

namespace trackcard {

void print(qint64 id, QWidget* owner) {
  // The track by its key: one card, the one shown, as it is stored.
  report::Request request;
  request.templateName = QLatin1String(kTemplate);
  request.databasePath = dbfiles::pathIn(settings().databaseFolder, schema::DbFile::Tracks);
  request.query = Query{QStringLiteral("Audio"), QStringLiteral("id = ?"), {id}, {}};
  if (report::run(request, owner) == report::Failure::NoPrinter)
    msg::box(QStringLiteral("Er is geen printer geinstalleerd"), msg::Icon::Exclamation, msg::Buttons::Ok,
             QStringLiteral("Waarschuwing"));
}

}  // namespace trackcard
