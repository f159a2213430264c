// Every writer of tracks, journal rows and export lines, cut off by a power
// cut at each of its syncs: the disk keeps only what was synced before it
// (tests/reliability/PowerCut.h), in every file the writer touches (the four
// databases and their logs, the export log, the copied sound files and their
// folders), and of an append not yet synced a torn part or nothing. And every
// writer ended by a crash right before the sync that makes its track
// commit durable, followed by a power cut at each sync of the next start:
// the start works on what the crashed writer wrote, the disk holds only what
// either synced. After the next start, and after one more new track of the
// same performer saved then, the playout side sees every stored track,
// journal row and export line one for one, no TAG code or track number is
// given twice and every database is whole. On a local disk (write-ahead
// logs) and on a network folder (rollback journals) alike.
#include "CaseNames.h"
#include "FaultsSeen.h"
#include "PowerCut.h"
#include "TestSupport.h"
#include "Writers.h"

#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/WriteBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kSeeded = 6;  // tracks there before the writer runs, numbered 100...
constexpr int kNew = 3;     // tracks an import adds
// The performer of the track saved after the start. Every performer of a new
// track starts with an A, so that all of them draw their TAG codes (TA1,
// TA2...) from one row of numbers: a code the tag base lost comes again.
const QString kAfterTheCut = QStringLiteral("Artiest na de stroomuitval");

using powercut::Unsynced;
using writers::addsTracks;
using writers::editorJournal;
using writers::Writer;

bool copiesFiles(Writer w) { return w == Writer::OldCatalogue || w == Writer::NewCatalogue || w == Writer::AudioFiles; }

// A case is a writer on a local disk or on a network folder; a writer of
// new tracks finds the export log not there yet or holding a line of an
// earlier track (its append then is what a cut can tear). The name of one
// that copies its files says so.
struct Case {
  Writer writer;
  bool networkFolder;
  bool earlierLine;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << writers::nameOf(c.writer) << (copiesFiles(c.writer) ? " copying its files" : "")
      << (c.networkFolder ? ", network folder" : ", local disk") << (c.earlierLine ? ", export log there" : "");
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (bool network : {false, true})
    for (Writer w : {Writer::EditorNew, Writer::EditorChanged, Writer::ListDelete, Writer::BatchRun,
                     Writer::OldCatalogue, Writer::NewCatalogue, Writer::AudioFiles})
      for (bool earlier : {false, true})
        if (!earlier || addsTracks(w)) out.push_back({w, network, earlier});
  return out;
}

// The export log's line of an earlier new track, seeded track 105 (which no
// writer touches), in the long form: twelve fields.
const QString kEarlierCode = QStringLiteral("TS5");
constexpr int kLineFields = 12;
QByteArray earlierLine(const QString& folder) {
  return QStringLiteral("TS5;SEEDED;TITEL 5;%1;s5.wav;1955;;;;;;\r\n").arg(folder).toUtf8();
}

// A short sound file for the writers to store or copy (half a second, 8 kHz mono).
void writeSound(const QString& path) {
  if (!writers::writeSound(path, 4000)) throw std::runtime_error("fixture file");
}

// One installation, the writer's files in it, as the writer finds them.
class Station {
 public:
  explicit Station(const Case& c) : writer_(c.writer) {
    // The export folder is the writer's to make.
    writers::setUpInstallation(inst_, true, false);
    schema::createDatabase(listJournalPath(), schema::DbFile::Sync);
    writers::seedTracks(inst_, kSeeded);
    for (const QString& name : writers::soundFileNames(kNew)) writeSound(inst_.path("bron/" + name));
    for (int i = 0; i < kNew; ++i) {
      writeSound(inst_.path(QStringLiteral("medium/kelvasto/1980/t%1.mp2").arg(i)));
      writeSound(inst_.path(QStringLiteral("medium/pop/t%1.mp3").arg(i)));
    }
    if (const Writer w = c.writer; w == Writer::OldCatalogue || w == Writer::NewCatalogue) {
      const catalogue::Format f = w == Writer::OldCatalogue ? catalogue::Format::Old : catalogue::Format::New;
      writers::addCatalogueTracks(writers::createCatalogueWork(workPath(), f), f, kNew);
    }
    if (c.earlierLine) {
      QFile log(exportFolder() + "/quarnelexport.log");
      if (!log.open(QIODevice::WriteOnly) || log.write(earlierLine(root())) < 0) throw std::runtime_error("export log");
    }
    // Each database once opened and closed again: its log folded back into it.
    for (const char* file : {"quarnel.mdb", "quarsync.mdb", "tagbase.mdb", "data.mdb"}) inst_.open(file);
  }

  QString root() const { return inst_.programFolder(); }
  // The track database and its folder as the syncs name them, relative to root.
  QString tracksFile() const { return QDir(root()).relativeFilePath(inst_.dbFolder() + "/quarnel.mdb"); }
  QString tracksFolder() const { return QDir(root()).relativeFilePath(inst_.dbFolder()); }
  QString listJournalPath() const { return writers::listJournalPath(inst_); }
  QString journalPath() const { return editorJournal(writer_) ? writers::editorJournalPath(inst_) : listJournalPath(); }
  QString workPath() const { return inst_.path("work.mdb"); }
  Database tracks() const { return inst_.open("quarnel.mdb"); }
  Database journal() const { return Database::open(journalPath()); }
  QString exportFolder() const { return inst_.exportFolder(); }

  // --- the writers, as the windows call them --------------------------------

  // A new track (or track 100 changed) by a performer of the letter A.
  void editorSave(bool isNew, const QString& performer) const {
    const Database t = tracks();
    EditorValues v =
        writers::typedTrack(inst_, performer, isNew ? QStringLiteral("nieuwe titel") : QStringLiteral("andere titel"));
    const tracksave::Target target =
        isNew ? tracksave::Target{}
              : writers::changedTrack(t.scalar("SELECT id FROM Audio WHERE tracknr = 100").toLongLong(), v,
                                      QStringLiteral("TS0"));
    const QStringList failures = writers::editorSave(inst_, t, journal(), v, target);
    if (!failures.isEmpty()) throw std::runtime_error("save: " + failures.join(QLatin1Char(' ')).toStdString());
  }

  void listDelete() const {
    const Database t = tracks();
    const qint32 id = t.scalar("SELECT id FROM Audio WHERE tracknr = 101").toInt();
    if (!writers::listDelete(t, journal(), id)) throw std::runtime_error("delete");
  }

  void batchRun() const {
    const Database t = tracks();
    QVector<qint64> ids;
    for (const Row& r : t.rows("SELECT id FROM Audio ORDER BY tracknr")) ids << r.integer("id");
    const QString failed = writers::batchChangesAndDeletes(t, journal(), ids, QDateTime::currentDateTime());
    if (!failed.isEmpty()) throw std::runtime_error(failed.toStdString());
  }

  void catalogueRun(catalogue::Format f) const {
    const importrun::Report r = writers::catalogueImport(inst_, f, Database::open(workPath()), journal(), true);
    if (!r.fatal.isEmpty() || !r.problems.isEmpty())
      throw std::runtime_error("import: " + (r.fatal + ' ' + r.problems.join(QLatin1Char(' '))).toStdString());
  }

  void audioRun() const {
    audioimport::RunSettings rs = writers::audioSettings(inst_.path("bron"));
    rs.copy = true;
    rs.destination = inst_.path("dest") + QLatin1Char('/');
    if (writers::audioImport(inst_, journal(), writers::soundFileNames(kNew), rs).notImported > 0)
      throw std::runtime_error("files not imported");
  }

  void runWriter() const {
    switch (writer_) {
      case Writer::EditorNew: editorSave(true, QStringLiteral("Artiest nieuw")); break;
      case Writer::EditorChanged: editorSave(false, QStringLiteral("Artiest nieuw")); break;
      case Writer::ListDelete: listDelete(); break;
      case Writer::BatchRun: batchRun(); break;
      case Writer::OldCatalogue: catalogueRun(catalogue::Format::Old); break;
      case Writer::NewCatalogue: catalogueRun(catalogue::Format::New); break;
      case Writer::AudioFiles: audioRun(); break;
      default: throw std::runtime_error("not a writer of this test");
    }
  }

 private:
  Writer writer_;
  TempInstall inst_;
};

// How one run goes: the writer ended right before its sync number writerEnd
// (0: it runs to its end); with a crash there, the next start in a process of
// its own, ended right before its sync number startEnd (0: at its end); then
// the power cut.
struct Ending {
  int writerEnd = 0;
  bool crash = false;
  int startEnd = 0;
  Unsynced unsynced = Unsynced::Torn;
};

// The syncs of each process of a run, and the files the cut tore.
struct Ended {
  QStringList writerSyncs;
  QStringList startSyncs;
  QStringList torn;
};

class PowerCut : public ::testing::TestWithParam<Case>, protected FaultsSeen {
 protected:
  void SetUp() override {
    // An import stores its tracks in one batch in every run, also on a slow
    // or busy machine: a batch cut short by time would move the syncs of the
    // rest, and a run's sync number would not end it where the counting
    // run's did.
    WriteBatch::setBatchTimeForTests(10 * 60 * 1000);
    // Every folder of the installation a network folder: every database with a rollback journal.
    if (GetParam().networkFolder) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
  }
  void TearDown() override {
    filesystem::setNetworkProbeForTests(nullptr);
    WriteBatch::setBatchTimeForTests(0);
  }

  // The work in a child process, ended right before its sync number endAt
  // (0: it runs to its end). Returns the syncs it made, each named by its file.
  QStringList runArmed(const QString& root, int endAt, const std::function<void()>& work) {
    int status = 0;
    EXPECT_TRUE(powercut::runArmed(root, endAt, work, &status))
        << "a process of the run did not end where the case means (status " << status << "), " << where_.toStdString();
    return powercut::syncsMade(root);
  }

  // One run on a fresh installation, then the next start and the checks.
  Ended runOnce(const Ending& r) {
    Ended ran;
    const Station s(GetParam());
    powercut::holdAsSynced(s.root());
    ran.writerSyncs = runArmed(s.root(), r.writerEnd, [&s] { s.runWriter(); });
    // A crash leaves the files as written; the start works on them.
    if (r.crash) ran.startSyncs = runArmed(s.root(), r.startEnd, [] { outbox::completeAtStart(settings()); });
    ran.torn = powercut::cut(s.root(), r.unsynced);
    if (!ran.torn.isEmpty())
      where_ += QStringLiteral(", with a torn part of the last append to %1").arg(ran.torn.join(QStringLiteral(", ")));
    restartAndCheck(s);
    return ran;
  }

  // The run with a torn part of every append not yet synced, and where the
  // cut tore one, once more with nothing of it.
  Ended runTornAndLost(Ending r, const QString& where) {
    where_ = where;
    const Ended ran = runOnce(r);
    if (!ran.torn.isEmpty()) {
      where_ = where + QStringLiteral(", with nothing of the last append to %1").arg(ran.torn.join(QStringLiteral(", ")));
      r.unsynced = Unsynced::Lost;
      runOnce(r);
    }
    return ran;
  }


  // The next start on what the disk held, one more new track of the same
  // performer letter, and what the playout side and the next writer need.
  void restartAndCheck(const Station& s) {
    const Writer w = GetParam().writer;
    try {
      outbox::completeAtStart(settings());
      s.editorSave(true, kAfterTheCut);
      check(s, w);
    } catch (const std::exception& e) {
      fault(QStringLiteral("the start or the save after it failed"), QString::fromUtf8(e.what()));
    }
  }

  void check(const Station& s, Writer w) {
    QStringList files{s.listJournalPath()};
    for (const char* f : {"quarnel.mdb", "data.mdb", "tagbase.mdb", "quarsync.mdb"}) files << settings().databaseFolder + '/' + f;
    for (const QString& f : files) {
      const QString ok = Database::open(f).scalar("PRAGMA integrity_check").toString();
      faultUnless(ok == "ok", QStringLiteral("integrity_check fails"), QFileInfo(f).fileName() + ": " + ok);
    }
    const Database tracks = s.tracks();
    faultUnless(tracks.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(schema::kOutboxTable)).toInt() == 0,
                QStringLiteral("records left undelivered after the start"));
    const QString twice = tracks.scalar("SELECT TrackID FROM Audio GROUP BY TrackID HAVING COUNT(*) > 1 LIMIT 1").toString();
    faultUnless(twice.isEmpty(), QStringLiteral("a TAG code given twice"), twice);
    const QString number = tracks.scalar("SELECT tracknr FROM Audio GROUP BY tracknr HAVING COUNT(*) > 1 LIMIT 1").toString();
    faultUnless(number.isEmpty(), QStringLiteral("a track number given twice"), number);

    // The new tracks: each with one Added row and one export line, by code.
    QHash<QString, Row> added;  // stored new tracks by TAG code
    QHash<qint64, Row> seeded;  // the seeded tracks still there, by number
    for (const Row& r : tracks.rows("SELECT * FROM Audio")) {
      if (r.integer("tracknr") >= 100 && r.integer("tracknr") < 100 + kSeeded) seeded.insert(r.integer("tracknr"), r);
      else added.insert(r.text("TrackID"), r);
    }
    QHash<QString, int> addedRows;
    QHash<qint64, QVector<Row>> otherRows;  // Changed and Deleted rows by track number
    for (const Row& r : s.journal().rows("SELECT * FROM Audio ORDER BY rowid")) {
      if (r.integer("Action") == syncjournal::Added) ++addedRows[r.text("TrackID")];
      else otherRows[r.integer("tracknr")] << r;
    }
    // The export log's lines by TAG code; each whole, of the stored track.
    bool halfLine = false;
    QHash<QString, int> lines;
    for (const QStringList& line : writers::exportLogLines(s.exportFolder(), halfLine)) {
      const QString code = line.value(0);
      ++lines[code];
      const auto track = added.constFind(code);
      faultUnless(line.size() == kLineFields && (code == kEarlierCode || track == added.cend() ||
                                                 (line[1] == track->text("Artiest") && line[2] == track->text("Titel"))),
                  QStringLiteral("an export line that is not one whole line of its track"), line.join(QLatin1Char(';')));
    }
    faultUnless(!halfLine, QStringLiteral("the export log ends in half a line"));
    faultUnless(lines.take(kEarlierCode) == (GetParam().earlierLine ? 1 : 0),
                QStringLiteral("the earlier track's export line is not there once"));
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
      const QString code = it.key();
      faultUnless(addedRows.value(code) == 1, QStringLiteral("a stored new track without its one journal row"),
                  QStringLiteral("%1 has %2").arg(code).arg(addedRows.value(code)));
      faultUnless(lines.value(code) == 1, QStringLiteral("a stored new track without its one export line"),
                  QStringLiteral("%1 has %2").arg(code).arg(lines.value(code)));
      if (copiesFiles(w) && it.value().text("Artiest").compare(kAfterTheCut, Qt::CaseInsensitive) != 0)
        faultUnless(QFileInfo(it.value().text("path")).isFile(), QStringLiteral("the copied file of a stored track is gone"),
                    it.value().text("path").mid(s.root().size() + 1));
    }
    for (auto it = addedRows.cbegin(); it != addedRows.cend(); ++it)
      faultUnless(added.contains(it.key()), QStringLiteral("a journal row of a track not stored"), it.key());
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
      faultUnless(added.contains(it.key()), QStringLiteral("an export line of a track not stored"), it.key());
    faultUnless(addsTracks(w) || added.size() == 1, QStringLiteral("a writer that adds no track added one"));

    // The changed and deleted seeded tracks: one row each when the change is there, none when not.
    for (int i = 0; i < kSeeded; ++i) {
      const qint64 nr = 100 + i;
      const QVector<Row> own = otherRows.take(nr);
      const bool there = seeded.contains(nr);
      const bool deleted = (w == Writer::ListDelete && i == 1) || (w == Writer::BatchRun && (i == 3 || i == 4));
      const bool changed = (w == Writer::EditorChanged && i == 0) || (w == Writer::BatchRun && i < 3);
      const QString track = QStringLiteral("track %1").arg(nr);
      if (deleted) {
        faultUnless(own.size() == (there ? 0 : 1), QStringLiteral("a deleted track without its one delete row, or one still there with it"), track);
        faultUnless(there || own.isEmpty() || own[0].integer("Action") == syncjournal::Deleted,
                    QStringLiteral("a deleted track's row is not a delete row"), track);
        continue;
      }
      if (!there) {
        fault(QStringLiteral("a track the writer keeps went"), track);
        continue;
      }
      const Row& t = seeded[nr];
      const bool changeStored =
          w == Writer::EditorChanged ? t.text("Titel") == "ANDERE TITEL" : t.integer("Jaartal") == 1977;
      faultUnless(own.size() == (changed && changeStored ? 1 : 0),
                  QStringLiteral("a changed track without its one changed-track row, or an unchanged one with one"), track);
      if (changed && changeStored && own.size() == 1)
        faultUnless(own[0].integer("Action") == syncjournal::Changed && own[0].text("Titel") == t.text("Titel") &&
                        own[0].integer("Jaartal") == t.integer("Jaartal"),
                    QStringLiteral("a changed-track row that is not the stored track"), track);
      faultUnless(changed || t.integer("Jaartal") == 1950 + i, QStringLiteral("a track the writer does not touch changed"), track);
    }
    faultUnless(otherRows.isEmpty(), QStringLiteral("rows of tracks the writer did not touch"));
  }

};

QString syncNamed(const QStringList& syncs, int at) {
  return QStringLiteral("sync %1 of %2 (%3)").arg(at).arg(syncs.size()).arg(syncs[at - 1]);
}

TEST_P(PowerCut, EveryStoredChangeReachesThePlayoutSideOnceAfterACutAtEachSync) {
  const QStringList syncs = runTornAndLost({}, QStringLiteral("the power going after the writer's end")).writerSyncs;
  ASSERT_FALSE(syncs.isEmpty()) << "the writer synced nothing";
  for (int at = 1; at <= syncs.size(); ++at) {
    Ending r;
    r.writerEnd = at;
    runTornAndLost(r, QStringLiteral("the power going before the writer's ") + syncNamed(syncs, at));
  }
  reportFaults();
}

// The syncs that make the track database's last commit durable: of its
// write-ahead log; with a rollback journal, of the file itself and of its
// folder (where the journal's deletion, the commit's last step, lands).
bool makesTracksDurable(const Station& s, const QString& sync, bool network) {
  if (!network) return sync == s.tracksFile() + QStringLiteral("-wal");
  return sync == s.tracksFile() || sync == s.tracksFolder();
}

TEST_P(PowerCut, EveryStoredChangeReachesThePlayoutSideOnceAfterACrashAndACutAtEachSyncOfTheNextStart) {
  QStringList syncs;
  QVector<int> crashes;  // the writer's syncs it is ended before
  {
    where_ = QStringLiteral("the writer running to its end");
    const Station s(GetParam());
    powercut::holdAsSynced(s.root());
    syncs = runArmed(s.root(), 0, [&s] { s.runWriter(); });
    for (int at = 1; at <= syncs.size(); ++at)
      if (makesTracksDurable(s, syncs[at - 1], GetParam().networkFolder)) crashes << at;
  }
  ASSERT_FALSE(crashes.isEmpty()) << "the writer never synced its track database: " << syncs.join(' ').toStdString();
  for (int crash : crashes) {
    const QString crashed = QStringLiteral("the writer crashing before its ") + syncNamed(syncs, crash);
    Ending r;
    r.writerEnd = crash;
    r.crash = true;
    const QStringList start = runTornAndLost(r, crashed + QStringLiteral(", the power going after the next start's end")).startSyncs;
    for (int at = 1; at <= start.size(); ++at) {
      r.startEnd = at;
      runTornAndLost(r, crashed + QStringLiteral(", the power going before the next start's ") + syncNamed(start, at));
    }
  }
  reportFaults();
}

INSTANTIATE_TEST_SUITE_P(Writers, PowerCut, ::testing::ValuesIn(allCases()), ReadableName());

}  // namespace
