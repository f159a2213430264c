/*
 * Keeps a track list in two parallel fixed arrays: names_ and paths_ hold the same entry at each
 * index, and count_ marks how many leading slots are in use. append refuses once 99 tracks are in,
 * and reports when it has just filled the last place. Moves swap neighbours in both arrays
 * together. remove shifts the later entries down one place.
 */
#include "reports/AudioCdCompilation.h"

#include <utility>

namespace audiocd {

Compilation::Added Compilation::append(const QString& path, const QString& name) {
  if (count_ >= kMaxTracks) return Added::Refused;
  names_[static_cast<size_t>(count_)] = name;
  paths_[static_cast<size_t>(count_)] = path;
  ++count_;
  return count_ == kMaxTracks ? Added::Filled : Added::Added;
}

// Checks no bounds. moveUp and moveDown validate the indices before calling it.
void Compilation::swap(int a, int b) {
  std::swap(names_[static_cast<size_t>(a)], names_[static_cast<size_t>(b)]);
  std::swap(paths_[static_cast<size_t>(a)], paths_[static_cast<size_t>(b)]);
}

bool Compilation::moveUp(int i) {
  if (i <= 0 || i >= count_) return false;
  swap(i - 1, i);
  return true;
}

bool Compilation::moveDown(int i) {
  // The last entry cannot move down: with 3 tracks, moveDown(2) fails because 2 >= 3 - 1.
  if (i < 0 || i >= count_ - 1) return false;
  swap(i, i + 1);
  return true;
}

bool Compilation::remove(int i) {
  if (i < 0 || i >= count_) return false;
  // After the shift, the old last slot keeps its strings until an append overwrites them.
  for (int j = i + 1; j < count_; ++j) {
    names_[static_cast<size_t>(j - 1)] = names_[static_cast<size_t>(j)];
    paths_[static_cast<size_t>(j - 1)] = paths_[static_cast<size_t>(j)];
  }
  --count_;
  return true;
}

}  // namespace audiocd
