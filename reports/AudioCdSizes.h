#pragma once
// How the audio-CD window shows a size: as text ("117,738 MB") and as the
// width of a bar on the disc outline, whose full width stands for 702 MB.
// MB here is 1024 x 1024 bytes.
#include <QString>

namespace audiocd {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr double kOutlineMegabytes = 702.0;

// The size in MB with exactly three decimals, halves rounded away from zero,
// the program's decimal separator, no grouping, then " MB".
QString sizeText(qint64 bytes);

// The width of a bar for `bytes` on an outline `outlineWidth` wide whose
// left edge lies `barLeft` before the bar's: never past the outline's right
// end, never below zero.
double barWidth(qint64 bytes, double outlineWidth, double barLeft = 0.0);

}  // namespace audiocd
