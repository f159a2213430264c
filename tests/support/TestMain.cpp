/*
 * Runs the widget suites on the offscreen platform unless QT_QPA_PLATFORM is already set, after
 * calling installDutch and installButtonKeys on the application.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "widgets/ButtonKeys.h"
#include "core/ProcessExit.h"
#include "widgets/Translations.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  int result = 0;
  {
    QApplication app(argc, argv);
    installDutch(app);
    installButtonKeys(app);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  // Called only once the block has destroyed the application.
  exitAfterApplication(result);
}
