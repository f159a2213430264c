#pragma once
// Catalogue media come from a system whose file names ignore case: a catalogue
// may say "\kelvasto\1970\A.MP2" where the mounted disc holds "1970/a.mp2".
// Each component is taken as named when it exists, else as the one entry of its
// folder that equals it without regard to case; two such entries, or none,
// and the file is not found.
#include "core/CataloguePath.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace medium {

// The names as the medium spells them, component by component under root.
std::optional<QStringList> findNames(const QString& root, const QStringList& names);

struct Located {
  QString path;                               // the file found, under the root
  catpath::Fault fault = catpath::Fault::None;  // why the path was refused
  bool found() const { return !path.isEmpty(); }
};

// The file a catalogue path names on the medium whose root is given: the path
// checked (catpath::onMedium), found case-blind, and kept under the root with
// its links resolved. An empty path with Fault::None means a valid path whose
// file is not there.
Located locate(const catpath::Root& root, const QString& catalogueText, catpath::Form form);

}  // namespace medium
