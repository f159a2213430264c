/*
 * Names each window once, as the key under which WindowRegistry stores its definition and its
 * loaded instance; a window created with an empty objectName is given this name.
 */
#pragma once
// The names of the program's windows in the window registry, as their
// objectNames. A window reaches another only by its name.
#include <QString>

namespace wnd {
// Inline constants are single objects shared by every includer; the names must stay distinct,
// since defining a repeated name replaces the earlier definition.
inline const QString kMain = QStringLiteral("frmMain");
inline const QString kSplash = QStringLiteral("frmSplash");
inline const QString kList = QStringLiteral("frmLijst");
inline const QString kEditor = QStringLiteral("frmBewerk");
inline const QString kConflict = QStringLiteral("frmConflict");
inline const QString kStats = QStringLiteral("frmStat");
inline const QString kSetup = QStringLiteral("frmSetup");
inline const QString kCddbSetup = QStringLiteral("frmCddBSetup");
inline const QString kCheckNum = QStringLiteral("frmCheckNum");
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
