#pragma once
// The four passes of the catalogue import runs (old or new format, new tracks
// or duplicates) differ only in what a profile names: the work table walked,
// how the catalogue path is read, which column step fills the track row, where
// the journal row takes its year, category and import time, and whether the
// long export line and the window's track-category choice apply.
#include "data/CatalogueColumns.h"
#include "core/CataloguePath.h"

#include <QString>

namespace importrun {

enum class ColumnStep {
  OldFormat,  // usage and weekday flags set, cue = intro, no carried columns
  NewFormat,  // every column the catalogue carries, copied
};

// Where a journal column takes its value from.
enum class JournalFrom {
  WorkRow,
  TrackRow,  // the track row as stored
};

// Where the journal row's import time comes from.
enum class JournalClock {
  TrackRow,    // the very value of the track row
  OwnReading,  // the clock read again for the journal row
};

struct PassProfile {
  catalogue::Format format;
  bool dupes;
  QString workTable;
  catpath::Form pathForm;
  ColumnStep columns;
  JournalFrom journalYear;
  JournalFrom journalType;
  JournalClock journalImport;
  bool longLines;          // the long export line when ExtendedExport is set
  bool importTypeApplies;  // the window's cobType choice sets Type
};

const PassProfile& passProfile(catalogue::Format f, bool dupes);

}  // namespace importrun
