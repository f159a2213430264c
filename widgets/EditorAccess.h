#pragma once
// The track editor as the other windows use it: the list asks it to show a
// track (or a new one) and hands over what its navigation bar browses; a
// reference list's maintenance window has its lists read again.
#include "core/Query.h"

#include <QString>
#include <QVector>
#include <optional>

// What the editor is asked to show, with everything it needs from the asker.
struct EditorRequest {
  // The stored track to show (Audio.id); none: a new, blank track.
  std::optional<qint32> trackId;
  // What the navigation bar walks: the list's query with its sort (by
  // performer when it has none), and the ids in their places while the list
  // keeps an order of its own.
  Query browse;
  QVector<qint64> shownOrder;
};

class EditorAccess {
 public:
  virtual ~EditorAccess() = default;
  // Reads this reference table's list again, in name order.
  virtual void reloadList(const QString& table) = 0;
};

// Shows the editor on what the request asks. An editor that is open only
// comes to the front: it keeps the track it shows, and a save writes to that.
void showEditor(const EditorRequest& request);

// A maintenance window of a reference table closes: the editor reads that
// table's list again when the editor is open; a closed editor is left closed
// (it reads every list when it next loads).
void requeryEditorList(const QString& table);
