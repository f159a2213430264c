/*
 * Returns the one process-wide state, created on first call and kept until exit.
 */
#include "catalogimport/ImportState.h"

CatalogImportState& catalogImportState() {
  static CatalogImportState s;
  return s;
}
