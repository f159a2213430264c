#include "catalogimport/CatalogImportWindows.h"

#include "app/WindowRegistry.h"
#include "catalogimport/CatalogImportWindow.h"
#include "tracklist/ListWindowNames.h"

void defineCatalogImportWindows() {
  WindowRegistry::instance().define(wnd::kCatalogImport,
                                    {WindowKind::TopLevel, false, [] { return createCatalogImportWindow(); }});
}
