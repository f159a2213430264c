#pragma once
// The row of a track an audio-file import adds: the 48 columns the import
// writes (TAG code and track number come when it is stored), in the order the
// import fills them.
#include "fileimport/FileValues.h"
#include "fileimport/RunSettings.h"
#include "core/Row.h"

#include <QDateTime>
#include <optional>

namespace audioimport {

// The folder and the file name joined with one '/'.
QString trackPath(const QString& folder, const QString& fileName);

// The destination folder as the export line names it: without a trailing '/'
// (the root stays "/").
QString exportFolder(const QString& folder);

// A length that could not be read leaves LengteMin and LengteSec to the table;
// a year from 2030 on has no year category (Null). The path names the file by
// its stored name (a name that is not UTF-8 in its readable spelling).
Row importedTrackRow(const RunSettings& s, const FileValues& v, const QString& fileName,
                     std::optional<qint64> lengthMs, const QDateTime& now);

}  // namespace audioimport
