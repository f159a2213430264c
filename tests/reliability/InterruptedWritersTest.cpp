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
#include "Writers.h"

#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"
#include "core/FileSystem.h"
#include "core/WriteBatch.h"

#include <QHash>
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSeeded = 6;  // tracks there before the writer runs, numbered 100...
constexpr int kNew = 3;     // tracks an import adds

using writers::addsTracks;
using writers::editorJournal;
using writers::Writer;

enum class Cut {
  None,                  // the writer runs to its end
  BeforeTracksCommit,    // at the first write of the track database's commit
  AfterTracksCommit,     // at the first write to the journal (or, without one, before the export line)
  AfterJournalCommit,    // right before the export line is appended
  AfterExportLine,       // after the append, at the next write to the track database
};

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

struct Case {
  Writer writer;
  Cut cut;
  bool networkFolder;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << writers::nameOf(c.writer) << ", " << nameOf(c.cut) << (c.networkFolder ? ", network folder" : ", local disk");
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
    // An import stores its tracks in one batch in every run, also on a slow
    // or busy machine (where a batch would end by time, or before a file's
    // tag not read yet): each cut comes at the first of its boundaries, with
    // every track of the run behind it.
    WriteBatch::setBatchTimeForTests(10 * 60 * 1000);
    if (c.networkFolder) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    writers::setUpInstallation(inst_, keepsJournal(c.writer));
    schema::createDatabase(listJournalPath(), schema::DbFile::Sync);
    // Each file is opened once before the writer runs: on a network folder
    // that is when it leaves its write-ahead log, a write of its own.
    for (const char* file : {"quarnel.mdb", "quarsync.mdb", "tagbase.mdb", "data.mdb"}) inst_.open(file);
    Database::open(listJournalPath());
    ids_ = writers::seedTracks(inst_, kSeeded);
  }
  void TearDown() override {
    filesystem::setNetworkProbeForTests(nullptr);
    exportlog::setAppendWatcherForTests(nullptr);
    WriteBatch::setBatchTimeForTests(0);
  }

  QString listJournalPath() const { return writers::listJournalPath(inst_); }
  QString journalPath() const {
    return editorJournal(GetParam().writer) ? writers::editorJournalPath(inst_) : listJournalPath();
  }
  QString tracksPath() const { return inst_.dbFolder() + "/quarnel.mdb"; }
  Database tracks() const { return Database::open(tracksPath()); }
  Database journal() const { return Database::open(journalPath()); }
  Database journalOfWriter() const {
    return keepsJournal(GetParam().writer) ? journal() : Database();
  }

  // --- the writers, as the windows call them --------------------------------

  void editorSave(bool isNew) const {
    const Database t = tracks();
    EditorValues v = writers::typedTrack(inst_, QStringLiteral("Nieuw"),
                                         isNew ? QStringLiteral("nieuwe titel") : QStringLiteral("andere titel"));
    const tracksave::Target target = isNew ? tracksave::Target{} : writers::changedTrack(ids_[0], v, QStringLiteral("TS0"));
    const QStringList failures = writers::editorSave(inst_, t, journalOfWriter(), v, target);
    if (!failures.isEmpty()) {
      std::fprintf(stderr, "save: %s\n", qPrintable(failures.join(QLatin1Char(' '))));
      ::_exit(5);
    }
  }

  void listDelete() const {
    if (!writers::listDelete(tracks(), journal(), ids_[1])) ::_exit(5);
  }

  void batchRun() const {
    const QString failed = writers::batchChangesAndDeletes(tracks(), journal(), ids_, QDateTime::currentDateTime());
    if (!failed.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(failed));
      ::_exit(5);
    }
  }

  void catalogueRun(catalogue::Format f) const {
    const Database work = writers::createCatalogueWork(inst_.path("work.mdb"), f);
    writers::addCatalogueTracks(work, f, kNew);
    const importrun::Report r = writers::catalogueImport(inst_, f, work, journal(), false);
    if (!r.fatal.isEmpty() || !r.problems.isEmpty()) {
      std::fprintf(stderr, "import: %s %s\n", qPrintable(r.fatal), qPrintable(r.problems.join(QLatin1Char(' '))));
      ::_exit(5);
    }
  }

  void audioRun() const {
    const writers::AudioCounts counts = writers::audioImport(inst_, journal(), writers::soundFileNames(kNew),
                                                             writers::audioSettings(inst_.path("bron")));
    if (counts.notImported > 0) ::_exit(5);
  }

  // Half a second each, 8 kHz mono.
  void writeSoundFiles() const { ASSERT_TRUE(writers::writeSoundFiles(inst_.path("bron"), kNew, 4000)); }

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
    bool halfLine = false;
    const QHash<QString, int> out = writers::exportLines(inst_.exportFolder(), halfLine);
    EXPECT_FALSE(halfLine) << "the log ends in half a line";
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
  const QHash<qint64, Row> present = writers::tracksByNumber(tracks());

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
