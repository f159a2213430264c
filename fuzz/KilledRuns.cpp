// quarnel-killrun OPERATION KILLS [--max-delay MS] [--seed N]
//
// Starts one of the program's own operations in a child process, over and
// over, and kills it with SIGKILL at a random moment; after every kill it
// runs the program's start on the folder (which delivers what the kill left
// undelivered) and checks what a sudden end must never leave behind:
//   - PRAGMA integrity_check says "ok" on every database (with the program's
//     text order loaded), and every database opens as the next start opens it;
//   - no track number or TAG code is given twice, no track row is half
//     written, no export line is cut off;
//   - what the child reported finished before the kill is kept;
//   - what the playout side relies on: every stored change has its journal
//     row and (a new track) its export line exactly once, and no change that
//     was not stored has either; nothing is left undelivered after the start;
//   - each track's journal row is the track as stored, column by column (as
//     the writer's design makes the row: the batch's path "-", Marker False
//     and import time; the editor's "-" for a carried empty text).
// Only the harness's own SIGKILL counts as a kill: a child that ends by
// itself, aborts or dies of another signal is a fault, printed with the last
// lines of its error output.
// Operations: save (the editor's save of a new track, every other save a
// change of the track the save before added), delete (the list's
// track delete with its journal row), batch (the batch window's run with
// deletes, some of them refused, on the track list, offscreen; a finished
// operation is a stored batch of its turns), catalogue (the catalogue
// window's reading into its work list), import (the catalogue import run,
// copying the files), audioimport (the audio-file import in copy mode),
// check (the database check's file walks), settings (the settings window's
// save of quarnel.ini).
// Prints the kills, the operations the children finished and the faults
// found; the exit code is 1 when any fault was found.
//
// The child: quarnel-killrun --child OPERATION FOLDER. It reports each
// finished step as one line in FOLDER/progress.
#include "batch/BatchWindows.h"
#include "catalogimport/CatalogueFiler.h"
#include "catalogimport/CatalogueImport.h"
#include "catalogimport/CatalogueReading.h"
#include "data/CatalogueColumns.h"
#include "data/Databases.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"
#include "editor/EditorValues.h"
#include "editor/TrackSave.h"
#include "fileimport/ImportRun.h"
#include "core/IniFile.h"
#include "widgets/Messages.h"
#include "core/ProcessExit.h"
#include "core/Settings.h"
#include "tracklist/DatabaseCheck.h"
#include "tracklist/TrackDelete.h"
#include "tracklist/TrackListWindow.h"
#include "tracklist/TrackListWindows.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QStringList kOperations = {"save", "delete", "batch", "catalogue", "import", "audioimport", "check", "settings"};
constexpr int kSeededTracks = 1500;
// The batch run takes several of its stored batches (about 0.4 s each) over
// its marked half of these.
constexpr int kBatchTracks = 20000;
int seededTracks(const QString& operation) { return operation == "batch" ? kBatchTracks : kSeededTracks; }
constexpr int kSoundFiles = 8;
constexpr int kImportRows = 150;
constexpr int kImportFileSize = 256 * 1024;

// What the save of a changed track adds to the title of the track it changes.
const QString kChangedTitle = QStringLiteral(" gewijzigd");

QString progressPath(const QString& folder) { return folder + QStringLiteral("/progress"); }
QString dbFolder(const QString& folder) { return folder + QStringLiteral("/db"); }
QString workPath(const QString& folder) { return folder + QStringLiteral("/temp/work.mdb"); }
QString iniPath(const QString& folder) { return folder + QStringLiteral("/quarnel.ini"); }
QString exportFolder(const QString& folder) { return folder + QStringLiteral("/export"); }
QString work2Path(const QString& folder) { return folder + QStringLiteral("/temp/work2.mdb"); }
// The catalogue medium of the import lies beside the run folders, made once.
QString mediumOf(const QString& folder) { return QFileInfo(folder).path() + QStringLiteral("/medium"); }
QString destinationOf(const QString& folder) { return folder + QStringLiteral("/dest"); }
QString importSource(const QString& folder, int i) {
  return mediumOf(folder) + QStringLiteral("/pop/f%1.mp3").arg(i);
}
QByteArray importBytes(int i) {
  QByteArray b(kImportFileSize, '\0');
  for (qsizetype k = 0; k < b.size(); ++k) b[k] = char((k * 7 + i) & 0xff);
  return b;
}
// The audio-file import's source folder, beside the run folders, made once.
QString wavSourceOf(const QString& folder) { return QFileInfo(folder).path() + QStringLiteral("/bron"); }
QString wavName(int i) { return QStringLiteral("artiest %1 - titel %1.wav").arg(i); }
// The list's journal, as synchronisation keeps it: <sync>/data/quarsync.mdb.
QString syncFolderOf(const QString& folder) { return folder + QStringLiteral("/sync"); }
QString listJournalPath(const QString& folder) { return syncFolderOf(folder) + QStringLiteral("/data/quarsync.mdb"); }
// The settings of a start of the program on the folder.
Settings stationSettings(const QString& folder) {
  Settings s;
  s.databaseFolder = dbFolder(folder);
  s.exportFolder = exportFolder(folder);
  s.syncEnabled = true;
  s.syncFolder = syncFolderOf(folder);
  return s;
}
// The tracks the batch run walks: every other seeded one is marked. It
// deletes them, but the database refuses the delete of every fourth marked
// one (a trigger), which the run then keeps as a changed track.
bool markedSeed(int i) { return i % 2 == 0; }
bool keptSeed(int i) { return i % 8 == 0; }
int seededYear(int i) { return 1950 + i % 40; }
QString soundPath(const QString& folder, int i) {
  return folder + QStringLiteral("/sounds/%1.wav").arg(i);
}

// --- the child --------------------------------------------------------------

// One finished step, appended in a single write so that a kill leaves whole lines.
class Progress {
 public:
  explicit Progress(const QString& folder)
      : fd_(::open(QFile::encodeName(progressPath(folder)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                   0644)) {}
  ~Progress() { ::close(fd_); }
  void done(const QString& line) const {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) std::abort();
  }

 private:
  int fd_;
};

void childSave(const QString& folder, const Progress& progress) {
  const Database tracks = dbfiles::open(dbFolder(folder), schema::DbFile::Tracks);
  const Database journal = dbfiles::open(dbFolder(folder), schema::DbFile::Sync);
  std::optional<Database> tagBase;
  settings().exportFolder = exportFolder(folder);
  outbox::Outbox box(tracks, journal, {true, false, exportFolder(folder)});
  tracksave::Environment env;
  env.tracks = &tracks;
  env.tagBase = [&]() -> const Database& {
    if (!tagBase) tagBase = dbfiles::open(dbFolder(folder), schema::DbFile::TagBase);
    return *tagBase;
  };
  env.outbox = &box;
  // Every other save changes the track the save before added (its title and
  // year), as a user corrects a track just added.
  qint64 lastId = 0;
  QString lastCode, lastTitle, lastPath;
  for (int n = 0;; ++n) {
    const bool change = n % 2 == 1;
    EditorValues v = blankTrack();
    v.typeIndex = 1;
    v.artiest = QStringLiteral("Killed Run");
    v.titel = change ? lastTitle + kChangedTitle : QStringLiteral("titel %1-%2").arg(::getpid()).arg(n);
    v.jaar = change ? QStringLiteral("2001") : QStringLiteral("1999");
    v.taal = QStringLiteral("Engels");
    v.genre = QStringLiteral("Pop");
    v.tempo = QStringLiteral("Snel");
    v.path = change ? lastPath : QStringLiteral("/muziek/%1.wav").arg(v.titel);
    v.lengteMin = QStringLiteral("3");
    v.lengteSec = QStringLiteral("15");
    tracksave::Target target;
    if (change) {
      v.trackId = lastCode;
      target.isNew = false;
      target.id = lastId;
      target.loadedPath = lastPath;
    }
    QString code = change ? lastCode : QString();
    qint64 id = change ? lastId : 0;
    tracksave::Hooks hooks;
    hooks.tagCodeGiven = [&](const QString& c) { code = c; };
    hooks.stored = [&](qint64 storedId, const Row&) { id = storedId; };
    const QStringList failures = tracksave::save(env, v, target, hooks);
    if (!failures.isEmpty()) {
      std::fprintf(stderr, "save: %s\n", qPrintable(failures.join(QLatin1Char(' '))));
      std::abort();
    }
    progress.done(QStringLiteral("%1\t%2\t%3").arg(id).arg(code, v.titel));
    lastId = id;
    lastCode = code;
    lastTitle = v.titel;
    lastPath = v.path;
  }
}

void childDelete(const QString& folder, const Progress& progress) {
  const Database tracks = dbfiles::open(dbFolder(folder), schema::DbFile::Tracks);
  const syncjournal::Journal journal = syncjournal::open(syncjournal::Writer::Other, stationSettings(folder));
  outbox::Outbox box(tracks, journal);
  const QVector<Row> rows = tracks.select(Query{QStringLiteral("Audio"), {}, {}, QStringLiteral("[id]")});
  for (const Row& r : rows) {
    const qint32 id = r.value(QStringLiteral("id")).toInt();
    if (trackdelete::deleteRecord(tracks, box, id, QDateTime::currentDateTime()))
      progress.done(QString::number(id));
  }
}

// The batch window opened from the track list's toolbar, its year and delete
// sections ticked for the marked tracks, and Start clicked, as a user does.
// A watcher on a connection of its own reports how many marked tracks the
// databases still hold, which only stored batches change.
void childBatch(const QString& folder, const Progress& progress) {
  msg::setTestHandler([](const msg::Asked&) { return msg::Reply{msg::Answer::Yes, {}}; });
  settings() = stationSettings(folder);
  defineTrackListWindows();
  defineBatchWindows();
  const Database watch = dbfiles::open(dbFolder(folder), schema::DbFile::Tracks);
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    progress.done(watch.scalar("SELECT COUNT(*) FROM Audio WHERE Marker <> 0").toString());
  });
  watcher.start(5);
  auto* list = qobject_cast<TrackListWindow*>(WindowRegistry::instance().show(QStringLiteral("frmLijst")));
  if (!list) std::abort();
  QAction* button = list->findChild<QAction*>(QStringLiteral("tlbLijstButton7"));
  if (!button) std::abort();
  button->trigger();
  QWidget* batch = WindowRegistry::instance().window(QStringLiteral("frmBatch"));
  if (!batch) std::abort();
  const auto click = [&](const char* name) {
    auto* b = batch->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!b) std::abort();
    b->click();
  };
  click("OptMark");
  click("chkJaar");
  auto* year = batch->findChild<QLineEdit*>(QStringLiteral("txtJaar"));
  if (!year) std::abort();
  year->setFocus();
  QTest::keyClicks(year, QStringLiteral("1977"));
  click("chkDeleteTracks");
  click("cdmStart");
  progress.done(QStringLiteral("run"));
}

QString catalogueFixture() { return QStringLiteral(QUARNEL_FIXTURES "/catalogues/old-cd/kelvasto/kelvasto.mdb"); }

void childCatalogue(const QString& folder, const Progress& progress) {
  const Database reference = dbfiles::open(dbFolder(folder), schema::DbFile::Reference);
  const Database tracks = dbfiles::open(dbFolder(folder), schema::DbFile::Tracks);
  const Database work = Database::open(workPath(folder), schema::requiredTables(schema::DbFile::Work));
  for (;;) {
    const auto rows = openCatalogueRows(catalogueFixture(), catalogue::Format::Old);
    CatalogueFiler filer(reference, tracks, work, catalogue::Format::Old, QDate::currentDate().year());
    const ReadingResult r = fileCatalogue(*rows, filer, work, {});
    progress.done(QString::number(r.count));
  }
}

void childImport(const QString& folder, const Progress& progress) {
  importrun::Databases dbs{Database::open(work2Path(folder), schema::requiredTables(schema::DbFile::Work2)),
                           dbfiles::open(dbFolder(folder), schema::DbFile::Tracks),
                           dbfiles::open(dbFolder(folder), schema::DbFile::Reference),
                           dbfiles::open(dbFolder(folder), schema::DbFile::TagBase),
                           dbfiles::open(dbFolder(folder), schema::DbFile::Sync)};
  importrun::Hooks hooks;
  hooks.rowDone = [&](qint32 done) { progress.done(QString::number(done)); };
  const importrun::Report r =
      importrun::CatalogueImport(catalogue::Format::New, dbs, {mediumOf(folder), destinationOf(folder), true},
                                 {true, false, exportFolder(folder)}, hooks)
          .run();
  if (!r.fatal.isEmpty() || !r.problems.isEmpty()) {
    std::fprintf(stderr, "import: %s %s\n", qPrintable(r.fatal), qPrintable(r.problems.join(QLatin1Char(' '))));
    std::abort();
  }
  progress.done(QStringLiteral("run"));
}

void childAudioImport(const QString& folder, const Progress& progress) {
  // No one answers: the end's question to delete the sources is declined.
  msg::setTestHandler([](const msg::Asked&) { return msg::Reply{msg::Answer::No, {}}; });
  settings().exportFolder = exportFolder(folder);
  const Database tracks = dbfiles::open(dbFolder(folder), schema::DbFile::Tracks);
  const Database reference = dbfiles::open(dbFolder(folder), schema::DbFile::Reference);
  const Database tagBase = dbfiles::open(dbFolder(folder), schema::DbFile::TagBase);
  const syncjournal::Journal journal = dbfiles::open(dbFolder(folder), schema::DbFile::Sync);
  audioimport::RunSettings rs;
  rs.method = audioimport::Method::Wav;
  rs.sourceFolder = wavSourceOf(folder) + QLatin1Char('/');
  rs.separator = QStringLiteral("-");
  rs.language = QStringLiteral("Nederlands");
  rs.tempo = QStringLiteral("Medium");
  rs.genre = QStringLiteral("Pop");
  rs.year = 1999;
  rs.category = QStringLiteral("NORM");
  rs.copy = true;
  rs.destination = destinationOf(folder) + QLatin1Char('/');
  QStringList files;
  for (int i = 0; i < kImportRows; ++i) files << wavName(i);
  audioimport::ImportRun run(rs, files, {&tracks, &reference, &tagBase, &journal}, {true, false});
  int counted = 0;
  audioimport::RunDisplay display;
  display.fileCounted = [&] { progress.done(QString::number(++counted)); };
  run.run(display);
  if (run.notImportedCount() > 0) {
    std::fprintf(stderr, "%d files not imported\n", run.notImportedCount());
    std::abort();
  }
  progress.done(QStringLiteral("run"));
}

void childCheck(const QString& folder, const Progress& progress) {
  const Database tracks = dbfiles::open(dbFolder(folder), schema::DbFile::Tracks);
  const auto go = [](qint64, qint64) { return true; };
  for (;;) {
    dbcheck::markMissingFiles(tracks, go);
    progress.done(QStringLiteral("missing"));
    dbcheck::measureLengths(tracks, go);
    progress.done(QStringLiteral("lengths"));
  }
}

SetupValues setupValues(int n) {
  SetupValues v;
  v.databasePath = QStringLiteral("/data/%1").arg(n);
  v.exportPath = QStringLiteral("/export/%1").arg(n);
  v.buffers = n % 50;
  v.bufferSize = 1024 + n;
  v.autoExport = n % 2;
  v.longExport = n % 3 == 0;
  return v;
}

void childSettings(const QString& folder, const Progress& progress) {
  const Settings record = readSettings(iniPath(folder), folder);
  for (int n = 1;; ++n) {
    writeSetup(iniPath(folder), setupValues(n), record);
    progress.done(QString::number(n));
  }
}

int child(const QString& operation, const QString& folder) {
  const Progress progress(folder);
  if (operation == "save") childSave(folder, progress);
  else if (operation == "delete") childDelete(folder, progress);
  else if (operation == "batch") childBatch(folder, progress);
  else if (operation == "catalogue") childCatalogue(folder, progress);
  else if (operation == "import") childImport(folder, progress);
  else if (operation == "audioimport") childAudioImport(folder, progress);
  else if (operation == "check") childCheck(folder, progress);
  else if (operation == "settings") childSettings(folder, progress);
  else return 64;
  // Out of work before the kill came (the deletes): wait for it.
  for (;;) ::pause();
}

// --- the driver ---------------------------------------------------------------

void writeWav(const QString& path, int frames) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("sound file");
  const quint32 data = static_cast<quint32>(frames) * 4;
  QByteArray h;
  const auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) h.append(char((v >> (8 * i)) & 0xff)); };
  const auto u16 = [&](quint16 v) { h.append(char(v & 0xff)).append(char(v >> 8)); };
  h.append("RIFF");
  u32(36 + data);
  h.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  h.append("data");
  u32(data);
  f.write(h);
  f.write(QByteArray(static_cast<qsizetype>(data), '\0'));
}

// The folder every child of an operation works in, with what it needs.
void prepare(const QString& operation, const QString& folder) {
  QDir().mkpath(dbFolder(folder));
  QDir().mkpath(exportFolder(folder));
  QDir().mkpath(folder + QStringLiteral("/temp"));
  QDir().mkpath(folder + QStringLiteral("/sounds"));
  schema::createMissingDatabases(dbFolder(folder));
  if (operation == "catalogue") schema::createDatabase(workPath(folder), schema::DbFile::Work);
  if (operation == "audioimport") {
    QDir().mkpath(destinationOf(folder));
    if (!QFileInfo::exists(wavSourceOf(folder))) {
      QDir().mkpath(wavSourceOf(folder));
      for (int i = 0; i < kImportRows; ++i) writeWav(wavSourceOf(folder) + QLatin1Char('/') + wavName(i), 44100 + i);
    }
  }
  if (operation == "import") {
    QDir().mkpath(destinationOf(folder));
    if (!QFileInfo::exists(mediumOf(folder))) {
      QDir().mkpath(mediumOf(folder) + QStringLiteral("/pop"));
      for (int i = 0; i < kImportRows; ++i) {
        QFile f(importSource(folder, i));
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("medium file");
        f.write(importBytes(i));
      }
    }
    schema::createDatabase(work2Path(folder), schema::DbFile::Work2);
    const Database work = Database::open(work2Path(folder));
    work.transaction([&] {
      for (int i = 0; i < kImportRows; ++i)
        work.insert("Audio", Row{{"Marker", -1},
                                 {"artiest", QStringLiteral("artiest %1").arg(i)},
                                 {"titel", QStringLiteral("titel %1").arg(i)},
                                 {"path", QStringLiteral("pop\\f%1.mp3").arg(i)}});
    });
  }
  if (operation == "settings")
    IniFile(iniPath(folder)).write({{"Files", "Databasepath", dbFolder(folder)}, {"CDDB", "Server", "cddb.example"}});
  if (operation == "delete" || operation == "batch") {
    QDir().mkpath(syncFolderOf(folder) + QStringLiteral("/data"));
    schema::createDatabase(listJournalPath(folder), schema::DbFile::Sync);
  }
  if (operation == "delete" || operation == "batch" || operation == "check") {
    for (int i = 0; i < kSoundFiles; ++i) writeWav(soundPath(folder, i), 44100 * (i + 1) / 4);
    const Database tracks = dbfiles::open(dbFolder(folder), schema::DbFile::Tracks);
    tracks.transaction([&] {
      for (int i = 0; i < seededTracks(operation); ++i) {
        // Every other track's file is missing.
        const QString path = i % 2 ? folder + QStringLiteral("/sounds/missing-%1.wav").arg(i) : soundPath(folder, i % kSoundFiles);
        tracks.insert("Audio", {{"Titel", QStringLiteral("seed %1").arg(i)},
                                {"Artiest", "Seeded"},
                                {"tracknr", 1000 + i},
                                {"TrackID", QStringLiteral("SEED%1").arg(i)},
                                {"path", path},
                                {"Jaartal", seededYear(i)},
                                {"Marker", operation == "batch" && markedSeed(i) ? -1 : 0}});
      }
    });
    if (operation == "batch")
      tracks.exec(QStringLiteral("CREATE TRIGGER killrun_keep BEFORE DELETE ON Audio WHEN old.tracknr % 8 = 0 "
                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  }
}

struct Finished {
  QStringList lines;  // whole lines only: a line cut by the kill was not finished
};

Finished readProgress(const QString& folder) {
  QFile f(progressPath(folder));
  Finished done;
  if (!f.open(QIODevice::ReadOnly)) return done;
  const QByteArray all = f.readAll();
  const qsizetype end = all.lastIndexOf('\n');
  if (end < 0) return done;
  done.lines = QString::fromUtf8(all.left(end)).split(QLatin1Char('\n'));
  return done;
}

class Checker {
 public:
  Checker(QString operation, QString folder) : op_(std::move(operation)), folder_(std::move(folder)) {}

  // The faults after one kill, as texts.
  QStringList check() {
    faults_.clear();
    const Finished done = readProgress(folder_);
    finished_ = done.lines.size();
    // The batch run's watcher repeats its count: a stored batch is a change of it.
    if (op_ == "batch") {
      QStringList steps = done.lines;
      finished_ = std::max<qint64>(0, std::unique(steps.begin(), steps.end()) - steps.begin() - 1);
    }
    try {
      checkDatabases();
      nextStart();
      if (op_ == "save") checkSave(done);
      if (op_ == "delete") checkDelete(done);
      if (op_ == "batch") checkBatch(done);
      if (op_ == "catalogue") checkCatalogue(done);
      if (op_ == "import") checkImport(done);
      if (op_ == "audioimport") checkAudioImport(done);
      if (op_ == "check") checkCheck(done);
      if (op_ == "settings") checkSettings(done);
      if (op_ == "save" || op_ == "import" || op_ == "audioimport") checkNewTracksReachPlayout();
      checkNothingUndelivered();
    } catch (const DbError& e) {
      fault(QStringLiteral("database: ") + e.message());
    } catch (const std::exception& e) {
      fault(QString::fromUtf8(e.what()));
    }
    return faults_;
  }
  qint64 finished() const { return finished_; }
  qint64 leftovers() const { return leftovers_; }
  qint64 completedChanges() const { return completedChanges_; }

 private:
  void fault(const QString& text) { faults_ << text; }

  Database open(schema::DbFile f) const { return dbfiles::open(dbFolder(folder_), f); }

  void integrity(const Database& db, const QString& name) {
    const QString ok = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (ok != QLatin1String("ok")) fault(name + QStringLiteral(": integrity_check says ") + ok);
  }

  void noDuplicates(const Database& db, const QString& sql, const QString& what) {
    const QVariant twice = db.scalar(sql);
    if (!twice.isNull()) fault(what + QStringLiteral(" given twice: ") + twice.toString());
  }

  // Every database opens as the next start opens it, and is whole.
  Database listJournal() const { return Database::open(listJournalPath(folder_), schema::requiredTables(schema::DbFile::Sync)); }

  void checkDatabases() {
    for (schema::DbFile f : {schema::DbFile::Tracks, schema::DbFile::Reference, schema::DbFile::TagBase,
                             schema::DbFile::Sync})
      integrity(open(f), schema::fileName(f));
    if (op_ == "delete" || op_ == "batch") integrity(listJournal(), "sync/data/quarsync.mdb");
    if (op_ == "catalogue")
      integrity(Database::open(workPath(folder_), schema::requiredTables(schema::DbFile::Work)), "work.mdb");
    if (op_ == "import")
      integrity(Database::open(work2Path(folder_), schema::requiredTables(schema::DbFile::Work2)), "work2.mdb");
    const Database tracks = open(schema::DbFile::Tracks);
    noDuplicates(tracks,
                 "SELECT tracknr FROM Audio WHERE tracknr IS NOT NULL GROUP BY tracknr HAVING COUNT(*) > 1 LIMIT 1",
                 "track number");
    noDuplicates(tracks,
                 "SELECT TrackID FROM Audio WHERE TrackID IS NOT NULL GROUP BY TrackID HAVING COUNT(*) > 1 LIMIT 1",
                 "TAG code");
    noDuplicates(open(schema::DbFile::TagBase),
                 "SELECT TagAlfa || TagNum FROM Tracks GROUP BY TagAlfa, TagNum HAVING COUNT(*) > 1 LIMIT 1",
                 "TAG number");
  }

  void checkSave(const Finished& done) {
    const Database tracks = open(schema::DbFile::Tracks);
    // The last line of each track; the change of the last line's track may
    // have been stored when the kill came.
    QHash<qint64, QString> last;
    for (const QString& line : done.lines) last.insert(line.section(QLatin1Char('\t'), 0, 0).toLongLong(), line);
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
      const QStringList f = it.value().split(QLatin1Char('\t'));
      const std::optional<Row> row = tracks.first(Query{"Audio", "[id] = ?", {it.key()}, {}});
      if (!row) {
        fault(QStringLiteral("a saved track is gone: ") + it.value());
        continue;
      }
      // The save stores the title in capitals.
      const QString title = row->value("Titel").toString();
      const bool underWay = it.value() == done.lines.last() && !f.value(2).endsWith(kChangedTitle) &&
                            title.compare(f.value(2) + kChangedTitle, Qt::CaseInsensitive) == 0;
      if (row->value("TrackID").toString() != f.value(1) || (title.compare(f.value(2), Qt::CaseInsensitive) != 0 && !underWay))
        fault(QStringLiteral("a saved track changed: %1 (now %2, %3)")
                  .arg(it.value(), row->value("TrackID").toString(), title));
    }
    // Whole rows only: a stored track has its number, code, title and length.
    const QVariant half = tracks.scalar(
        "SELECT id FROM Audio WHERE tracknr IS NULL OR TrackID IS NULL OR Titel IS NULL OR lengtemin IS NULL LIMIT 1");
    if (!half.isNull()) fault(QStringLiteral("a half-written track row: id ") + half.toString());
    checkExportLog();
  }

  void checkExportLog() {
    QFile log(exportlog::logPath(exportFolder(folder_)));
    if (log.open(QIODevice::ReadOnly)) {
      const QByteArray all = log.readAll();
      if (!all.isEmpty() && !all.endsWith("\r\n")) fault(QStringLiteral("the export log ends in half a line"));
    }
  }

  // Every copy under a source's name is whole; every imported track's file is
  // there; the files the child reported done are imported.
  void checkAudioImport(const Finished& done) {
    const QDir dest(destinationOf(folder_));
    for (const QString& name : dest.entryList(QDir::Files | QDir::Hidden)) {
      QFile source(wavSourceOf(folder_) + QLatin1Char('/') + name);
      if (!source.open(QIODevice::ReadOnly)) {
        ++leftovers_;  // a copy's temporary name
        continue;
      }
      QFile copy(dest.filePath(name));
      if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != source.readAll())
        fault(QStringLiteral("a half-copied file under its final name: ") + name);
    }
    checkImportedTracks(done);
  }

  void checkImportedTracks(const Finished& done) {
    const Database tracks = open(schema::DbFile::Tracks);
    for (const Row& r : tracks.select(Query{"Audio", {}, {}, {}}))
      if (!QFileInfo(r.value("path").toString()).isFile())
        fault(QStringLiteral("an imported track without its file: ") + r.value("path").toString());
    const qint64 imported = tracks.scalar("SELECT COUNT(*) FROM Audio").toLongLong();
    qint64 reported = 0;
    for (const QString& line : done.lines) reported = std::max(reported, line.toLongLong());
    if (done.lines.contains(QStringLiteral("run"))) reported = kImportRows;
    if (imported < reported)
      fault(QStringLiteral("%1 rows reported done, %2 tracks imported").arg(reported).arg(imported));
    checkExportLog();
  }

  // Every file under its final name is whole; every imported track's file is
  // there; the rows the child reported done are imported.
  void checkImport(const Finished& done) {
    const QDir pop(destinationOf(folder_) + QStringLiteral("/pop"));
    for (const QString& name : pop.entryList(QDir::Files | QDir::Hidden)) {
      const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^f(\\d+)\\.mp3$")).match(name);
      if (!m.hasMatch()) {
        ++leftovers_;  // a copy's temporary name
        continue;
      }
      QFile f(pop.filePath(name));
      if (!f.open(QIODevice::ReadOnly) || f.readAll() != importBytes(m.captured(1).toInt()))
        fault(QStringLiteral("a half-copied file under its final name: ") + name);
    }
    checkImportedTracks(done);
  }

  // The program's start on the folder: it delivers the journal rows and
  // export lines that the kill left undelivered. Counted are the changes it
  // completed.
  void nextStart() {
    completedChanges_ += outbox::completeAtStart(stationSettings(folder_));
    for (schema::DbFile f : {schema::DbFile::Tracks, schema::DbFile::Sync})
      integrity(open(f), schema::fileName(f) + QStringLiteral(" after the start"));
    if (QFileInfo::exists(listJournalPath(folder_))) integrity(listJournal(), QStringLiteral("sync/data/quarsync.mdb after the start"));
  }

  // The lines of the export log by their TAG code (the first field).
  QHash<QString, int> exportLinesByCode() {
    QHash<QString, int> out;
    QFile log(exportlog::logPath(exportFolder(folder_)));
    if (!log.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : log.readAll().split('\n')) {
      if (line.isEmpty()) continue;
      if (!line.endsWith('\r')) fault(QStringLiteral("an export line not ended by CR LF"));
      ++out[QString::fromUtf8(line.left(line.indexOf(';')))];
    }
    return out;
  }

  // Every stored new track has its one Added row in the journal the writer
  // keeps (the database folder's) and its one export line; a track the save
  // changed has its one Changed row too; nothing else does. Each track's last
  // row is the track as stored, column by column; its Added row too, but for
  // the columns the change wrote after it.
  void checkNewTracksReachPlayout() {
    const Database tracks = open(schema::DbFile::Tracks);
    QHash<QString, Row> stored;
    for (const Row& r : tracks.rows("SELECT * FROM Audio")) stored.insert(r.text("TrackID"), r);
    QHash<QString, QVector<Row>> rows;
    for (const Row& r : open(schema::DbFile::Sync).rows("SELECT * FROM Audio ORDER BY rowid")) {
      const qint64 action = r.integer("Action");
      if (action != syncjournal::Added && !(op_ == "save" && action == syncjournal::Changed))
        fault(QStringLiteral("a journal row with action %1").arg(action));
      rows[r.text("TrackID").trimmed()] << r;
    }
    const QHash<QString, int> lines = exportLinesByCode();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
      const QString& code = it.key();
      const QVector<Row> own = rows.value(code);
      const bool changed = it.value().text("Titel").endsWith(kChangedTitle, Qt::CaseInsensitive);
      int added = 0, changes = 0;
      for (const Row& r : own) (r.integer("Action") == syncjournal::Added ? added : changes) += 1;
      if (added != 1) fault(QStringLiteral("a stored track has %1 journal rows: %2").arg(added).arg(code));
      if (changes != (changed ? 1 : 0))
        fault(QStringLiteral("a %1 track has %2 changed-track rows: %3").arg(changed ? "changed" : "new").arg(changes).arg(code));
      if (lines.value(code) != 1) fault(QStringLiteral("a stored track has %1 export lines: %2").arg(lines.value(code)).arg(code));
      if (own.isEmpty()) continue;
      sameAsStored(own.last(), it.value(), {});
      if (own.size() > 1) sameAsStored(own.first(), it.value(), {QStringLiteral("Titel"), QStringLiteral("Jaartal"), QStringLiteral("Jaarcat")});
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
      if (!stored.contains(it.key())) fault(QStringLiteral("a journal row of a track not stored: ") + it.key());
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
      if (!stored.contains(it.key())) fault(QStringLiteral("an export line of a track not stored: ") + it.key());
  }

  // A journal row against its stored track, every column the journal has
  // (but the columns left out), as the writers' design makes the row: the
  // TAG code as typed (blanks around it kept), a column the editor only
  // carries "-" where the track's text is empty, and for the batch path "-",
  // Marker False and import the time of the run. One fault per column.
  void sameAsStored(const Row& row, const Row& track, const QStringList& leftOut) {
    static const QStringList byDesign = {QStringLiteral("path"), QStringLiteral("Marker"), QStringLiteral("import")};
    for (const QString& c : journalColumnNames()) {
      if (leftOut.contains(c, Qt::CaseInsensitive)) continue;
      if (op_ == "batch" && byDesign.contains(c, Qt::CaseInsensitive)) continue;
      const QVariant j = row.value(c), t = track.value(c);
      if (j.isNull() && t.isNull()) continue;
      QString js = j.toString(), ts = t.toString();
      if (c.compare(QLatin1String("TrackID"), Qt::CaseInsensitive) == 0) js = js.trimmed();
      if (!j.isNull() && !t.isNull() && js == ts) continue;
      if (js == QLatin1String("-") && ts.isEmpty() && (op_ == "save")) continue;
      const auto shown = [](const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : QStringLiteral("\"%1\"").arg(v.toString().left(40)); };
      fault(QStringLiteral("a journal row differs from its stored track in column %1 (row %2, track %3)")
                .arg(c, j.isNull() ? QStringLiteral("NULL") : QStringLiteral("a value"), t.isNull() ? QStringLiteral("NULL") : QStringLiteral("a value")));
      if (!reportedColumns_.contains(c)) {
        reportedColumns_ << c;
        std::printf("    e.g. track %s: %s is %s in the journal row, %s in the track\n", qPrintable(track.text("TrackID")),
                    qPrintable(c), qPrintable(shown(j)), qPrintable(shown(t)));
      }
    }
  }

  void checkNothingUndelivered() {
    const Database tracks = open(schema::DbFile::Tracks);
    const QString table = QString::fromLatin1(schema::kOutboxTable);
    if (!tracks.hasTable(table)) return;
    const qint64 left = tracks.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).toLongLong();
    if (left > 0) fault(QStringLiteral("%1 changes still undelivered after the start").arg(left));
  }

  // The marked tracks each either still there without a delete row, or gone
  // with exactly one whole delete row carrying the year the run wrote; a
  // track that is there and was changed has a changed-track row, and the
  // last one holds its year as it is now; the unmarked ones untouched; no
  // stored batch undone.
  void checkBatch(const Finished& done) {
    static_assert(1000 % 8 == 0, "the trigger tells the kept tracks by their number");
    const Database tracks = open(schema::DbFile::Tracks);
    const Database journal = listJournal();
    QHash<qint64, qint64> rows;        // delete rows by track number
    QHash<qint64, qint64> changeRows;  // changed-track rows by track number
    QHash<qint64, qint64> lastChange;  // the year of the last changed-track row
    QHash<qint64, Row> lastChangeRow;
    for (const Row& r : journal.rows("SELECT * FROM Audio ORDER BY rowid")) {
      const qint64 action = r.integer("Action");
      if ((action != syncjournal::Deleted && action != syncjournal::Changed) || r.text("path") != "-" ||
          (action == syncjournal::Deleted && r.integer("Jaartal") != 1977))
        fault(QStringLiteral("a journal row not as the run writes it: track %1").arg(r.text("tracknr")));
      if (action == syncjournal::Deleted) {
        ++rows[r.integer("tracknr")];
      } else {
        ++changeRows[r.integer("tracknr")];
        lastChange.insert(r.integer("tracknr"), r.integer("Jaartal"));
        lastChangeRow.insert(r.integer("tracknr"), r);
      }
    }
    QHash<qint64, Row> present;
    for (const Row& r : tracks.rows("SELECT * FROM Audio")) present.insert(r.integer("tracknr"), r);
    for (auto it = lastChangeRow.cbegin(); it != lastChangeRow.cend(); ++it)
      if (present.contains(it.key())) sameAsStored(it.value(), present.value(it.key()), {});
    qint64 markedLeft = 0;
    for (int i = 0; i < kBatchTracks; ++i) {
      const qint64 tracknr = 1000 + i;
      const bool there = present.contains(tracknr);
      if (!markedSeed(i)) {
        if (!there) fault(QStringLiteral("an unmarked track went: %1").arg(tracknr));
        else if (present[tracknr].integer("Jaartal") != seededYear(i) || present[tracknr].integer("Marker") != 0)
          fault(QStringLiteral("an unmarked track changed: %1").arg(tracknr));
        if (rows.value(tracknr) != 0 || lastChange.contains(tracknr))
          fault(QStringLiteral("a journal row of an unmarked track: %1").arg(tracknr));
        continue;
      }
      if (!there) {
        if (keptSeed(i)) fault(QStringLiteral("a track the database kept went: %1").arg(tracknr));
        if (rows.value(tracknr) != 1)
          fault(QStringLiteral("a deleted track has %1 delete rows: %2").arg(rows.value(tracknr)).arg(tracknr));
        continue;
      }
      const Row& track = present[tracknr];
      const bool walked = track.integer("Marker") == 0;
      if (!walked) ++markedLeft;
      if (rows.value(tracknr) != 0)
        fault(QStringLiteral("the journal reports a delete of a track that is there: %1").arg(tracknr));
      if (changeRows.value(tracknr) > 1)
        fault(QStringLiteral("a changed track has %1 changed-track rows: %2").arg(changeRows.value(tracknr)).arg(tracknr));
      // A batch is stored whole: its mark went with its year.
      if (track.integer("Jaartal") != (walked ? 1977 : seededYear(i)))
        fault(QStringLiteral("a track half written: %1").arg(tracknr));
      if (track.integer("Jaartal") != seededYear(i) && !lastChange.contains(tracknr))
        fault(QStringLiteral("a changed track without its changed-track row: %1").arg(tracknr));
      if (lastChange.contains(tracknr) && lastChange.value(tracknr) != track.integer("Jaartal"))
        fault(QStringLiteral("the last changed-track row of %1 says %2, the track holds %3")
                  .arg(tracknr)
                  .arg(lastChange.value(tracknr))
                  .arg(track.integer("Jaartal")));
    }
    qint64 reported = -1;
    for (const QString& line : done.lines)
      if (line != QLatin1String("run")) reported = line.toLongLong();
    if (done.lines.contains(QStringLiteral("run"))) reported = 0;
    if (reported >= 0 && markedLeft > reported)
      fault(QStringLiteral("%1 marked tracks are back after only %2 were left").arg(markedLeft).arg(reported));
    if (markedLeft < 50) restart_ = true;
  }

  void checkDelete(const Finished& done) {
    const Database tracks = open(schema::DbFile::Tracks);
    const Database journal = listJournal();
    QSet<qint64> present;
    QHash<qint64, int> journalled;  // delete rows by track number
    for (const Row& r : tracks.select(Query{"Audio", {}, {}, {}})) present << r.value("tracknr").toLongLong();
    for (const Row& r : journal.select(Query{"Audio", "[Action] = ?", {syncjournal::Deleted}, {}}))
      ++journalled[r.value("tracknr").toLongLong()];
    for (const QString& line : done.lines) {
      const qint64 tracknr = 1000 + line.toLongLong() - 1;  // the seeded ids count from 1
      if (present.contains(tracknr)) fault(QStringLiteral("a deleted track is back: id ") + line);
    }
    for (int i = 0; i < kSeededTracks; ++i) {
      const qint64 tracknr = 1000 + i;
      if (present.contains(tracknr) && journalled.contains(tracknr))
        fault(QStringLiteral("the journal reports a delete of a track that is there: %1").arg(tracknr));
      if (!present.contains(tracknr) && journalled.value(tracknr) != 1)
        fault(QStringLiteral("a track went with %1 journal rows: %2").arg(journalled.value(tracknr)).arg(tracknr));
    }
    // The next child deletes what is left: the folder starts over when little is.
    if (present.size() < 50) restart_ = true;
  }

  void checkCatalogue(const Finished& done) {
    if (done.lines.isEmpty()) return;
    const Database work = Database::open(workPath(folder_), schema::requiredTables(schema::DbFile::Work));
    const qint64 filed = work.scalar("SELECT (SELECT COUNT(*) FROM Tracks) + (SELECT COUNT(*) FROM Dupes)").toLongLong();
    if (filed != done.lines.last().toLongLong())
      fault(QStringLiteral("the work list holds %1 rows after a whole reading of %2").arg(filed).arg(done.lines.last()));
  }

  void checkCheck(const Finished& done) {
    if (!done.lines.contains(QStringLiteral("missing"))) return;
    const Database tracks = open(schema::DbFile::Tracks);
    const qint64 unmarked = tracks.scalar("SELECT COUNT(*) FROM Audio WHERE instr(path, '/missing-') > 0 AND Marker = 0").toLongLong();
    if (unmarked > 0) fault(QStringLiteral("%1 tracks without their file lost their mark").arg(unmarked));
    if (done.lines.contains(QStringLiteral("lengths"))) {
      const qint64 unmeasured = tracks.scalar("SELECT COUNT(*) FROM Audio WHERE instr(path, '/missing-') = 0 AND lengtemin IS NULL AND lengtesec IS NULL").toLongLong();
      if (unmeasured > 0) fault(QStringLiteral("%1 measured lengths were lost").arg(unmeasured));
    }
  }

  void checkSettings(const Finished& done) {
    QFile f(iniPath(folder_));
    if (!f.open(QIODevice::ReadOnly)) {
      fault(QStringLiteral("quarnel.ini is gone"));
      return;
    }
    const QByteArray all = f.readAll();
    if (!all.endsWith("\r\n")) fault(QStringLiteral("quarnel.ini ends in half a line"));
    const Settings s = readSettings(iniPath(folder_), folder_);
    if (IniFile(iniPath(folder_)).read("CDDB", "Server") != QLatin1String("cddb.example"))
      fault(QStringLiteral("a line the save does not write was lost"));
    if (done.lines.isEmpty()) return;
    const int last = done.lines.last().toInt();
    const int now = s.databaseFolder.mid(6).toInt();
    // The finished save, or the one under way when the kill came.
    if (now != last && now != last + 1)
      fault(QStringLiteral("quarnel.ini holds save %1 after save %2 finished").arg(now).arg(last));
    const SetupValues v = setupValues(now);
    if (s.exportFolder != v.exportPath || s.playerBufferSize != v.bufferSize || s.exportNewTracks != v.autoExport)
      fault(QStringLiteral("quarnel.ini mixes two saves"));
  }

 public:
  bool restart_ = false;

 private:
  QString op_, folder_;
  QStringList faults_;
  inline static QSet<QString> reportedColumns_;  // columns whose example was printed
  qint64 finished_ = 0;
  qint64 leftovers_ = 0;
  qint64 completedChanges_ = 0;
};

// The last lines a child wrote to its error output, indented.
QString lastLines(const QString& path, int count) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  lines = lines.mid(std::max<qsizetype>(0, lines.size() - count));
  QString out;
  for (const QString& l : lines) out += QStringLiteral("    ") + l + QLatin1Char('\n');
  return out;
}

int drive(const QString& operation, int kills, int maxDelayMs, unsigned seed) {
  std::mt19937 random(seed);
  QTemporaryDir base;
  int folderNumber = 0;
  QString folder;
  QSet<QString> seen;
  const auto fresh = [&] {
    seen.clear();
    folder = base.path() + QStringLiteral("/run%1").arg(++folderNumber);
    prepare(operation, folder);
  };
  fresh();
  int faults = 0;
  qint64 finished = 0, leftovers = 0, completedChanges = 0;
  // QUARNEL_KILLRUN_VERBOSE: each kill's last finished step.
  const bool verbose = !qEnvironmentVariableIsEmpty("QUARNEL_KILLRUN_VERBOSE");
  // An import run starts from its marked work list each time.
  const bool freshEachKill = operation == "import" || operation == "audioimport";
  for (int k = 1; k <= kills; ++k) {
    if (freshEachKill && k > 1) {
      QDir(folder).removeRecursively();
      fresh();
    }
    QFile::remove(progressPath(folder));
    const QString errors = base.path() + QStringLiteral("/child-errors");
    const pid_t pid = ::fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
      const QByteArray op = operation.toUtf8(), dir = QFile::encodeName(folder);
      const int err = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, STDERR_FILENO);
      ::execl(self.constData(), self.constData(), "--child", op.constData(), dir.constData(), nullptr);
      ::_exit(127);
    }
    // At least a moment after the start, so that most kills land in the work.
    std::uniform_int_distribution<int> delay(maxDelayMs / 5, maxDelayMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only our own kill ends a child: an exit, an abort or another signal is a fault.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      if (WIFEXITED(status))
        std::printf("kill %d: the child ended by itself (exit status %d)%s\n", k, WEXITSTATUS(status),
                    WEXITSTATUS(status) == 127 ? ": it could not be started" : "");
      else
        std::printf("kill %d: the child died of signal %d\n", k, WTERMSIG(status));
      std::printf("%s", qPrintable(lastLines(errors, 8)));
      ++faults;
    }
    Checker checker(operation, folder);
    const QStringList found = checker.check();
    if (verbose) {
      const Finished done = readProgress(folder);
      std::printf("kill %d: %lld lines, last \"%s\"\n", k, static_cast<long long>(done.lines.size()),
                  qPrintable(done.lines.mid(std::max<qsizetype>(0, done.lines.size() - 4)).join(QLatin1Char(' '))));
    }
    finished += checker.finished();
    leftovers += checker.leftovers();
    completedChanges += checker.completedChanges();
    // A fault stays in the files until the folder starts over: counted once.
    for (const QString& f : found) {
      if (seen.contains(f)) continue;
      seen << f;
      std::printf("kill %d: %s\n", k, qPrintable(f));
      ++faults;
    }
    if (checker.restart_) fresh();
  }
  std::printf("%s: kills %d, operations checked %lld, faults found %d\n", qPrintable(operation), kills,
              static_cast<long long>(finished), faults);
  if (completedChanges > 0)
    std::printf("%s: %lld changes cut off by a kill delivered by the next start\n", qPrintable(operation),
                static_cast<long long>(completedChanges));
  if (leftovers > 0)
    std::printf("%s: %lld temporary copies left beside the files (never under a final name)\n",
                qPrintable(operation), static_cast<long long>(leftovers));
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A child is the program: it has the widgets (the batch run lives in its
  // window), so a child that cannot start as the program does is a fault.
  const bool widgets = argc == 4 && qstrcmp(argv[1], "--child") == 0;
  if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> application =
      widgets ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication& app = *application;
  QStringList args = app.arguments().mid(1);
  if (args.size() == 3 && args[0] == "--child") {
    const int code = child(args[1], args[2]);
    application.reset();
    exitAfterApplication(code);
  }
  if (args.size() < 2 || !kOperations.contains(args[0])) {
    std::fprintf(stderr, "usage: quarnel-killrun %s KILLS [--max-delay MS] [--seed N]\n",
                 qPrintable(kOperations.join('|')));
    return 64;
  }
  const QString operation = args.takeFirst();
  const int kills = args.takeFirst().toInt();
  int maxDelay = 1500;
  unsigned seed = std::random_device{}();
  while (args.size() >= 2) {
    const QString opt = args.takeFirst(), value = args.takeFirst();
    if (opt == "--max-delay") maxDelay = value.toInt();
    else if (opt == "--seed") seed = value.toUInt();
  }
  std::printf("%s: seed %u\n", qPrintable(operation), seed);
  return drive(operation, kills, maxDelay, seed);
}
