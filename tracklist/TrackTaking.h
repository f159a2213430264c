#pragma once
// The two small interfaces between the track list and a window that takes
// its tracks by their sound files (the audio-CD window). Each finds the other
// through the window registry and sees only these, never the other's class.
#include <QString>
#include <QStringList>

class QObject;

// The track list, as a window that takes its tracks sees it.
class TrackListSource {
 public:
  virtual ~TrackListSource() = default;
  // The grid whose rows are tracks: the one source a drag of a track comes from.
  virtual const QObject* trackGrid() const = 0;
  // The sound-file path of the grid's current row; empty when there is none.
  virtual QString currentPath() const = 0;
};

// A window that takes tracks: the list's "Toevoegen aan Audio CD" hands it
// the marked tracks of the list, or else its current track.
class TrackTaker {
 public:
  virtual ~TrackTaker() = default;
  // How many more tracks it takes now.
  virtual int room() const = 0;
  // Adds the tracks of these sound files in their order, each as a drop of
  // it would add it (and no more than a drop would).
  virtual void takeTracks(const QStringList& paths) = 0;
};
