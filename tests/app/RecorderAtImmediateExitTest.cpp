// The toolbar's immediate exit ends the program without closing a window:
// the audio-CD window still gives the recorder back on the way out.
#include "AudioCdFixture.h"

#include "app/MainWindow.h"

#include <QAction>

TEST_F(AudioCdFixture, TheToolbarsImmediateExitGivesTheRecorderBack) {
  MainWindow main;
  main.load();
  int uninitialized = 0;
  script_.onUninitialize = [&] { ++uninitialized; };
  ASSERT_NE(openWindow(), nullptr);
  bool ended = false;
  MainWindow::setQuitHandler([&] { ended = uninitialized == 1; });
  main.button(7)->trigger();  // ends the program without closing any window
  MainWindow::setQuitHandler(nullptr);
  EXPECT_TRUE(ended);
}
