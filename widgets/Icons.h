#pragma once
// Pictures for buttons that the standard style has none for, or none clear
// enough: the icon theme's own when the desktop has one, else the program's
// own drawing, sharp at every size.
#include <QIcon>

namespace icons {

// A printer with a sheet coming out: printing.
QIcon printer();
// Bars over an axis: a chart.
QIcon chart();
// A sheet with a plus: a new entry. Always the program's own drawing.
QIcon newEntry();
// A waste bin: the entry deleted. Always the program's own drawing.
QIcon deleteEntry();

}  // namespace icons
