/*
 * Holds the four fixed pass profiles and picks one by format and dupes flag. Each profile is a
 * function-local static built on first use, so the returned reference stays valid for the
 * program's life. Both dupes passes name the same dupesTable.
 */
#include "catalogimport/PassProfile.h"

namespace importrun {

using catalogue::Format;

const PassProfile& passProfile(Format f, bool dupes) {
  // The positional order follows the struct: format, dupes, workTable, pathForm, columns,
  // journalYear, journalType, journalImport, longLines, importTypeApplies.
  static const PassProfile oldTracks{Format::Old,           false,
                                     catalogue::newTracksTable(Format::Old),
                                     catpath::Form::Old,    ColumnStep::OldFormat,
                                     JournalFrom::WorkRow,  JournalFrom::TrackRow,
                                     JournalClock::OwnReading,
                                     true,                  true};
  static const PassProfile oldDupes{Format::Old,           true,
                                    catalogue::dupesTable(),
                                    catpath::Form::Old,    ColumnStep::OldFormat,
                                    JournalFrom::TrackRow, JournalFrom::WorkRow,
                                    JournalClock::OwnReading,
                                    false,                 false};
  static const PassProfile newTracks{Format::New,          false,
                                     catalogue::newTracksTable(Format::New),
                                     catpath::Form::New,   ColumnStep::NewFormat,
                                     JournalFrom::WorkRow, JournalFrom::WorkRow,
                                     JournalClock::TrackRow,
                                     true,                 false};
  static const PassProfile newDupes{Format::New,           true,
                                    catalogue::dupesTable(),
                                    catpath::Form::New,    ColumnStep::NewFormat,
                                    JournalFrom::TrackRow, JournalFrom::WorkRow,
                                    JournalClock::OwnReading,
                                    false,                 false};
  // A dupes value of false selects the new-tracks profile of the chosen format.
  if (f == Format::Old) return dupes ? oldDupes : oldTracks;
  return dupes ? newDupes : newTracks;
}

}  // namespace importrun
