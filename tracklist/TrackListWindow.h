#pragma once
// frmLijst "Tracklijst": the program's current selection of tracks.
#include "platform/Database.h"
#include "platform/Query.h"

#include <QWidget>

class TrackListWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TrackListWindow(QWidget* parent = nullptr);

  // The list's query with its filter and sort (its record source).
  Query currentQuery() const { return query_; }
  // Runs the list's query again, e.g. after the editor stored a track.
  void refresh();
  // Puts the grid's cursor on the first row whose id is trackId; nothing when none matches.
  void positioneer(qint32 trackId);
  const Database& tracks() const { return tracks_; }

 private:
  Database tracks_;
  Query query_;
};
