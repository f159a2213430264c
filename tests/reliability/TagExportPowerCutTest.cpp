// The tag export cut off by a power cut at each of its syncs, while another
// station delivers a line into the old log and the next writer appends one
// after the export: the disk keeps only what was synced
// (tests/reliability/PowerCut.h), and of an append not yet synced a torn part
// or nothing. After the next start the export log is the old log or the whole
// new one, never empty, cut short or a mix of both, with the delivered line
// and the next writer's line once each when their tracks are stored, and
// nothing of the export is left beside it. Once the export has ended, a cut
// during the next writer finds the new log, and nothing of the export needs
// the next start to go. On a local disk (write-ahead logs, a new log without
// a name) and on a network folder (rollback journals, a new log under a
// hidden name).
#include "CaseNames.h"
#include "FaultsSeen.h"
#include "PowerCut.h"
#include "Writers.h"

#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/UnnamedFiles.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"
#include "tracklist/TagExport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using powercut::Unsynced;
using tagexport::Moment;

constexpr int kSeeded = 4;         // tracks 100... with codes TS0...; the list shows the first three
constexpr int kWithoutCode = 110;  // the track number of a track without a TAG code, shown in every list
const QString kLogName = QStringLiteral("quarnelexport.log");

// The list shows tracks with a TAG code or only the one without; another
// station delivers a line once the new log is written, or nothing happens
// meanwhile. A list without a line and a delivered line leave only the
// carried line; without either the log only goes.
struct Case {
  bool listHasLines;
  bool deliveredMeanwhile;
  bool networkFolder;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.listHasLines ? "list with lines" : "list without a line")
      << (c.deliveredMeanwhile ? ", a line delivered meanwhile" : ", nothing delivered meanwhile")
      << (c.networkFolder ? ", network folder" : ", local disk");
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (bool network : {false, true}) {
    out.push_back({true, true, network});
    out.push_back({false, true, network});
    out.push_back({false, false, network});
  }
  return out;
}

// The expected lines, written out here as the playout side reads them.
QByteArray seededLine(const QString& root, int i) {
  return QStringLiteral("TS%1;SEEDED;TITEL %1;%2;s%1.wav\r\n").arg(i).arg(root).toUtf8();
}
// The old log: a line of a shown track, then one of track 103, which the list leaves out.
QByteArray oldLog(const QString& root) { return seededLine(root, 1) + seededLine(root, 3); }
QByteArray newLog(const QString& root, bool listHasLines) {
  return listHasLines ? seededLine(root, 0) + seededLine(root, 1) + seededLine(root, 2) : QByteArray();
}
// The other station's track and its line.
const QString kDeliveredCode = QStringLiteral("TZ1");
const QByteArray kDeliveredLine = "TZ1;Zucchero;Senza;/m;senza.mp3\r\n";

Query shownTracks(bool withLines) {
  if (withLines) return Query{"Audio", "[tracknr] IN (?, ?, ?, ?)", {100, 101, 102, kWithoutCode}, "[tracknr]"};
  return Query{"Audio", "[tracknr] = ?", {kWithoutCode}, "[tracknr]"};
}

// The lines of a log, each with its line break; a part after the last one
// is the last of them.
QList<QByteArray> linesOf(const QByteArray& bytes) {
  QList<QByteArray> out;
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype end = bytes.indexOf('\n', at);
    const qsizetype next = end < 0 ? bytes.size() : end + 1;
    out << bytes.mid(at, next - at);
    at = next;
  }
  return out;
}

// The names in a folder beside the log, hidden ones included.
QStringList besideTheLog(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.removeAll(kLogName);
  return names;
}

// One installation with the old log in its export folder.
class Station {
 public:
  Station() {
    writers::setUpInstallation(inst_, false);
    writers::seedTracks(inst_, kSeeded);
    inst_.open("quarnel.mdb").insert("Audio", Row{{"Artiest", "ZONDER CODE"}, {"Titel", "GEEN TAG"},
                                                  {"tracknr", kWithoutCode}, {"path", "/m/zonder.mp3"}});
    QFile log(logPath());
    if (!log.open(QIODevice::WriteOnly) || log.write(oldLog(root())) < 0) throw std::runtime_error("export log");
    log.close();
    // Each database once opened and closed again: its log folded back into it.
    for (const char* file : {"quarnel.mdb", "quarsync.mdb", "tagbase.mdb", "data.mdb"}) inst_.open(file);
  }

  QString root() const { return inst_.programFolder(); }
  QString exportFolder() const { return inst_.exportFolder(); }
  QString logPath() const { return exportFolder() + QLatin1Char('/') + kLogName; }
  Database tracks() const { return inst_.open("quarnel.mdb"); }

  // The other station: its own connection stores a new track and delivers
  // its line, as its editor does.
  void otherStationStores() const {
    const Database other = tracks();
    outbox::Outbox box(other, syncjournal::Journal(), {true, false, exportFolder()});
    other.transaction([&] {
      const Row row{{"Artiest", "Zucchero"}, {"Titel", "Senza"}, {"TrackID", kDeliveredCode}, {"tracknr", 200},
                    {"path", "/m/senza.mp3"}};
      other.insert("Audio", row);
      box.record(syncjournal::Added, row, exportlog::fieldsOf(row, false));
    });
    const QString held = outbox::heldBackText(box.deliver());
    if (!held.isEmpty()) throw std::runtime_error("delivery: " + held.toStdString());
  }

  // The next writer: the editor saves a new track, whose line it appends.
  void editorSave() const {
    const EditorValues v = writers::typedTrack(inst_, QStringLiteral("Artiest nieuw"), QStringLiteral("nieuwe titel"));
    const QStringList failures = writers::editorSave(inst_, tracks(), Database(), v);
    if (!failures.isEmpty()) throw std::runtime_error("save: " + failures.join(QLatin1Char(' ')).toStdString());
  }

 private:
  TempInstall inst_;
};

class CutDuringTheExport : public ::testing::TestWithParam<Case>, protected FaultsSeen {
 protected:
  void SetUp() override {
    // A share: every database with a rollback journal, and no files without a name.
    if (GetParam().networkFolder) {
      filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
      unnamedfiles::allowForTests(false);
    }
  }
  void TearDown() override {
    tagexport::setMomentWatcherForTests(nullptr);
    unnamedfiles::allowForTests(true);
    filesystem::setNetworkProbeForTests(nullptr);
  }

  // The work in a child process, ended right before its sync number endAt
  // (0: it runs to its end). Returns the syncs it made, each named by its file.
  QStringList runArmed(const QString& root, int endAt, const std::function<void()>& work) {
    int status = 0;
    EXPECT_TRUE(powercut::runArmed(root, endAt, work, &status))
        << "the run did not end where the case means (status " << status << "), " << where_.toStdString();
    return powercut::syncsMade(root);
  }

  // The export over the list, the other station's delivery once its new log
  // is written, then the next writer. Notes how many syncs the run had made
  // when the export ended.
  void exportThenSave(const Station& s) const {
    const Case c = GetParam();
    tagexport::setMomentWatcherForTests([&](Moment m) {
      if (m == Moment::NewLogWritten && c.deliveredMeanwhile) s.otherStationStores();
    });
    const qint64 lines = tagexport::writeLog(s.tracks(), shownTracks(c.listHasLines), s.exportFolder(), false);
    tagexport::setMomentWatcherForTests(nullptr);
    if (lines != (c.listHasLines ? 3 : 0)) throw std::runtime_error("the export wrote " + std::to_string(lines) + " lines");
    QFile note(exportEndNote());
    if (!note.open(QIODevice::WriteOnly) || note.write(QByteArray::number(powercut::syncsMade(s.root()).size())) < 0)
      throw std::runtime_error("note");
    note.close();
    s.editorSave();
  }

  QString exportEndNote() const { return notes_.filePath(QStringLiteral("export-end")); }
  int exportEnd() const {
    QFile note(exportEndNote());
    return note.open(QIODevice::ReadOnly) ? note.readAll().toInt() : -1;
  }

  // One run on a fresh installation cut before its sync number cutAt (0:
  // after its end), then the next start and the checks. Returns the run's
  // syncs and the files the cut tore.
  std::pair<QStringList, QStringList> runOnce(int cutAt, Unsynced unsynced) {
    const Station s;
    powercut::holdAsSynced(s.root());
    const QStringList syncs = runArmed(s.root(), cutAt, [&] { exportThenSave(s); });
    const QStringList torn = powercut::cut(s.root(), unsynced);
    if (!torn.isEmpty())
      where_ += QStringLiteral(", with a torn part of the last append to %1").arg(torn.join(QStringLiteral(", ")));
    // A cut past the sync at which the counting run's export ended comes
    // during the next writer: the export ran whole, and its new log and the
    // end of its file beside it must be on disk.
    const bool exportEnded = cutAt == 0 || cutAt > exportEnd_;
    if (exportEnded)
      faultUnless(besideTheLog(s.exportFolder()).isEmpty(), QStringLiteral("a file of the ended export beside the log"),
                  besideTheLog(s.exportFolder()).join(QLatin1Char(' ')));
    try {
      outbox::completeAtStart(settings());
      check(s, exportEnded);
    } catch (const std::exception& e) {
      fault(QStringLiteral("the next start or the checks after it failed"), QString::fromUtf8(e.what()));
    }
    return {syncs, torn};
  }

  // The run with a torn part of every append not yet synced, and where the
  // cut tore one, once more with nothing of it.
  QStringList runTornAndLost(int cutAt, const QString& where) {
    where_ = where;
    const auto [syncs, torn] = runOnce(cutAt, Unsynced::Torn);
    if (!torn.isEmpty()) {
      where_ = where + QStringLiteral(", with nothing of the last append to %1").arg(torn.join(QStringLiteral(", ")));
      runOnce(cutAt, Unsynced::Lost);
    }
    return syncs;
  }

  void check(const Station& s, bool exportEnded) {
    const Case c = GetParam();
    const Database tracks = s.tracks();
    faultUnless(!tracks.hasTable(schema::kOutboxTable) ||
                    tracks.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(schema::kOutboxTable)).toInt() == 0,
                QStringLiteral("records left undelivered after the start"));
    const bool delivered = tracks.scalar("SELECT COUNT(*) FROM Audio WHERE TrackID = ?", {kDeliveredCode}).toInt() == 1;
    const QVector<Row> saved =
        tracks.rows("SELECT * FROM Audio WHERE TrackID IS NOT NULL AND TrackID <> ? AND Artiest <> 'SEEDED'", {kDeliveredCode});
    faultUnless(saved.size() <= 1, QStringLiteral("more than one track saved by the next writer"));
    faultUnless(c.deliveredMeanwhile || !delivered, QStringLiteral("the other station's track where it stored none"));

    QFile file(s.logPath());
    const bool there = file.exists();
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QString shown = there ? QString::fromUtf8(bytes) : QStringLiteral("no log");
    shown.replace(s.root(), QStringLiteral("<root>")).replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    shown += QStringLiteral(" (%1 stored, %2 saved)").arg(delivered ? "TZ1" : "nothing").arg(saved.size());
    faultUnless(!there || !bytes.isEmpty(), QStringLiteral("an empty export log"));
    faultUnless(bytes.isEmpty() || bytes.endsWith("\r\n"), QStringLiteral("the export log ends in half a line"), shown);

    QList<QByteArray> lines = linesOf(bytes);
    faultUnless(lines.count(kDeliveredLine) == (delivered ? 1 : 0),
                QStringLiteral("the line delivered during the export is not there once, or without its track"), shown);
    // The next writer's line comes last: its form is the editor's, the test
    // checks its track's code, performer and title.
    if (!saved.isEmpty()) {
      const Row& t = saved[0];
      QByteArray last = lines.isEmpty() ? QByteArray() : lines.takeLast();
      if (last.endsWith("\r\n")) last.chop(2);
      const QStringList fields = QString::fromUtf8(last).split(QLatin1Char(';'));
      faultUnless(fields.size() == 12 && fields[0] == t.text("TrackID") && fields[1] == t.text("Artiest") &&
                      fields[2] == t.text("Titel"),
                  QStringLiteral("the next writer's track without its line at the log's end"), shown);
    }
    const QByteArray rest = lines.join();
    const QByteArray carried = delivered ? kDeliveredLine : QByteArray();
    const bool isOld = rest == oldLog(s.root()) + carried;
    const bool isNew = rest == newLog(s.root(), c.listHasLines) + carried;
    faultUnless(isOld || isNew,
                QStringLiteral("the export log is neither the old log nor the whole new one with each delivered line once"),
                shown);
    faultUnless(!exportEnded || !isOld, QStringLiteral("the old log is back after the export ended"), shown);
    faultUnless(besideTheLog(s.exportFolder()).isEmpty(), QStringLiteral("a file beside the log after the next start"),
                besideTheLog(s.exportFolder()).join(QLatin1Char(' ')));
  }


  QTemporaryDir notes_;  // outside the installation: what the armed child tells
  int exportEnd_ = 0;    // the syncs of a run up to the export's end
};

QString syncNamed(const QStringList& syncs, int at) {
  return QStringLiteral("sync %1 of %2 (%3)").arg(at).arg(syncs.size()).arg(syncs[at - 1]);
}

TEST_P(CutDuringTheExport, TheLogIsTheOldOrTheWholeNewOneWithEachDeliveredLineOnceAfterACutAtEachSync) {
  // Counted first: the run to its end, and where its export ended.
  const QStringList syncs = runTornAndLost(0, QStringLiteral("the power going after the next writer's end"));
  exportEnd_ = exportEnd();
  ASSERT_GT(exportEnd_, 0) << "the export synced nothing: " << syncs.join(' ').toStdString();
  ASSERT_GT(syncs.size(), exportEnd_) << "the next writer synced nothing";
  for (int at = 1; at <= syncs.size(); ++at)
    runTornAndLost(at, (at <= exportEnd_ ? QStringLiteral("the power going during the export, before ")
                                         : QStringLiteral("the power going during the next writer, before ")) +
                           syncNamed(syncs, at));
  reportFaults();
}

INSTANTIATE_TEST_SUITE_P(TagExport, CutDuringTheExport, ::testing::ValuesIn(allCases()), ReadableName());

}  // namespace
