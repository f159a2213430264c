// The program entry: splash window, one paint, then the main window and its load.
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/WindowRegistry.h"
#include "platform/Translations.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarnel"));
  installDutch(app);
  defineAllWindows();

  WindowRegistry::instance().show(wnd::kSplash);
  QApplication::processEvents();

  MainWindow main;
  main.showMaximized();
  main.load();
  return QApplication::exec();
}
