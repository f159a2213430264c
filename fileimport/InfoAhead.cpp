#include "fileimport/InfoAhead.h"

namespace audioimport {

FileInfo readFileInfo(const QString& path, sound::FileKind kind) {
  FileInfo r;
  r.tagRead = r.info.load(path, kind);
  r.info.lengthMs();  // read here, not on the run's thread
  return r;
}

FileInfo InfoAhead::take(int index) {
  FileInfo info;
  if (aheadIndex_ == index && ahead_.valid()) {
    info = ahead_.get();
  } else {
    if (ahead_.valid()) ahead_.wait();  // a file skipped: its reading is not used
    info = readFileInfo(paths_.value(index), kind_);
  }
  aheadIndex_ = -1;
  if (index + 1 < paths_.size()) {
    aheadIndex_ = index + 1;
    ahead_ = std::async(std::launch::async, readFileInfo, paths_.at(index + 1), kind_);
  }
  return info;
}

}  // namespace audioimport
