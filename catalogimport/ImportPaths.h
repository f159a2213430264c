#pragma once
// Where a catalogue import puts a work row's sound file, and where it reads it
// from: the catalogue path checked (an old path must lie in \kelvasto\, which
// is dropped at the destination), the target placed under the destination
// root and, when files are copied, the source found on the medium (without
// regard to case), each kept under its root with every link resolved.
#include "core/CataloguePath.h"

#include <QString>

namespace importrun {

struct PlacedFile {
  QString target;  // the track's path; empty when refused
  QString source;  // the file on the medium; empty when not copying or not there
  catpath::Fault fault = catpath::Fault::None;
  bool ok() const { return fault == catpath::Fault::None; }
};

PlacedFile placeFile(const QString& catalogueText, catpath::Form form, const catpath::Root& sourceRoot,
                     const catpath::Root& targetRoot, bool copying);

}  // namespace importrun
