/*
 * Helpers that drive each of the program's track writers the way its windows call them, then read
 * back what they leave behind. Set-up functions write the installation's settings and folders,
 * seed tracks, write WAV files and build a catalogue work database. The writer functions wrap the
 * editor save, list delete, batch run, catalogue import and audio import around the given track
 * and journal databases, and build their own outbox or import objects on each call. The readers
 * turn the Audio table and the export log into maps and field lists that tests assert on.
 * setUpInstallation has to run before the writers, because it loads the settings they use and
 * creates the folders they write into.
 */
#include "Writers.h"

#include "WavFile.h"

#include "batch/RunWrites.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "fileimport/ImportRun.h"
#include "tracklist/TrackDelete.h"
#include "widgets/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace writers {

const char* nameOf(Writer w) {
  switch (w) {
    case Writer::EditorNew: return "editor saves a new track";
    case Writer::EditorNewNoJournal: return "editor saves a new track without synchronisation";
    case Writer::EditorChanged: return "editor saves a changed track";
    case Writer::ListDelete: return "list deletes a track";
    case Writer::BatchRun: return "batch run changes and deletes";
    case Writer::OldCatalogue: return "old catalogue import";
    case Writer::NewCatalogue: return "new catalogue import";
    case Writer::AudioFiles: return "audio file import";
  }
  // Reached only when w holds a value that no case names, for example one cast from an integer.
  return "";
}
// googletest calls PrintTo to print a Writer parameter, so test output shows the description
// instead of a number.
void PrintTo(Writer w, std::ostream* os) { *os << nameOf(w); }

// These are the five writers that create tracks; EditorChanged, ListDelete and BatchRun only
// change or remove tracks that already exist.
bool addsTracks(Writer w) {
  return w == Writer::EditorNew || w == Writer::EditorNewNoJournal || w == Writer::OldCatalogue ||
         w == Writer::NewCatalogue || w == Writer::AudioFiles;
}
// EditorNewNoJournal is the editor too, but it is grouped with the list, batch and import writers.
bool editorJournal(Writer w) { return w == Writer::EditorNew || w == Writer::EditorChanged; }

void setUpInstallation(const TempInstall& inst, bool synchro, bool makeExportFolder) {
  // The ini lines are joined by CR LF; %1 becomes 1 or 0 and %2 the sync folder's path.
  inst.writeDefaultIni(QStringLiteral("AutoExport=1\r\nLongExport=1\r\nSynchro=%1\r\nSyncLoc=%2\r\n")
                           .arg(synchro ? 1 : 0)
                           .arg(inst.path("sync")));
  // Loaded only after the ini is written, so the settings in effect are the ones just written.
  inst.loadSettings();
  // mkpath also creates sync itself on the way to sync/data.
  QDir().mkpath(inst.path("sync/data"));
  // When makeExportFolder is false, the folder is left for the writer under test to create.
  if (makeExportFolder) QDir().mkpath(inst.exportFolder());
  QDir().mkpath(inst.path("dest"));
}

QString listJournalPath(const TempInstall& inst) { return inst.path("sync/data/quarsync.mdb"); }
QString editorJournalPath(const TempInstall& inst) { return inst.dbFolder() + "/quarsync.mdb"; }

// All inserts run in one transaction. ids[i] belongs to track 100 + i; with count 3, for example,
// the tracks are 100..102, the years 1950..1952 and the codes TS0..TS2. The s%1.wav paths are only
// stored; no files are written for them.
QVector<qint64> seedTracks(const TempInstall& inst, int count) {
  QVector<qint64> ids;
  const Database t = inst.open("quarnel.mdb");
  t.transaction([&] {
    for (int i = 0; i < count; ++i)
      ids << t.insert("Audio", {{"Titel", QStringLiteral("TITEL %1").arg(i)},
                                {"Artiest", "SEEDED"},
                                {"tracknr", 100 + i},
                                {"TrackID", QStringLiteral("TS%1").arg(i)},
                                {"Jaartal", 1950 + i},
                                {"path", inst.path(QStringLiteral("s%1.wav").arg(i))},
                                {"Marker", -1}});
  });
  return ids;
}

bool writeSound(const QString& path, long frames) {
  // The parent folder is made first, so a path into a folder that does not exist yet can still be
  // written.
  QDir().mkpath(QFileInfo(path).path());
  return writeWav(path, frames, 8000, 1);
}

QStringList soundFileNames(int count) {
  QStringList out;
  // Both %1 take the same i, so i = 3 gives "artiest 3 - titel 3.wav". The dash matches the
  // separator set in audioSettings.
  for (int i = 0; i < count; ++i) out << QStringLiteral("artiest %1 - titel %1.wav").arg(i);
  return out;
}

bool writeSoundFiles(const QString& folder, int count, long frames) {
  for (const QString& name : soundFileNames(count))
    if (!writeSound(folder + "/" + name, frames)) return false;
  return true;
}

Database createCatalogueWork(const QString& path, catalogue::Format f) {
  // The Old format gets the Work schema and every other format gets Work2. The file is created
  // first and then opened.
  schema::createDatabase(path, f == catalogue::Format::Old ? schema::DbFile::Work : schema::DbFile::Work2);
  return Database::open(path);
}

// With the Old format, i = 2 gives the path "\kelvasto\1980\t2.mp2"; with the New format it gives
// "pop\t2.mp3".
void addCatalogueTracks(const Database& work, catalogue::Format f, int count, const std::function<void(Row&, int)>& extra) {
  for (int i = 0; i < count; ++i) {
    Row r{{"Marker", -1},
          {"artiest", QStringLiteral("Artiest %1").arg(i)},
          {"titel", QStringLiteral("Titel %1").arg(i)},
          {"jaartal", 1981 + i},
          {"path", f == catalogue::Format::Old ? QStringLiteral("\\kelvasto\\1980\\t%1.mp2").arg(i)
                                               : QStringLiteral("pop\\t%1.mp3").arg(i)}};
    // extra runs after the defaults are filled in, so it can overwrite them as well as add
    // columns. An empty function is skipped.
    if (extra) extra(r, i);
    work.insert(catalogue::newTracksTable(f), r);
  }
}

EditorValues typedTrack(const TempInstall& inst, const QString& performer, const QString& title) {
  EditorValues v = blankTrack();
  v.typeIndex = 1;
  v.artiest = performer;
  v.titel = title;
  v.jaar = QStringLiteral("1999");
  v.path = inst.path("nieuw.wav");
  v.lengteMin = QStringLiteral("3");
  v.lengteSec = QStringLiteral("15");
  return v;
}

// Also changes v: its trackId becomes code. loadedPath takes v.path as it is, so the same v must
// be passed to editorSave afterwards.
tracksave::Target changedTrack(qint64 id, EditorValues& v, const QString& code) {
  tracksave::Target target;
  target.isNew = false;
  target.id = id;
  target.loadedPath = v.path;
  v.trackId = code;
  return target;
}

QStringList editorSave(const TempInstall& inst, const Database& tracks, const Database& journal, const EditorValues& v,
                       const tracksave::Target& target) {
  const Database tags = inst.open("tagbase.mdb");
  // The outbox gets the two true flags and the export folder, the same export options
  // catalogueImport passes.
  outbox::Outbox box(tracks, journal, {true, true, inst.exportFolder()});
  tracksave::Environment env;
  env.tracks = &tracks;
  // The lambda captures the local tags by reference; this works because it is used only inside the
  // save call below.
  env.tagBase = [&]() -> const Database& { return tags; };
  env.outbox = &box;
  return tracksave::save(env, v, target, {});
}

bool listDelete(const Database& tracks, const Database& journal, qint64 id) {
  outbox::Outbox box(tracks, journal);
  // The id is narrowed to qint32 for deleteRecord. True only when deleteRecord returns a value.
  return trackdelete::deleteRecord(tracks, box, static_cast<qint32>(id), QDateTime::currentDateTime()).has_value();
}

// ids needs at least five entries, because ids[3] and ids[4] are indexed. The steps run as begin,
// year update, two deletes, clearing marks, journal append, commit. The first failing step's name
// is returned; the results of updateAll and clearMarks are not checked.
QString batchChangesAndDeletes(const Database& tracks, const Database& journal, const QVector<qint64>& ids,
                               const QDateTime& now) {
  batch::RunWrites w(tracks, journal);
  if (!w.begin()) return QStringLiteral("batch begin");
  const QVector<qint64> changed = ids.mid(0, 3);
  w.updateAll(changed, Row{{"Jaartal", 1977}});
  if (!w.remove(ids[3], now) || !w.remove(ids[4], now)) return QStringLiteral("batch delete");
  w.clearMarks(changed);
  if (!w.appendChanged(changed, now) || !w.commit()) return QStringLiteral("batch commit");
  return {};
}

importrun::Report catalogueImport(const TempInstall& inst, catalogue::Format f, const Database& work,
                                  const Database& journal, bool copy) {
  // The order is the work database, tracks, data.mdb, tagbase.mdb, then the journal.
  importrun::Databases dbs{work, inst.open("quarnel.mdb"), inst.open("data.mdb"), inst.open("tagbase.mdb"), journal};
  return importrun::CatalogueImport(f, dbs, {inst.path("medium"), inst.path("dest"), copy},
                                    {true, true, inst.exportFolder()}, {})
      .run();
}

audioimport::RunSettings audioSettings(const QString& source) {
  audioimport::RunSettings rs;
  rs.method = audioimport::Method::Wav;
  // A trailing slash is added to the source folder.
  rs.sourceFolder = source + QLatin1Char('/');
  rs.separator = QStringLiteral("-");
  rs.language = QStringLiteral("Nederlands");
  rs.tempo = QStringLiteral("Medium");
  rs.genre = QStringLiteral("Pop");
  rs.year = 1999;
  rs.category = QStringLiteral("NORM");
  return rs;
}

AudioCounts audioImport(const TempInstall& inst, const Database& journal, const QStringList& files,
                        const audioimport::RunSettings& rs) {
  // Every question the import asks is answered No. The handler is cleared after the run so later
  // tests are not affected.
  msg::setTestHandler([](const msg::Asked&) { return msg::Reply{msg::Answer::No, {}}; });
  const Database t = inst.open("quarnel.mdb"), ref = inst.open("data.mdb"), tags = inst.open("tagbase.mdb");
  const syncjournal::Journal kept = journal;
  // The run keeps pointers to these locals, which live until the counts are read.
  audioimport::ImportRun run(rs, files, {&t, &ref, &tags, &kept}, {true, true});
  run.run({});
  msg::clearTestHandler();
  return {run.importedCount(), run.notImportedCount()};
}

QHash<qint64, Row> tracksByNumber(const Database& tracks) {
  QHash<qint64, Row> out;
  // Rows are keyed by tracknr; if two tracks share a number, the one read last wins.
  for (const Row& r : tracks.rows("SELECT * FROM Audio")) out.insert(r.integer("tracknr"), r);
  return out;
}

QHash<QString, int> exportLines(const QString& folder, bool& halfLine) {
  QHash<QString, int> out;
  halfLine = false;
  QFile f(folder + "/quarnelexport.log");
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QByteArray all = f.readAll();
  // halfLine is true only when the file is not empty and does not end in CR LF. A missing file
  // gives an empty map and halfLine false.
  halfLine = !all.isEmpty() && !all.endsWith("\r\n");
  for (const QByteArray& l : all.split('\n'))
    if (!l.trimmed().isEmpty()) ++out[QString::fromUtf8(l.left(l.indexOf(';')))];
  return out;
}

QList<QStringList> exportLogLines(const QString& folder, bool& halfLine) {
  QList<QStringList> out;
  halfLine = false;
  QFile f(folder + "/quarnelexport.log");
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QByteArray all = f.readAll();
  halfLine = !all.isEmpty() && !all.endsWith("\r\n");
  QList<QByteArray> lines = all.split('\n');
  // The empty piece left after a final newline is dropped, so an unfinished last line is still
  // kept as the last entry.
  if (lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& l : lines) {
    // For example, "A;1\r\nB;2" gives [[A,1],[B,2]] with halfLine true.
    if (l.endsWith('\r')) l.chop(1);
    out << QString::fromUtf8(l).split(QLatin1Char(';'));
  }
  return out;
}

}  // namespace writers
