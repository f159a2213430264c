/*
 * Gives the catalogue import window the import runs its Start hands over to, one per format, then
 * registers that window as a top-level window.
 */
#include "catalogimport/CatalogImportWindows.h"

#include "catalogimport/CatalogImportWindow.h"
#include "catalogimport/ImportRuns.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

void defineCatalogImportWindows() {
  // Set before the registry can create the window, because Start does nothing for a format that
  // has no run.
  CatalogImportWindow::setImportRuns(&importrun::oudeImport, &importrun::nieuweImport);
  WindowRegistry::instance().define(wnd::kCatalogImport,
                                    {WindowKind::TopLevel, false, [] { return createCatalogImportWindow(); }});
}
