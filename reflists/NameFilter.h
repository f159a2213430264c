#pragma once
// The as-you-type filter of the find windows: the rows whose name starts with
// the typed text, trimmed of blanks, every typed character taken as itself
// (also "*", "?", "#", "[", '"', "%" and "_"), letters compared in the
// program's case-blind text order. The text is bound, never part of the SQL;
// the rows come in the order the database finds them.
#include "core/Query.h"

#include <QString>

namespace namefilter {

// Leading and trailing blanks (spaces only) removed.
QString trimBlanks(const QString& text);

// All rows of `table` whose `column` starts with the trimmed text; with an
// empty text, every row that has a value in the column.
Query startsWith(const QString& table, const QString& column, const QString& typed);

}  // namespace namefilter
