// The program entry: splash window, one paint, then the main window and its load.
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "widgets/ButtonKeys.h"
#include "core/ProcessExit.h"
#include "core/Settings.h"
#include "widgets/Translations.h"
#include "sound/AudioOutput.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <memory>

namespace {

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarnel"));
  installDutch(app);
  installButtonKeys(app);
  defineAllWindows();

  WindowRegistry::instance().show(wnd::kSplash);
  QApplication::processEvents();

  QApplication::setWindowIcon(QIcon(SplashWindow::picture()));
  MainWindow main;
  // Without a window manager (a bare X server) maximising does nothing: take the screen ourselves.
  if (QScreen* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
  main.showMaximized();
  main.load();
  // A Start in a preview is heard at once only when the sound server has been
  // asked for short blocks a while before (an idle server renders seconds
  // ahead): the program keeps the players' device ready while it runs.
  const std::shared_ptr<void> soundDevice = sound::holdOutput(settings().playerDevice);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) { exitAfterApplication(run(argc, argv)); }
