#pragma once
#include <QTemporaryDir>

// A catalogue reader that never answers (as libmdb looping in a damaged
// file) in place of the program's own, with the given silence limit, for the
// life of the object.
class HangingReaderSeam {
 public:
  explicit HangingReaderSeam(int silenceLimitMs);
  ~HangingReaderSeam();
 private:
  QTemporaryDir dir_;
};
