#pragma once
// frmLijst.ExporteerTags: writes the export log anew from the list, one line
// for every shown track that has a TAG code, in the grid's order, in the
// short or long form the settings choose. The new log replaces the old one
// only when it is complete, so a failure keeps the old log. It works on the
// list's record source and asks the list only to put its cursor on the first
// row, so it runs without the list's window.
#include "core/Database.h"
#include "core/Query.h"
#include "core/Settings.h"

#include <functional>

namespace tagexport {

// The tracks that get a line: the record source's tracks with a TAG code, in
// the grid's order (its sort, then the key).
Query exportQuery(const Query& recordSource);

// Writes the log of the export folder from the record source's tracks; with no
// line to write the old log is only removed; meanwhile it holds the track
// database's write lock, as a delivery of an export line does, so that the
// two never interleave. Returns the number of lines.
// Throws exportlog::ExportError when the log cannot be written or removed (the
// old log then stays), DbError when the tracks cannot be read.
qint64 writeLog(const Database& tracks, const Query& recordSource, const QString& exportFolder, bool extended);

// The whole operation, as toolbar button 10 runs it, on the list's record
// source, into the export folder and form the settings choose; once the log
// is written `toFirstRow` puts the list's cursor on its first row.
void exporteerTags(const Database& tracks, const Query& recordSource, const Settings& s,
                   const std::function<void()>& toFirstRow);

}  // namespace tagexport
