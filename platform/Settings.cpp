/*
 * Reads the settings file into a Settings record and writes dialog values back to it. readSettings
 * reads each key through IniFile and turns its text into a number or flag, with a default where
 * the key is empty or unusable. writeSetup and writeCddb write key by key, each write saved at
 * once, and writeCddb also updates the record it is given. settings() holds one record shared by
 * the process.
 */
#include "platform/Settings.h"

#include "platform/FileUtility.h"
#include "platform/IniFile.h"

#include <limits>

const char* const kDefaultCddbServer = "gnudb.gnudb.org";
const char* const kDefaultCddbEmail = "quarnel@localhost";

// Made on the first call and the same object for every call after.
Settings& settings() {
  static Settings s;
  return s;
}

QString settingsFilePath() { return fileutil::join(fileutil::programFolder(), QStringLiteral("quarnel.ini")); }

// Only the exact text "1" is true: " 1" or "1.0" are false.
bool flagRuleA(const QString& text) { return text == QLatin1String("1"); }

// Any text that parses as the number one after trimming is true: " 1", "1.0" and "1e0" all are,
// while empty text or "2" is not.
bool flagRuleB(const QString& text) {
  if (text.isEmpty()) return false;
  bool ok = false;
  double d = text.trimmed().toDouble(&ok);
  return ok && d == 1.0;
}

namespace {

template <typename T>
T numberOr(const QString& text, T fallback) {
  bool ok = false;
  qlonglong n = text.trimmed().toLongLong(&ok);
  // Text that isn't a whole number, or doesn't fit T, gives the fallback: "12.5" fails toLongLong,
  // and "40000" read as qint16 exceeds 32767.
  if (!ok || n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return fallback;
  return static_cast<T>(n);
}

}  // namespace

Settings readSettings(const QString& iniPath, const QString& programFolder) {
  IniFile ini(iniPath);
  Settings s;
  s.databaseFolder = ini.read("Files", "Databasepath");
  s.exportFolder = ini.read("Files", "ExportPath");
  if (s.exportFolder.isEmpty()) s.exportFolder = programFolder;
  (void)ini.read("Files", "RipPath");  // read by the old program, used by nothing
  s.playerBufferCount = numberOr<qint16>(ini.read("Audio Players", "Buffers"), 10);
  s.playerBufferSize = numberOr<qint32>(ini.read("Audio Players", "Buffer_Size"), 2048);
  s.playerDevice = numberOr<qint16>(ini.read("Audio Players", "Card"), -1);
  s.playerCallbackMode = numberOr<qint16>(ini.read("Audio Players", "Callback"), 0);
  s.classicsGapHours = numberOr<qint16>(ini.read("Defaults", "ClassHour"), 0);
  s.hitsGapHours = numberOr<qint16>(ini.read("Defaults", "HitsHour"), 0);
  s.exportNewTracks = flagRuleA(ini.read("Export", "AutoExport"));
  s.extendedExport = flagRuleA(ini.read("Export", "LongExport"));
  s.syncEnabled = flagRuleA(ini.read("Export", "Synchro"));
  s.showListAtStartup = flagRuleA(ini.read("Export", "ShowList"));
  s.syncFolder = ini.read("Export", "SyncLoc");
  s.cddbEnabled = flagRuleB(ini.read("CDDB", "UseCddB"));
  s.cddbTimeout = numberOr<qint32>(ini.read("CDDB", "TimeOut"), 0);
  s.cddbEmail = ini.read("CDDB", "Email");
  if (s.cddbEmail.isEmpty()) s.cddbEmail = QString::fromLatin1(kDefaultCddbEmail);
  s.cddbServer = ini.read("CDDB", "Server");
  if (s.cddbServer.isEmpty()) s.cddbServer = QString::fromLatin1(kDefaultCddbServer);
  // Section Ripper is not read: nothing uses its values.
  return s;
}

void writeSetup(const QString& iniPath, const SetupValues& v, const Settings& record) {
  IniFile ini(iniPath);
  ini.write("Files", "Databasepath", v.databasePath.trimmed());
  ini.write("Files", "ExportPath", v.exportPath.trimmed());
  ini.write("Audio Players", "Buffers", v.buffers);
  ini.write("Audio Players", "Buffer_Size", v.bufferSize);
  ini.write("Audio Players", "Card", record.playerDevice);
  ini.write("Audio Players", "Callback", record.playerCallbackMode);
  // The key is spelled Classhour here and read as ClassHour; IniFile matches without case, so this
  // replaces that line.
  ini.write("Defaults", "Classhour", record.classicsGapHours);
  ini.write("Defaults", "Hitshour", record.hitsGapHours);
  ini.write("Export", "AutoExport", v.autoExport ? 1 : 0);
  ini.write("Export", "LongExport", v.longExport ? 1 : 0);
  ini.write("Export", "Synchro", v.synchro ? 1 : 0);
  ini.write("Export", "Showlist", v.showList ? 1 : 0);
  // SyncLoc changes only for a folder that exists; otherwise the file keeps its earlier value.
  if (!v.syncFolder.isEmpty() && fileutil::folderExists(v.syncFolder))
    ini.write("Export", "SyncLoc", v.syncFolder);
}

CddbSave writeCddb(const QString& iniPath, const CddbValues& v, Settings& record) {
  IniFile ini(iniPath);
  ini.write("CDDB", "UseCddB", v.use ? 1 : 0);
  record.cddbEnabled = v.use;
  // Each write is saved as it happens, so returning here leaves UseCddB and record.cddbEnabled
  // already changed while server, email and timeout stay as they were.
  if (v.server.isEmpty()) return CddbSave::ServerMissing;
  ini.write("CDDB", "Server", v.server.trimmed());
  record.cddbServer = v.server;
  if (v.email.isEmpty()) return CddbSave::EmailMissing;
  ini.write("CDDB", "Email", v.email.trimmed());
  record.cddbEmail = v.email;
  ini.write("CDDB", "TimeOut", v.timeout);
  record.cddbTimeout = v.timeout;
  return CddbSave::Saved;
}
