#pragma once
// What a catalogue row becomes in the work lists: the columns the reading
// writes, each by the rule of its format. The old format copies every value
// as it stands (only the performer loses its blanks); the new format puts a
// reading default in place of a value that is missing.
#include "data/CatalogueColumns.h"
#include "core/Row.h"

#include <QString>

namespace filing {

// Removes spaces, and nothing else, from both ends.
QString trimBlanks(const QString& s);

// The performer and title the filing rules compare: trimmed of spaces, a
// missing value taken as empty text.
QString performerOf(const Row& catalogueRow);
QString titleOf(const Row& catalogueRow);

// The values of a work row for a catalogue row: Marker first (-1 for a new
// track, 0 for a duplicate), then the columns of catalogue::workColumns.
QVariantList workValues(const Row& catalogueRow, catalogue::Format f, bool duplicate, int currentYear);

// The same as a row, under the work columns' names.
Row workRow(const Row& catalogueRow, catalogue::Format f, bool duplicate, int currentYear);

}  // namespace filing
