#pragma once
// The settings record: read once at start from quarnel.ini in the program
// folder; every window reads it from here, never from the file.
#include <QString>

struct Settings {
  QString databaseFolder;      // Files/Databasepath
  QString exportFolder;        // Files/ExportPath; the program folder when empty
  bool exportNewTracks = false;  // Export/AutoExport
  bool extendedExport = false;   // Export/LongExport
  bool syncEnabled = false;      // Export/Synchro
  bool showListAtStartup = false;  // Export/ShowList
  QString syncFolder;          // Export/SyncLoc
  qint16 playerBufferCount = 10;   // Audio Players/Buffers
  qint32 playerBufferSize = 2048;  // Audio Players/Buffer_Size
  qint16 playerDevice = -1;        // Audio Players/Card; -1 the system's default device
  qint16 playerCallbackMode = 0;   // Audio Players/Callback: 0 Windows, 1 Callback, 2 Thread
  qint16 classicsGapHours = 0;     // Defaults/ClassHour
  qint16 hitsGapHours = 0;         // Defaults/HitsHour
  bool cddbEnabled = false;        // CDDB/UseCddB
  qint32 cddbTimeout = 0;          // CDDB/TimeOut, seconds
  QString cddbEmail;               // CDDB/Email
  QString cddbServer;              // CDDB/Server
};

// Built-in CDDB values used when the file has none (not secrets).
extern const char* const kDefaultCddbServer;
extern const char* const kDefaultCddbEmail;

// The record of this run.
Settings& settings();

// The settings file of the program folder.
QString settingsFilePath();

// Reads the file in the fixed order into a record. A missing or unreadable file
// reads like one of empty keys; a numeric key that is missing, empty, not a
// whole number or out of range takes its default.
Settings readSettings(const QString& iniPath, const QString& programFolder);

// Flag rules: A for section Export (exactly "1"), B for CDDB/UseCddB (a number equal to 1).
bool flagRuleA(const QString& text);
bool flagRuleB(const QString& text);

// What the settings window's save writes, besides the record's own values.
struct SetupValues {
  QString databasePath;   // txtDataBasePath
  QString exportPath;     // txtExportPath
  qint32 buffers = 0;     // ledBuffers
  qint32 bufferSize = 0;  // ledBuffSize
  bool autoExport = false;   // chkExport
  bool longExport = false;   // chkLongExport
  bool synchro = false;      // chkSync
  bool showList = false;     // chkLijst
  QString syncFolder;        // txtSync, as typed
};

// Writes sections Files, Audio Players, Defaults and Export in the settings
// window's order, in one write of the file; PlayerDevice, PlayerCallbackMode
// and the two gap hours come from the record. SyncLoc is written only when it
// names an existing folder. Throws IniError, with the file unchanged, when a
// value can't be written.
void writeSetup(const QString& iniPath, const SetupValues& v, const Settings& record);

// What the CDDB settings window saves.
struct CddbValues {
  bool use = false;        // chkCddB
  QString server;          // txtServer, as typed
  QString email;           // txtMail, as typed
  qint32 timeout = 0;      // ledTimeOut
};

enum class CddbSave { Saved, ServerMissing, EmailMissing };

// Writes section CDDB, each value also into the record: UseCddB first; then
// stops at an empty server, or writes Server (trimmed in the file, as typed in
// the record); then stops at an empty address, or writes Email the same way;
// then TimeOut. What comes before a stop is saved (in one write of the file).
// Throws IniError, with the file and the record unchanged, when the file
// can't be written.
CddbSave writeCddb(const QString& iniPath, const CddbValues& v, Settings& record);
