#pragma once
// The windows of the catalogue import, for the window registry.
void defineCatalogImportWindows();
