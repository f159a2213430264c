#pragma once
// Stored values as the program shows them to a user, on screen and on paper:
// whole numbers in decimal without grouping, a single-precision number (BPM)
// in its shortest form with the locale's decimal separator, a date in the
// locale's short form followed by the time unless it is midnight.
#include <QString>
#include <QVariant>

namespace display {

QString text(const QVariant& value);
QString date(const QVariant& value);
// The shortest text of a single-precision value with the locale's decimal separator.
QString single(double value);

}  // namespace display
