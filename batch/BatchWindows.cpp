/*
 * Registers the batch window as a top-level window whose factory builds a new BatchWindow.
 */
#include "batch/BatchWindows.h"

#include "batch/BatchWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

void defineBatchWindows() {
  WindowRegistry::instance().define(wnd::kBatch, {WindowKind::TopLevel, false, [] { return new BatchWindow; }});
}
