/*
 * Turns quarnel.ini into a Settings record and writes the settings windows' values back.
 * readSettings fills a fresh record key by key and uses defaults for missing or bad numbers.
 * writeSetup and writeCddb each gather their keys into one IniFile write. writeCddb changes the
 * passed record only after that write returns, so a write that throws leaves the record as it was.
 */
#include "core/Settings.h"

#include "core/FileUtility.h"
#include "core/IniFile.h"

#include <limits>

const char* const kDefaultCddbServer = "gnudb.gnudb.org";
const char* const kDefaultCddbEmail = "quarnel@localhost";

Settings& settings() {
  static Settings s;
  return s;
}

QString settingsFilePath() { return fileutil::join(fileutil::programFolder(), QStringLiteral("quarnel.ini")); }

// Only the exact text "1" counts: " 1", "1.0" and "true" all read as false.
bool flagRuleA(const QString& text) { return text == QLatin1String("1"); }

// The text is trimmed and read as a number, so " 1 " and "1.0" are true while "2" and "yes" are
// false.
bool flagRuleB(const QString& text) {
  if (text.isEmpty()) return false;
  bool ok = false;
  double d = text.trimmed().toDouble(&ok);
  return ok && d == 1.0;
}

namespace {

// Parsed as a 64-bit integer, then checked against the range of T: Buffers = 40000 fails the
// qint16 check and gives 10, not a wrapped value; "12.5" or an empty key also gives the fallback.
template <typename T>
T numberOr(const QString& text, T fallback) {
  bool ok = false;
  qlonglong n = text.trimmed().toLongLong(&ok);
  if (!ok || n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return fallback;
  return static_cast<T>(n);
}

}  // namespace

Settings readSettings(const QString& iniPath, const QString& programFolder) {
  IniFile ini(iniPath);
  Settings s;
  s.databaseFolder = ini.read("Files", "Databasepath");
  s.exportFolder = ini.read("Files", "ExportPath");
  // An empty or missing ExportPath falls back to the program folder passed in.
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
  // Widens each number to long long, so one lambda serves the qint16 and qint32 fields alike.
  const auto number = [](long long n) { return QString::number(n); };
  QList<IniValue> values{
      {"Files", "Databasepath", v.databasePath.trimmed()},
      {"Files", "ExportPath", v.exportPath.trimmed()},
      {"Audio Players", "Buffers", number(v.buffers)},
      {"Audio Players", "Buffer_Size", number(v.bufferSize)},
      {"Audio Players", "Card", number(record.playerDevice)},
      {"Audio Players", "Callback", number(record.playerCallbackMode)},
      {"Defaults", "Classhour", number(record.classicsGapHours)},
      {"Defaults", "Hitshour", number(record.hitsGapHours)},
      {"Export", "AutoExport", number(v.autoExport ? 1 : 0)},
      {"Export", "LongExport", number(v.longExport ? 1 : 0)},
      {"Export", "Synchro", number(v.synchro ? 1 : 0)},
      {"Export", "Showlist", number(v.showList ? 1 : 0)},
  };
  // An empty or nonexistent sync folder leaves SyncLoc out of this write.
  if (!v.syncFolder.isEmpty() && fileutil::folderExists(v.syncFolder))
    values.append({"Export", "SyncLoc", v.syncFolder});
  IniFile(iniPath).write(values);
}

CddbSave writeCddb(const QString& iniPath, const CddbValues& v, Settings& record) {
  // The keys up to the first missing value, saved in one write.
  CddbSave result = CddbSave::Saved;
  // UseCddB always goes in; when the server is empty, it is the only key written and the result is
  // ServerMissing.
  QList<IniValue> values{{"CDDB", "UseCddB", QString::number(v.use ? 1 : 0)}};
  if (v.server.isEmpty()) {
    result = CddbSave::ServerMissing;
  } else {
    values.append({"CDDB", "Server", v.server.trimmed()});
    if (v.email.isEmpty()) {
      result = CddbSave::EmailMissing;
    } else {
      values.append({"CDDB", "Email", v.email.trimmed()});
      values.append({"CDDB", "TimeOut", QString::number(v.timeout)});
    }
  }
  // Written before the record is touched, so a throwing write leaves the record unchanged; the
  // record then takes the same values up to the stop, with server and address as typed rather than
  // trimmed.
  IniFile(iniPath).write(values);
  record.cddbEnabled = v.use;
  if (result == CddbSave::ServerMissing) return result;
  record.cddbServer = v.server;
  if (result == CddbSave::EmailMissing) return result;
  record.cddbEmail = v.email;
  record.cddbTimeout = v.timeout;
  return result;
}
