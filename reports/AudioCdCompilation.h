#pragma once
// The tracks of one audio CD in their order: at most 99 sound files, each
// with its full path and the name shown for it. The same file may stand in
// it more than once. Positions count from 0.
#include <QString>
#include <array>

namespace audiocd {

class Compilation {
 public:
  static constexpr int kMaxTracks = 99;

  int count() const { return count_; }
  const QString& name(int i) const { return names_[static_cast<size_t>(i)]; }
  const QString& path(int i) const { return paths_[static_cast<size_t>(i)]; }

  enum class Added { Refused, Added, Filled };  // Filled: this track took the last place
  Added append(const QString& path, const QString& name);
  // Each is false (and changes nothing) when the move or delete has no place to act on.
  bool moveUp(int i);
  bool moveDown(int i);
  bool remove(int i);
  void clear() { count_ = 0; }

 private:
  void swap(int a, int b);

  std::array<QString, kMaxTracks + 1> names_;
  std::array<QString, kMaxTracks + 1> paths_;
  int count_ = 0;
};

}  // namespace audiocd
