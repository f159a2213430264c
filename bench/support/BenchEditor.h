#pragma once
// The track editor open on a new track of a copy of a data set, as the
// benchmarks of the editor drive it: every question is answered from a
// queue (one asked beyond it gets Cancel and is noted).
#include "bench/support/BenchData.h"
#include "widgets/Messages.h"

#include <QStringList>
#include <deque>

class QPushButton;
class TrackEditorWindow;

namespace bench {

struct EditorSession {
  explicit EditorSession(int tracks);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // "...", the file in the dialog, then the answer to the question.
  void choose(const QString& path, msg::Answer answer);

  WorkingCopy copy;
  ProgramFolder program;
  TrackEditorWindow* editor = nullptr;
  QPushButton* chooseButton = nullptr;
  std::deque<msg::Reply> replies;
  QStringList unexpected;
};

}  // namespace bench
