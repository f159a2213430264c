#pragma once
// The two import runs behind the catalogue window's Start button
// (frmImport.OudeImport and NieuweImport): the entry check of the format, then
// the run over the window's work lists, its progress in the window, the notice
// of what was left out, the closing message and the closing of the window.
class CatalogImportWindow;

namespace importrun {

void oudeImport(CatalogImportWindow& window);
void nieuweImport(CatalogImportWindow& window);

}  // namespace importrun
