#pragma once
// The program's writers of tracks, journal rows and export lines, set up and
// called as their windows call them, for the reliability tests: the
// installation with its settings, the seeded tracks, the sound files and a
// catalogue's work database; the editor's save, the list's delete, the batch
// run, the catalogue imports and the audio-file import; and the tracks and
// export lines read back as the playout side reads them.
#include "CoreTestSupport.h"

#include "catalogimport/CatalogueImport.h"
#include "core/Database.h"
#include "core/Row.h"
#include "data/CatalogueColumns.h"
#include "editor/EditorValues.h"
#include "editor/TrackSave.h"
#include "fileimport/RunSettings.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <ostream>

namespace writers {

// The writers, by what a user does; each test runs those it needs.
enum class Writer {
  EditorNew,
  EditorNewNoJournal,  // a station that keeps no journal
  EditorChanged,
  ListDelete,
  BatchRun,
  OldCatalogue,
  NewCatalogue,
  AudioFiles
};
const char* nameOf(Writer w);
void PrintTo(Writer w, std::ostream* os);
bool addsTracks(Writer w);
// The editor keeps the journal of the database folder; the others the sync folder's.
bool editorJournal(Writer w);

// --- the installation -------------------------------------------------------

// Settings that export every new track in the long form and (with synchro)
// keep the lists' journal in sync/data; the folders sync/data and dest, and
// the export folder unless the writer is to make it.
void setUpInstallation(const TempInstall& inst, bool synchro = true, bool makeExportFolder = true);
// The journal the lists, the batch and the imports keep; the editor's is in the database folder.
QString listJournalPath(const TempInstall& inst);
QString editorJournalPath(const TempInstall& inst);

// Tracks 100, 101 ... as the station had them: performer "SEEDED", title
// "TITEL i", code TSi, year 1950 + i, marked. Their ids, in that order.
QVector<qint64> seedTracks(const TempInstall& inst, int count);

// A sound file of frames at 8 kHz mono, its folder made as well.
bool writeSound(const QString& path, long frames);
// The audio import's files, named "artiest i - titel i.wav" (performer - title).
QStringList soundFileNames(int count);
bool writeSoundFiles(const QString& folder, int count, long frames);

// A catalogue's work database of this format, empty.
Database createCatalogueWork(const QString& path, catalogue::Format f);
// New tracks in it: "Artiest i", "Titel i", year 1981 + i, a file on the
// medium; extra adds the columns a test needs besides.
void addCatalogueTracks(const Database& work, catalogue::Format f, int count,
                        const std::function<void(Row&, int)>& extra = {});

// --- the writers -------------------------------------------------------------

// A track as a user types it into the editor: type 1, performer, title, year
// 1999, the file nieuw.wav, 3:15 long.
EditorValues typedTrack(const TempInstall& inst, const QString& performer, const QString& title);
// The shown track to save over, with this code in the editor's TAG-code box.
tracksave::Target changedTrack(qint64 id, EditorValues& v, const QString& code);
// The editor's save through its outbox (journal unopened: none); its failures.
QStringList editorSave(const TempInstall& inst, const Database& tracks, const Database& journal, const EditorValues& v,
                       const tracksave::Target& target = {});

// The list deletes one track; false when it could not.
bool listDelete(const Database& tracks, const Database& journal, qint64 id);

// The batch run over tracks of these ids: the first three get year 1977,
// the fourth and fifth are deleted. Empty, or the step that failed.
QString batchChangesAndDeletes(const Database& tracks, const Database& journal, const QVector<qint64>& ids,
                               const QDateTime& now);

// The catalogue import from medium/ into dest/, copying the files or not.
importrun::Report catalogueImport(const TempInstall& inst, catalogue::Format f, const Database& work,
                                  const Database& journal, bool copy);

// The audio import's settings as a user fills them in: the WAV files of
// source, "performer - title", Nederlands, Medium, Pop, 1999, NORM.
audioimport::RunSettings audioSettings(const QString& source);
struct AudioCounts {
  int imported = 0;
  int notImported = 0;
};
// The audio import of these files, every question answered No.
AudioCounts audioImport(const TempInstall& inst, const Database& journal, const QStringList& files,
                        const audioimport::RunSettings& rs);

// --- read back ---------------------------------------------------------------

// The tracks by track number.
QHash<qint64, Row> tracksByNumber(const Database& tracks);
// The export log's lines of a folder by TAG code (their first field);
// halfLine: the log ends inside a line.
QHash<QString, int> exportLines(const QString& folder, bool& halfLine);
// The same log's lines whole, each as its fields; a part after the last
// CR LF (halfLine) is the last of them.
QList<QStringList> exportLogLines(const QString& folder, bool& halfLine);

}  // namespace writers
