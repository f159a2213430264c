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

// A number the user typed, read in the program's number format (Dutch: ","
// for decimals, "." between thousands), a fraction rounded to the nearest
// whole number with halves to the even one; nothing when it is no number or
// lies outside min..max.
std::optional<qint64> typedWhole(const QString& text, qint64 min, qint64 max);

// A tempo as the BPM display shows it: at least three places before the
// decimal separator (leading zeros), exactly two after it.
QString bpmText(float bpm);

}  // namespace textnum
