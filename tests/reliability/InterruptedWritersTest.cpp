// Every writer of journal rows and export lines, cut off by a sudden end at
// each boundary of its work: before the track database's commit, between it
// and the journal's, between the journal's commit and the export line, and
// between the export line and the clearing of its records. After the next
// start the playout side sees every stored change once (its journal row and,
// for a new track, its export line) and nothing of a change not stored; on a
// local disk (write-ahead logs) and on a network-style folder (rollback
// journals) alike.
#include "CaseNames.h"
#include "CutFiles.h"
#include "TestSupport.h"

#include "batch/RunWrites.h"
#include "catalogimport/CatalogueImport.h"
#include "data/CatalogueColumns.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"
#include "editor/TrackSave.h"
#include "fileimport/ImportRun.h"
#include "core/FileSystem.h"
#include "tracklist/TrackDelete.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSeeded = 6;  // tracks there before the writer runs, numbered 100...
constexpr int kNew = 3;     // tracks an import adds

enum class Writer { EditorNew, EditorNewNoJournal, EditorChanged, ListDelete, BatchRun, OldCatalogue, NewCatalogue, AudioFiles };
enum class Cut {
  None,                  // the writer runs to its end
  BeforeTracksCommit,    // at the first write of the track database's commit
  AfterTracksCommit,     // at the first write to the journal (or, without one, before the export line)
  AfterJournalCommit,    // right before the export line is appended
  AfterExportLine,       // after the append, at the next write to the track database
};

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
  return "";
}
const char* nameOf(Cut c) {
  switch (c) {
    case Cut::None: return "whole";
    case Cut::BeforeTracksCommit: return "cut before the track database commits";
    case Cut::AfterTracksCommit: return "cut after the track database commits";
    case Cut::AfterJournalCommit: return "cut after the journal commits";
    case Cut::AfterExportLine: return "cut after the export line";
  }
  return "";
}

bool keepsJournal(Writer w) { return w != Writer::EditorNewNoJournal; }
bool addsTracks(Writer w) {
  return w == Writer::EditorNew || w == Writer::EditorNewNoJournal || w == Writer::OldCatalogue ||
         w == Writer::NewCatalogue || w == Writer::AudioFiles;
}
// The editor keeps the journal of the database folder; the others the sync folder's.
bool editorJournal(Writer w) { return w == Writer::EditorNew || w == Writer::EditorChanged; }

struct Case {
  Writer writer;
  Cut cut;
  bool networkFolder;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << nameOf(c.writer) << ", " << nameOf(c.cut) << (c.networkFolder ? ", network folder" : ", local disk");
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (bool network : {false, true})
    for (Writer w : {Writer::EditorNew, Writer::EditorNewNoJournal, Writer::EditorChanged, Writer::ListDelete,
                     Writer::BatchRun, Writer::OldCatalogue, Writer::NewCatalogue, Writer::AudioFiles})
      for (Cut c : {Cut::None, Cut::BeforeTracksCommit, Cut::AfterTracksCommit, Cut::AfterJournalCommit, Cut::AfterExportLine}) {
        // A cut only where the writer has that boundary.
        if (c == Cut::AfterJournalCommit && !(keepsJournal(w) && addsTracks(w))) continue;
        if (c == Cut::AfterExportLine && !addsTracks(w)) continue;
        out.push_back({w, c, network});
      }
  return out;
}

QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

class InterruptedWriter : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case c = GetParam();
    if (c.networkFolder) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    inst_.writeDefaultIni(QStringLiteral("AutoExport=1\r\nLongExport=1\r\nSynchro=%1\r\nSyncLoc=%2\r\n")
                              .arg(keepsJournal(c.writer) ? 1 : 0)
                              .arg(inst_.path("sync")));
    inst_.loadSettings();
    QDir().mkpath(inst_.path("sync/data"));
    QDir().mkpath(inst_.exportFolder());
    QDir().mkpath(inst_.path("dest"));
    schema::createDatabase(listJournalPath(), schema::DbFile::Sync);
    // Each file is opened once before the writer runs: on a network folder
    // that is when it leaves its write-ahead log, a write of its own.
    for (const char* file : {"quarnel.mdb", "quarsync.mdb", "tagbase.mdb", "data.mdb"}) inst_.open(file);
    Database::open(listJournalPath());
    const Database t = tracks();
    t.transaction([&] {
      for (int i = 0; i < kSeeded; ++i)
        ids_ << t.insert("Audio", {{"Titel", QStringLiteral("TITEL %1").arg(i)},
                                   {"Artiest", "SEEDED"},
                                   {"tracknr", 100 + i},
                                   {"TrackID", QStringLiteral("TS%1").arg(i)},
                                   {"Jaartal", 1950 + i},
                                   {"path", inst_.path(QStringLiteral("s%1.wav").arg(i))},
                                   {"Marker", -1}});
    });
  }
  void TearDown() override {
    filesystem::setNetworkProbeForTests(nullptr);
    exportlog::setAppendWatcherForTests(nullptr);
  }

  QString listJournalPath() const { return inst_.path("sync/data/quarsync.mdb"); }
  QString journalPath() const { return editorJournal(GetParam().writer) ? inst_.dbFolder() + "/quarsync.mdb" : listJournalPath(); }
  QString tracksPath() const { return inst_.dbFolder() + "/quarnel.mdb"; }
  Database tracks() const { return Database::open(tracksPath()); }
  Database journal() const { return Database::open(journalPath()); }
  Database journalOfWriter() const {
    return keepsJournal(GetParam().writer) ? journal() : Database();
  }
  outbox::ExportChoice exports() const { return {true, true, inst_.exportFolder()}; }

  // --- the writers, as the windows call them --------------------------------

  void editorSave(bool isNew) const {
    const Database t = tracks(), tags = inst_.open("tagbase.mdb"), j = journalOfWriter();
    outbox::Outbox box(t, j, exports());
    tracksave::Environment env;
    env.tracks = &t;
    env.tagBase = [&]() -> const Database& { return tags; };
    env.outbox = &box;
    EditorValues v = blankTrack();
    v.typeIndex = 1;
    v.artiest = QStringLiteral("Nieuw");
    v.titel = isNew ? QStringLiteral("nieuwe titel") : QStringLiteral("andere titel");
    v.jaar = QStringLiteral("1999");
    v.path = inst_.path("nieuw.wav");
    v.lengteMin = QStringLiteral("3");
    v.lengteSec = QStringLiteral("15");
    tracksave::Target target;
    if (!isNew) {
      target.isNew = false;
      target.id = ids_[0];
      target.loadedPath = v.path;
      v.trackId = QStringLiteral("TS0");
    }
    const QStringList failures = tracksave::save(env, v, target, {});
    if (!failures.isEmpty()) {
      std::fprintf(stderr, "save: %s\n", qPrintable(failures.join(QLatin1Char(' '))));
      ::_exit(5);
    }
  }

  void listDelete() const {
    const Database t = tracks(), j = journal();
    outbox::Outbox box(t, j);
    if (!trackdelete::deleteRecord(t, box, static_cast<qint32>(ids_[1]), QDateTime::currentDateTime())) ::_exit(5);
  }

  void batchRun() const {
    const Database t = tracks(), j = journal();
    const QDateTime now = QDateTime::currentDateTime();
    batch::RunWrites w(t, j);
    if (!w.begin()) ::_exit(3);
    const QVector<qint64> changed = ids_.mid(0, 3);
    w.updateAll(changed, Row{{"Jaartal", 1977}});
    if (!w.remove(ids_[3], now) || !w.remove(ids_[4], now)) ::_exit(4);
    w.clearMarks(changed);
    if (!w.appendChanged(changed, now) || !w.commit()) ::_exit(5);
  }

  void catalogueRun(catalogue::Format f) const {
    const schema::DbFile file = f == catalogue::Format::Old ? schema::DbFile::Work : schema::DbFile::Work2;
    const QString workPath = inst_.path("work.mdb");
    schema::createDatabase(workPath, file);
    const Database work = Database::open(workPath);
    const QString table = catalogue::newTracksTable(f);
    for (int i = 0; i < kNew; ++i)
      work.insert(table, Row{{"Marker", -1},
                             {"artiest", QStringLiteral("Artiest %1").arg(i)},
                             {"titel", QStringLiteral("Titel %1").arg(i)},
                             {"jaartal", 1981 + i},
                             {"path", f == catalogue::Format::Old ? QStringLiteral("\\kelvasto\\1980\\t%1.mp2").arg(i)
                                                                  : QStringLiteral("pop\\t%1.mp3").arg(i)}});
    importrun::Databases dbs{work, tracks(), inst_.open("data.mdb"), inst_.open("tagbase.mdb"), journal()};
    const importrun::Report r =
        importrun::CatalogueImport(f, dbs, {inst_.path("medium"), inst_.path("dest"), false},
                                   {true, true, inst_.exportFolder()}, {})
            .run();
    if (!r.fatal.isEmpty() || !r.problems.isEmpty()) {
      std::fprintf(stderr, "import: %s %s\n", qPrintable(r.fatal), qPrintable(r.problems.join(QLatin1Char(' '))));
      ::_exit(5);
    }
  }

  void audioRun() const {
    msg::setTestHandler([](const msg::Asked&) { return msg::Reply{msg::Answer::No, {}}; });
    const QString source = inst_.path("bron");
    QStringList files;
    for (int i = 0; i < kNew; ++i) files << QStringLiteral("artiest %1 - titel %1.wav").arg(i);
    const Database t = tracks(), ref = inst_.open("data.mdb"), tags = inst_.open("tagbase.mdb"), j = journal();
    audioimport::RunSettings rs;
    rs.method = audioimport::Method::Wav;
    rs.sourceFolder = source + QLatin1Char('/');
    rs.separator = QStringLiteral("-");
    rs.language = QStringLiteral("Nederlands");
    rs.tempo = QStringLiteral("Medium");
    rs.genre = QStringLiteral("Pop");
    rs.year = 1999;
    rs.category = QStringLiteral("NORM");
    rs.copy = false;
    audioimport::ImportRun run(rs, files, {&t, &ref, &tags, &j}, {true, true});
    run.run({});
    if (run.notImportedCount() > 0) ::_exit(5);
  }

  void writeSoundFiles() const {
    QDir().mkpath(inst_.path("bron"));
    for (int i = 0; i < kNew; ++i) {
      QFile f(inst_.path(QStringLiteral("bron/artiest %1 - titel %1.wav").arg(i)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      QByteArray h("RIFF");
      const auto u32 = [&](quint32 v) { for (int b = 0; b < 4; ++b) h.append(char((v >> (8 * b)) & 0xff)); };
      const auto u16 = [&](quint16 v) { h.append(char(v & 0xff)).append(char(v >> 8)); };
      u32(36 + 8000);
      h.append("WAVEfmt ");
      u32(16);
      u16(1);
      u16(1);
      u32(8000);
      u32(16000);
      u16(2);
      u16(16);
      h.append("data");
      u32(8000);
      f.write(h + QByteArray(8000, '\0'));
    }
  }

  void runWriter() const {
    switch (GetParam().writer) {
      case Writer::EditorNew:
      case Writer::EditorNewNoJournal: editorSave(true); break;
      case Writer::EditorChanged: editorSave(false); break;
      case Writer::ListDelete: listDelete(); break;
      case Writer::BatchRun: batchRun(); break;
      case Writer::OldCatalogue: catalogueRun(catalogue::Format::Old); break;
      case Writer::NewCatalogue: catalogueRun(catalogue::Format::New); break;
      case Writer::AudioFiles: audioRun(); break;
    }
  }

  // The writer in a child process, ended where the case says.
  void runInChild() const {
    if (GetParam().writer == Writer::AudioFiles) writeSoundFiles();
    const Cut cut = GetParam().cut;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      cutfiles::install();
      const QString tracksFile = tracksPath(), journalFile = journalPath();
      const bool journalKept = keepsJournal(GetParam().writer);
      switch (cut) {
        case Cut::None: break;
        case Cut::BeforeTracksCommit: cutfiles::atFirstWriteTo(tracksFile); break;
        case Cut::AfterTracksCommit:
          if (journalKept) cutfiles::atFirstWriteTo(journalFile);
          else exportlog::setAppendWatcherForTests([](bool before) { if (before) ::_exit(cutfiles::kCut); });
          break;
        case Cut::AfterJournalCommit:
          exportlog::setAppendWatcherForTests([](bool before) { if (before) ::_exit(cutfiles::kCut); });
          break;
        case Cut::AfterExportLine:
          exportlog::setAppendWatcherForTests([tracksFile](bool before) {
            if (!before) cutfiles::atFirstWriteTo(tracksFile);
          });
          break;
      }
      runWriter();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), cut == Cut::None ? 0 : cutfiles::kCut) << "the writer did not end where the case means";
  }

  QHash<QString, int> exportLines() const {
    QHash<QString, int> out;
    QFile f(inst_.exportFolder() + "/quarnelexport.log");
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray all = f.readAll();
    EXPECT_TRUE(all.isEmpty() || all.endsWith("\r\n")) << "the log ends in half a line";
    for (const QByteArray& l : all.split('\n'))
      if (!l.trimmed().isEmpty()) ++out[QString::fromUtf8(l.left(l.indexOf(';')))];
    return out;
  }

  TempInstall inst_;
  QVector<qint64> ids_;
};

TEST_P(InterruptedWriter, ThePlayoutSideSeesEveryStoredChangeOnceAfterTheNextStart) {
  const Case c = GetParam();
  runInChild();
  if (HasFatalFailure()) return;
  const bool stored = c.cut != Cut::BeforeTracksCommit;

  outbox::completeAtStart(settings());
  EXPECT_EQ(outbox::completeAtStart(settings()), 0) << "a second start finds something left";

  for (const Database& db : {tracks(), journal(), Database::open(listJournalPath())})
    EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok") << db.path().toStdString();
  EXPECT_EQ(tracks().scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(schema::kOutboxTable)).toInt(), 0)
      << "records left undelivered";

  // The journal rows by track number (every writer's rows carry it) and the
  // export lines by TAG code.
  QHash<qint64, QVector<Row>> rows;
  for (const Row& r : journal().rows("SELECT * FROM Audio ORDER BY rowid")) rows[r.integer("tracknr")] << r;
  const QHash<QString, int> lines = exportLines();
  QHash<qint64, Row> present;
  for (const Row& r : tracks().rows("SELECT * FROM Audio")) present.insert(r.integer("tracknr"), r);

  if (addsTracks(c.writer)) {
    const int added = c.writer == Writer::EditorNew || c.writer == Writer::EditorNewNoJournal ? 1 : kNew;
    EXPECT_EQ(present.size(), kSeeded + (stored ? added : 0));
    int newTracks = 0;
    for (const Row& t : present) {
      if (t.text("Artiest") == "SEEDED") continue;
      ++newTracks;
      SCOPED_TRACE(t.text("TrackID").toStdString());
      const QVector<Row> own = rows.value(t.integer("tracknr"));
      if (keepsJournal(c.writer)) {
        ASSERT_EQ(own.size(), 1) << "a stored new track needs exactly one journal row";
        EXPECT_EQ(own[0].integer("Action"), syncjournal::Added);
        EXPECT_EQ(own[0].text("TrackID"), t.text("TrackID"));
        EXPECT_EQ(own[0].text("Titel"), t.text("Titel"));
      }
      EXPECT_EQ(lines.value(t.text("TrackID")), 1) << "a stored new track needs exactly one export line";
    }
    // Nothing of a track that is not there.
    int journalRows = 0;
    for (const QVector<Row>& r : rows) journalRows += static_cast<int>(r.size());
    EXPECT_EQ(journalRows, keepsJournal(c.writer) ? newTracks : 0);
    int lineCount = 0;
    for (int n : lines) lineCount += n;
    EXPECT_EQ(lineCount, newTracks);
    return;
  }

  EXPECT_TRUE(lines.isEmpty()) << "an export line of a writer that adds no track";
  if (c.writer == Writer::EditorChanged) {
    EXPECT_EQ(present.value(100).text("Titel"), stored ? "ANDERE TITEL" : "TITEL 0");
    ASSERT_EQ(rows.value(100).size(), stored ? 1 : 0);
    if (stored) {
      EXPECT_EQ(rows.value(100)[0].integer("Action"), syncjournal::Changed);
      EXPECT_EQ(rows.value(100)[0].text("Titel"), "ANDERE TITEL");
    }
    EXPECT_EQ(rows.size(), stored ? 1 : 0);
    return;
  }
  if (c.writer == Writer::ListDelete) {
    EXPECT_EQ(present.contains(101), !stored);
    ASSERT_EQ(rows.value(101).size(), stored ? 1 : 0);
    if (stored) EXPECT_EQ(rows.value(101)[0].integer("Action"), syncjournal::Deleted);
    EXPECT_EQ(rows.size(), stored ? 1 : 0);
    return;
  }
  // The batch run: three tracks changed, two deleted, one untouched.
  for (int i = 0; i < kSeeded; ++i) {
    const qint64 nr = 100 + i;
    SCOPED_TRACE(nr);
    const QVector<Row> own = rows.value(nr);
    if (!stored) {
      EXPECT_TRUE(present.contains(nr));
      EXPECT_EQ(present.value(nr).integer("Jaartal"), 1950 + i);
      EXPECT_TRUE(own.isEmpty());
      continue;
    }
    if (i == 3 || i == 4) {
      EXPECT_FALSE(present.contains(nr));
      ASSERT_EQ(own.size(), 1);
      EXPECT_EQ(own[0].integer("Action"), syncjournal::Deleted);
    } else if (i < 3) {
      EXPECT_EQ(present.value(nr).integer("Jaartal"), 1977);
      ASSERT_EQ(own.size(), 1);
      EXPECT_EQ(own[0].integer("Action"), syncjournal::Changed);
      for (const QString& col : fullJournalColumns()) {
        if (col.compare("path", Qt::CaseInsensitive) == 0 || col.compare("Marker", Qt::CaseInsensitive) == 0 ||
            col.compare("import", Qt::CaseInsensitive) == 0)
          continue;
        EXPECT_EQ(shown(own[0].value(col)), shown(present.value(nr).value(col))) << col.toStdString();
      }
    } else {
      EXPECT_TRUE(own.isEmpty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, InterruptedWriter, ::testing::ValuesIn(allCases()), ReadableName());

}  // namespace
