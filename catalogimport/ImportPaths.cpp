/*
 * Turns one catalogue path into the track's target under the destination root and, when copying,
 * its source on the medium. It stops at the first refusal and returns that fault, with the
 * remaining paths left empty.
 */
#include "catalogimport/ImportPaths.h"

#include "core/MediumPath.h"

namespace importrun {

PlacedFile placeFile(const QString& catalogueText, catpath::Form form, const catpath::Root& sourceRoot,
                     const catpath::Root& targetRoot, bool copying) {
  PlacedFile placed;
  const catpath::Parts parts = catpath::underDestination(catalogueText, form);
  if (!parts.ok()) {
    placed.fault = parts.fault;
    return placed;
  }
  const std::optional<QString> target = catpath::placeUnder(targetRoot, parts.names, catpath::Use::Replace);
  if (!target) {
    placed.fault = catpath::Fault::OutsideRoot;
    return placed;
  }
  // The medium is searched only when copying, so a database-only import succeeds even when the
  // sound file is absent.
  if (copying) {
    const medium::Located source = medium::locate(sourceRoot, catalogueText, form);
    if (source.fault != catpath::Fault::None) {
      placed.fault = source.fault;
      return placed;
    }
    placed.source = source.path;
  }
  placed.target = *target;
  return placed;
}

}  // namespace importrun
