#include "tracklist/TrackListWindow.h"

#include "app/Settings.h"
#include "data/Databases.h"
#include "data/HandOver.h"

TrackListWindow::TrackListWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmLijst"));
  setWindowTitle(QStringLiteral("Tracklijst"));
  tracks_ = dbfiles::open(settings().databaseFolder, schema::DbFile::Tracks);
  query_.table = QStringLiteral("Audio");
  query_.orderBy = QStringLiteral("Artiest");
  handover::listQuery() = Query{QStringLiteral("Audio"), {}, {}, {}};
}

void TrackListWindow::refresh() {}

void TrackListWindow::positioneer(qint32) {}
