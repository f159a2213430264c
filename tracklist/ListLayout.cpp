#include "tracklist/ListLayout.h"

namespace listlayout {

QSize gridSize(QSize inner, QSize current) {
  return {inner.width() >= 120 ? inner.width() - 120 : current.width(),
          inner.height() >= 740 ? inner.height() - 740 : current.height()};
}

QRect gridRect(QSize innerPixels, QRect current) {
  const QSize tw = gridSize(innerPixels * kTwipsPerPixel, current.size() * kTwipsPerPixel);
  return {kGridLeft / kTwipsPerPixel, kGridTop / kTwipsPerPixel, tw.width() / kTwipsPerPixel,
          tw.height() / kTwipsPerPixel};
}

}  // namespace listlayout
