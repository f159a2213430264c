#include "catalogimport/CatalogImportWindows.h"

#include "widgets/WindowRegistry.h"
#include "catalogimport/CatalogImportWindow.h"
#include "catalogimport/ImportRuns.h"
#include "widgets/WindowNames.h"

void defineCatalogImportWindows() {
  CatalogImportWindow::setImportRuns(&importrun::oudeImport, &importrun::nieuweImport);
  WindowRegistry::instance().define(wnd::kCatalogImport,
                                    {WindowKind::TopLevel, false, [] { return createCatalogImportWindow(); }});
}
