#pragma once
// frmLijst.ExporteerTags: writes the export log anew from the list, one line
// for every shown track that has a TAG code, in the grid's order, in the
// short or long form the settings choose. The new log replaces the old one
// only when it is complete, so a failure keeps the old log.
#include "platform/Database.h"
#include "platform/Query.h"

class TrackListWindow;

namespace tagexport {

// The tracks that get a line: the record source's tracks with a TAG code, in
// the grid's order (its sort, then the key).
Query exportQuery(const Query& recordSource);

// Writes the log of the export folder from the record source's tracks; with no
// line to write the old log is only removed. Returns the number of lines.
// Throws exportlog::ExportError when the log cannot be written or removed (the
// old log then stays), DbError when the tracks cannot be read.
qint64 writeLog(const Database& tracks, const Query& recordSource, const QString& exportFolder, bool extended);

// The whole operation, as toolbar button 10 runs it.
void exporteerTags(TrackListWindow& list);

}  // namespace tagexport
