// The main window closed while the editor holds unsaved work: the editor
// stays with its work, a save from it still stores, and the program ends only
// when the editor, its last window, closes.
#include "EditorTestSupport.h"

#include "app/MainWindow.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/WindowRegistry.h"

namespace {

using EditorWindow = EditorTest;

TEST_F(EditorWindow, ClosingTheMainWindowLeavesTheEditorWithItsWorkAndTheProgramRunning) {
  Row stored = sampleTrack();
  stored.set("path", wav("waterloo.wav", 100000));
  const qint64 id = insertTrack(stored);
  ScriptedMessages msgs;
  MainWindow main;
  main.show();
  WindowRegistry::instance().show(wnd::kList);
  openOn(id);
  type("txtTitel", "Waterloo (live)");
  bool editorStayed = false;
  const int ran = stepsBeforeTheEnd({
      [&] { EXPECT_TRUE(main.close()); },  // the main window's close box
      [&] {
        editorStayed = editor() && editor()->isVisible() && !main.isVisible();
        save();
      },
      [&] { editor()->close(); },
  });
  EXPECT_TRUE(editorStayed);
  EXPECT_EQ(ran, 3) << "the program ends when the editor, its last window, closes; not before";
  EXPECT_EQ(track(id).text("Titel"), "WATERLOO (LIVE)");
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
}

}  // namespace
