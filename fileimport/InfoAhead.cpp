#include "fileimport/InfoAhead.h"

#include <algorithm>

namespace audioimport {

FileInfo readFileInfo(const QString& path, sound::FileKind kind) {
  FileInfo r;
  r.tagRead = r.info.load(path, kind);
  r.info.lengthMs();  // read here, not on the run's thread
  return r;
}

FileInfo InfoAhead::take(int index) {
  // Files skipped before it: their readings are not used.
  while (!ahead_.empty() && ahead_.begin()->first < index) ahead_.erase(ahead_.begin());
  FileInfo info;
  const auto it = ahead_.find(index);
  if (it != ahead_.end()) {
    info = it->second.get();
    ahead_.erase(it);
  } else {
    info = readFileInfo(paths_.value(index), kind_);
  }
  next_ = std::max(next_, index + 1);
  for (; next_ < paths_.size() && next_ <= index + kAhead; ++next_)
    ahead_.emplace(next_, std::async(std::launch::async, readFileInfo, paths_.at(next_), kind_));
  return info;
}

}  // namespace audioimport
