#pragma once
// The track list as the other windows use it: the editor browses its query
// and order and has it show a stored track, the batch and the printing walk
// its rows. They find it through the window registry and see only this,
// never the list's class.
#include "core/Database.h"
#include "core/Query.h"

#include <QVector>

class TrackGridView;

class TrackListAccess {
 public:
  virtual ~TrackListAccess() = default;
  // The list's query with its filter and sort (its record source).
  virtual Query currentQuery() const = 0;
  // The ids of the rows in their places while the list keeps an order of its
  // own; empty while the rows follow the query's order.
  virtual QVector<qint64> shownOrder() const = 0;
  // The ids of the rows the list holds, in the list's order, as its last
  // refresh found them (or in the places it keeps): not a track added since.
  // Throws DbError, with the message to give, where the list lost them.
  virtual QVector<qint64> heldIds() const = 0;
  virtual const Database& tracks() const = 0;
  // The same for a window that writes the tracks (the batch): a list that
  // could only read them opens them again first once the station may write
  // them (ownconnections::forWriting). Throws DbError with the refusal of
  // the moment where they still cannot be written.
  virtual const Database& writableTracks() = 0;
  // How many rows the list shows.
  virtual int rowCount() const = 0;
  virtual TrackGridView* grid() const = 0;
  // Runs the list's query again, e.g. after a track was stored.
  virtual void refresh() = 0;
  // Puts the cursor on the row of this track, when it is on screen.
  virtual void positioneer(qint32 trackId) = 0;
  // Replaces the record source and runs it.
  virtual void setRecordSource(const Query& q) = 0;
};
