#pragma once
// The conversions of the editor's texts to the numbers the track row stores.
// Each gives nothing for a text that is not a whole number (or, for the BPM, a
// number) within the target's range, so that the checks can say so before the
// fill writes anything.
#include <QString>
#include <optional>

namespace textnum {

std::optional<qint16> toInt16(const QString& text);
std::optional<qint32> toInt32(const QString& text);
// A number with "." or "," as decimal separator, kept at single precision:
// the value returned is the float's shortest decimal form.
std::optional<double> toSingle(const QString& text);

// The shortest text of a single-precision value with the locale's decimal separator.
QString singleText(double value);

}  // namespace textnum
