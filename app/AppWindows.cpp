#include "app/AppWindows.h"

#include "app/SplashWindow.h"
#include "app/WindowRegistry.h"

void defineAppWindows() {
  auto& reg = WindowRegistry::instance();
  reg.define(wnd::kSplash, {WindowKind::TopLevel, false, [] { return new SplashWindow; }});
}
