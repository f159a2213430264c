// The main of every benchmark executable: the program's application object
// (offscreen unless told otherwise, Dutch as the program runs), then the
// benchmarks and their ratios.
#include "bench/support/BenchRatios.h"
#include "widgets/ButtonKeys.h"
#include "core/ProcessExit.h"
#include "widgets/Translations.h"

#include <QApplication>

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    QApplication app(argc, argv);
    installDutch(app);
    installButtonKeys(app);
    result = bench::runAll(argc, argv);
  }
  exitAfterApplication(result);
}
