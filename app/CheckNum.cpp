#include "app/CheckNum.h"

#include "app/CheckNumWindow.h"
#include "data/Databases.h"
#include "data/TrackNumbering.h"
#include "widgets/Messages.h"
#include "core/OwnConnections.h"
#include "core/Settings.h"
#include "widgets/Centring.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QProgressBar>

namespace numbering {

bool checkNum(QWidget* owner) {
  Database tracks = dbfiles::open(settings().databaseFolder, schema::DbFile::Tracks);
  const QVector<qint64> ids = unnumberedTracks(tracks);
  if (ids.isEmpty()) return true;
  // Before the window shows: a connection that could only read is opened
  // again, taking the side files over, or the refusal of the moment.
  ownconnections::forWriting(tracks);

  auto& reg = WindowRegistry::instance();
  auto* win = reg.get<CheckNumWindow>(wnd::kCheckNum);
  if (win) {
    centreOver(win, owner);
    win->bar()->setRange(0, static_cast<int>(ids.size()));
    win->bar()->setValue(0);
    reg.show(wnd::kCheckNum);
    // Paint only: the user cannot act while the numbering runs.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // The window closes however the run ends; the message about a full
  // numbering comes after it.
  bool full = false;
  QString fullText;
  try {
    numberTracks(tracks, ids, [&](qint64 done, qint64) {
      if (auto* w = qobject_cast<CheckNumWindow*>(reg.window(wnd::kCheckNum)))
        w->bar()->setValue(static_cast<int>(done));
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  } catch (const NumberingFull& e) {
    full = true;
    fullText = QString::fromUtf8(e.what());
  } catch (...) {
    reg.close(wnd::kCheckNum);
    throw;
  }
  reg.close(wnd::kCheckNum);
  if (full) msg::box(fullText, msg::Icon::Exclamation, msg::Buttons::Ok, QStringLiteral("Foutmelding"));
  return !full;
}

}  // namespace numbering
