/*
 * Defines the print window and the statistics window in the registry as child windows, each built
 * anew by its factory.
 */
#include "reports/PrintWindows.h"

#include "reports/PrintWindow.h"
#include "reports/StatisticsWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

void definePrintWindows() {
  auto& reg = WindowRegistry::instance();
  reg.define(wnd::kPrint, {WindowKind::Child, false, [] { return new PrintWindow; }});
  reg.define(wnd::kStats, {WindowKind::Child, false, [] { return new StatisticsWindow; }});
}
