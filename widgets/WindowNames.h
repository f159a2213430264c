#pragma once
// Names of the windows and operations that the track list reaches through the
// window registry. Those whose code comes later do nothing until defined.
#include <QString>

namespace wnd {
inline const QString kSearch = QStringLiteral("frmZoek");
inline const QString kPrint = QStringLiteral("frmPrint");
inline const QString kAddCD = QStringLiteral("frmAddCD");
inline const QString kExport = QStringLiteral("frmExport");
inline const QString kBatch = QStringLiteral("frmBatch");
inline const QString kDatabaseCheck = QStringLiteral("frmDatabaseCheck");
inline const QString kCatalogImport = QStringLiteral("frmImport");
inline const QString kAudioImport = QStringLiteral("frmAudioImport");
inline const QString kAudioCdWriter = QStringLiteral("frmAudioCDWriter");
}  // namespace wnd
