#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

void exitAfterApplication(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}
