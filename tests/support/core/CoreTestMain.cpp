#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/ProcessExit.h"

// The main of the suites below the windows: no display, no widgets.
int main(int argc, char** argv) {
  int result = 0;
  {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  exitAfterApplication(result);
}
