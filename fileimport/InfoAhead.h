#pragma once
// The tags and exact length of a run's files, each read on a thread of its
// own while the run copies and stores the file before it: the exact length of
// an MP3 means a scan of every one of its frames, about as long as its copy.
#include "platform/sound/AudioInfo.h"

#include <QStringList>
#include <future>

namespace audioimport {

struct FileInfo {
  sound::AudioInfo info;  // its length already read
  bool tagRead = false;   // what AudioInfo::load said
};

FileInfo readFileInfo(const QString& path, sound::FileKind kind);

class InfoAhead {
 public:
  InfoAhead(QStringList paths, sound::FileKind kind) : paths_(std::move(paths)), kind_(kind) {}
  // The file at index (read now when it was not read ahead); the one after it
  // is read meanwhile.
  FileInfo take(int index);

 private:
  QStringList paths_;
  sound::FileKind kind_;
  int aheadIndex_ = -1;
  std::future<FileInfo> ahead_;  // waited for when it goes
};

}  // namespace audioimport
