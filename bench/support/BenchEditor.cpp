/*
 * Builds the editor session a benchmark drives: a working copy of a data set, a program folder
 * pointing at it, a test message handler that answers from the replies queue, and the editor
 * opened on a new track with its file button found. The destructor removes the handler, closes
 * every registered window and lets the closing events run.
 */
#include "bench/support/BenchEditor.h"

#include "editor/EditorWindows.h"
#include "editor/TrackEditorWindow.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QPushButton>

namespace bench {

EditorSession::EditorSession(int tracks) : copy(dataSet(tracks)), program(copy.folder()) {
  msg::setTestHandler([this](const msg::Asked& a) {
    if (replies.empty()) {
      unexpected << a.text;
      return msg::Reply{msg::Answer::Cancel, std::nullopt};
    }
    msg::Reply r = replies.front();
    replies.pop_front();
    return r;
  });
  // The function-local static runs defineEditorWindows once per process, however many sessions a
  // benchmark makes.
  static const bool defined = [] {
    defineEditorWindows();
    return true;
  }();
  (void)defined;
  showEditor(EditorRequest{});  // a new track
  editor = qobject_cast<TrackEditorWindow*>(WindowRegistry::instance().window(wnd::kEditor));
  QApplication::processEvents();
  chooseButton = editor->findChild<QPushButton*>(QStringLiteral("cmdFile"));
}

EditorSession::~EditorSession() {
  msg::clearTestHandler();
  WindowRegistry::instance().closeAll();
  QApplication::processEvents();
}

void EditorSession::choose(const QString& path, msg::Answer answer) {
  // The first reply answers the file dialog with Ok and the path; the second answers the question
  // that follows it.
  replies = {msg::Reply{msg::Answer::Ok, path}, msg::Reply{answer, std::nullopt}};
  chooseButton->click();
}

}  // namespace bench
