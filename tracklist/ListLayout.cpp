/*
 * Turns a window's inner size into the grid's size and rectangle, computing in twips and
 * converting back to whole pixels.
 */
#include "tracklist/ListLayout.h"

namespace listlayout {

QSize gridSize(QSize inner, QSize current) {
  return {inner.width() >= 120 ? inner.width() - 120 : current.width(),
          inner.height() >= 740 ? inner.height() - 740 : current.height()};
}

QRect gridRect(QSize innerPixels, QRect current, int toolbarPixels) {
  // A 50-pixel toolbar is 6 over the designed 44, so the grid's top moves to 51.
  const int extra = qMax(0, toolbarPixels - kToolbarHeight / kTwipsPerPixel);
  const QSize tw = gridSize((innerPixels - QSize(0, extra)) * kTwipsPerPixel, current.size() * kTwipsPerPixel);
  return {kGridLeft / kTwipsPerPixel, kGridTop / kTwipsPerPixel + extra, tw.width() / kTwipsPerPixel,
          tw.height() / kTwipsPerPixel};
}

}  // namespace listlayout
