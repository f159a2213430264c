#pragma once
// The tags and exact length of a run's files, read ahead on threads of their
// own while the run stores the files before them: the exact length of an
// MP3 means a scan of every one of its frames, which takes longer than the
// file's turn once its copy is made ahead too, so the next few files are
// read at once.
#include "sound/AudioInfo.h"

#include <QStringList>
#include <future>
#include <map>

namespace audioimport {

struct FileInfo {
  sound::AudioInfo info;  // its length already read
  bool tagRead = false;   // what AudioInfo::load said
};

FileInfo readFileInfo(const QString& path, sound::FileKind kind);

class InfoAhead {
 public:
  // Files read ahead at once, each on a thread of its own.
  static constexpr int kAhead = 3;

  InfoAhead(QStringList paths, sound::FileKind kind) : paths_(std::move(paths)), kind_(kind) {}
  // The file at index (read now when it was not read ahead); the ones after
  // it are read meanwhile. A file before it that was never taken is let go.
  FileInfo take(int index);

 private:
  QStringList paths_;
  sound::FileKind kind_;
  std::map<int, std::future<FileInfo>> ahead_;  // by index; waited for when they go
  int next_ = 0;  // the first index not read ahead
};

}  // namespace audioimport
