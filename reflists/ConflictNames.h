#pragma once
// Names of the conflict pairs' windows in the window registry.
#include <QString>

namespace wnd {
inline const QString kConflictFinder = QStringLiteral("frmConfList");
}  // namespace wnd
