#pragma once
// Where the track list puts its grid: designed in twips below the toolbar,
// filling the window less a small margin, and never shrunk below nothing.
#include <QRect>
#include <QSize>

namespace listlayout {

constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch
constexpr int kGridLeft = 90;
constexpr int kGridTop = 675;
constexpr int kToolbarHeight = 660;

// The grid's new size for an inner window size, both in twips: the inner width
// less 120 once it is at least 120, the inner height less 740 once it is at
// least 740; otherwise the grid keeps its current width or height.
QSize gridSize(QSize inner, QSize current);

// The same rule in pixels: the grid's rectangle for a window's inner size.
// A toolbar taller than designed (larger fonts) moves the grid down by the
// difference and takes it off the grid's height.
QRect gridRect(QSize innerPixels, QRect current, int toolbarPixels = kToolbarHeight / kTwipsPerPixel);

}  // namespace listlayout
