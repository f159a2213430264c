#pragma once
// What the track list hands to the editor, and the program-wide values that
// live beside the settings record.
#include "platform/Query.h"

#include <QString>

namespace handover {

// The list's query without its sort; the list keeps it current.
Query& listQuery();
// Audio.id of the track picked in the list.
qint32& selectedTrackId();
// The editor starts a blank track.
bool& newTrackMode();

// The database check's options: set by its options window when a check
// starts, read only by the check. All off when the program starts.
bool& checkMissingData();
bool& checkMissingFiles();
bool& checkTrackLengths();

}  // namespace handover

// The characters the number-only input boxes accept.
const QString& numeralChars();
