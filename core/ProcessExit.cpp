#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define QUARNEL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARNEL_LEAK_CHECK 1
#endif
#endif
#ifdef QUARNEL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void exitAfterApplication(int code) {
  std::fflush(nullptr);
#ifdef QUARNEL_LEAK_CHECK
  // LeakSanitizer checks in an exit handler, which is skipped here: a build
  // with the sanitizers checks for leaks at this point instead.
  __lsan_do_leak_check();
#endif
  std::_Exit(code);
}
