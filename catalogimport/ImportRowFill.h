#pragma once
// One work row of a catalogue import turned into its track row and its journal
// row, by the pass's profile. Values pass from the work row as they stand
// (the database's column types decide how they are stored); a column the work
// row lacks is not written, so it keeps the table's default.
#include "catalogimport/PassProfile.h"
#include "core/Row.h"

#include <QString>
#include <optional>

namespace importrun {

// The track row of a work row, without tracknr and TrackID (the store gives
// those): identity, path, year and year category, reference names, lengths
// and cue points, usage, category and scheduling columns, import time (as
// stored: syncjournal::storedDateTime). importType is the window's cobType
// choice (0 as on the catalogue, 1 Hits, 2 Classics, 3 Bewaartracks), used
// where the profile applies it.
Row trackRow(const Row& work, const PassProfile& p, const QString& targetPath, int importType,
             const QString& importStamp);

// The columns of a stored track's journal row that the pass takes from
// elsewhere than the stored track: the year, category and import time where
// the profile says. Every other column is the stored track's.
Row journalOwnColumns(const Row& work, const PassProfile& p, const QString& journalStamp);

// The year category of a catalogue year: a number, or a numeric text, rounded
// to a whole year; none for no year, a text that is no number, or a year from
// 2030 on.
std::optional<int> catalogueYearCategory(const QVariant& jaartal);

// The work row's reference names, in the order they are looked up.
struct ReferenceColumn {
  const char* workColumn;
  const char* trackColumn;
};
const ReferenceColumn* referenceColumns();  // taal, tempo, genre
constexpr int kReferenceColumnCount = 3;

// "<Artiest> - <Titel>: <reden>" for the run's closing notice.
QString problemLine(const Row& work, const QString& reason);

}  // namespace importrun
