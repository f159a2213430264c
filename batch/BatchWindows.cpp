#include "batch/BatchWindows.h"

#include "app/WindowRegistry.h"
#include "batch/BatchWindow.h"
#include "tracklist/ListWindowNames.h"

void defineBatchWindows() {
  WindowRegistry::instance().define(wnd::kBatch, {WindowKind::TopLevel, false, [] { return new BatchWindow; }});
}
