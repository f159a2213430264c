#pragma once
// The tags and exact length of a run's files, read ahead on threads of their
// own while the run stores the files before them: the exact length of an
// MP3 means a scan of every one of its frames, which takes longer than the
// file's turn once its copy is made ahead too, so the next few files are
// read at once.
#include "sound/AudioInfo.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <future>
#include <map>

namespace audioimport {

struct FileInfo {
  sound::AudioInfo info;  // its length already read
  bool tagRead = false;   // what AudioInfo::load said
};

FileInfo readFileInfo(const QString& path, sound::FileKind kind);

// For tests: called with the path on the reading thread as a file's reading
// begins, so that a test can hold a reading back as a slow medium does
// (nullptr: none).
void setReadingWatcherForTests(std::function<void(const QString& path)> watcher);

class InfoAhead {
 public:
  // Files read ahead at once, each on a thread of its own.
  static constexpr int kAhead = 3;

  InfoAhead(QStringList paths, sound::FileKind kind) : paths_(std::move(paths)), kind_(kind) {}
  // Whether take(index) has the file's values at once: read ahead, and the
  // reading done. Waits at most `within` for the reading; by default not at
  // all.
  bool ready(int index, std::chrono::milliseconds within = std::chrono::milliseconds(0)) const;
  // The file at index (read now when it was not read ahead; a reading
  // ahead not done yet is waited for with `whileWaiting` called every few
  // milliseconds); the ones after it are read meanwhile. A file before it
  // that was never taken is let go.
  FileInfo take(int index, const std::function<void()>& whileWaiting = {});

 private:
  QStringList paths_;
  sound::FileKind kind_;
  std::map<int, std::future<FileInfo>> ahead_;  // by index; waited for when they go
  int next_ = 0;  // the first index not read ahead
};

}  // namespace audioimport
