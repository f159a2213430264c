// The program entry: splash window, one paint, then the main window and its load.
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "app/WindowRegistry.h"
#include "platform/ButtonKeys.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int argc, char** argv) {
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
  return QApplication::exec();
}
