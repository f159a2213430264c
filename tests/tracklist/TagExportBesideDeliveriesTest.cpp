// The tag export while another station stores a new track and delivers its
// export line: a line delivered at any moment of the export is in the log
// afterwards, whatever the playout side did to the old log meanwhile, and
// an old line of a track the list does not show goes with the old log. In
// both journal modes: a local disk (WAL) and a network folder (a rollback
// journal).
#include "CaseNames.h"
#include "CoreTestSupport.h"

#include "core/FileSystem.h"
#include "core/Settings.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/SyncJournal.h"
#include "tracklist/TagExport.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

namespace {

using tagexport::Moment;

// What the playout side did to the old log before the other station's delivery.
enum class PlayoutSide { LeftIt, TookItAway, EmptiedItInPlace };

struct Case {
  Moment moment;
  PlayoutSide playout;
  bool networkFolder;
};

void PrintTo(const Case& c, std::ostream* os) {
  static const char* moments[] = {"as the read begins", "once the new log is written", "right before the rename"};
  static const char* playout[] = {"log left", "log taken away", "log emptied in place"};
  *os << "delivered " << moments[static_cast<int>(c.moment)] << ", " << playout[static_cast<int>(c.playout)]
      << (c.networkFolder ? ", network folder" : ", local disk");
}

const QByteArray kOldLines = "TB1;Blondie;Atomic;/m;atomic.mp3\r\n"
                             "TX9;Gone;Not in the list;/m;gone.mp3\r\n";
const QByteArray kListLines = "TA1;Abba;Waterloo;/m;waterloo.mp3\r\n"
                              "TB1;Blondie;Atomic;/m;atomic.mp3\r\n";

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

class TagExportBesideDeliveries : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().networkFolder) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    inst_.writeDefaultIni();
    inst_.loadSettings();
    tracks_ = inst_.open("quarnel.mdb");
    tracks_.insert("Audio", Row{{"Artiest", "Blondie"}, {"Titel", "Atomic"}, {"TrackID", "TB1"}, {"path", "/m/atomic.mp3"}});
    tracks_.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"TrackID", "TA1"}, {"path", "/m/waterloo.mp3"}});
    QFile old(log());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kOldLines);
  }
  void TearDown() override {
    tagexport::setMomentWatcherForTests(nullptr);
    filesystem::setNetworkProbeForTests(nullptr);
  }

  QString log() const { return exportlog::logPath(inst_.exportFolder()); }
  QString taken() const { return inst_.exportFolder() + "/taken.log"; }

  // The list shows every track but the other station's.
  static Query shownTracks() { return Query{"Audio", "[Artiest] <> ?", {"Zucchero"}, "[Artiest]"}; }

  // The other station: its own connection stores a new track and delivers
  // its line, as its editor does.
  void otherStationStores() const {
    const Database other = inst_.open("quarnel.mdb");
    outbox::Outbox box(other, syncjournal::Journal(), {true, false, inst_.exportFolder()});
    other.transaction([&] {
      const Row row{{"Artiest", "Zucchero"}, {"Titel", "Senza"}, {"TrackID", "TZ1"}, {"path", "/m/senza.mp3"}};
      other.insert("Audio", row);
      box.record(syncjournal::Added, row, exportlog::fieldsOf(row, false));
    });
    const outbox::Delivery d = box.deliver();
    EXPECT_TRUE(outbox::heldBackText(d).isEmpty()) << outbox::heldBackText(d).toStdString();
  }

  void playoutSideActs(PlayoutSide p) const {
    if (p == PlayoutSide::TookItAway) ASSERT_TRUE(QFile::rename(log(), taken()));
    if (p == PlayoutSide::EmptiedItInPlace) ASSERT_TRUE(QFile::resize(log(), 0));
  }

  TempInstall inst_;
  Database tracks_;
};

TEST_P(TagExportBesideDeliveries, TheDeliveredLineIsInTheNewLogAndTheOldLineOfAnUnlistedTrackIsNot) {
  const Case c = GetParam();
  int deliveries = 0;
  tagexport::setMomentWatcherForTests([&](Moment m) {
    if (m != c.moment) return;
    playoutSideActs(c.playout);
    otherStationStores();
    ++deliveries;
  });

  EXPECT_EQ(tagexport::writeLog(tracks_, shownTracks(), inst_.exportFolder(), false), 2);

  ASSERT_EQ(deliveries, 1);
  // The list's lines, then the line delivered during the export, once: its
  // track is not in the list. TX9 went with the old log.
  EXPECT_EQ(fileBytes(log()), kListLines + "TZ1;Zucchero;Senza;/m;senza.mp3\r\n");
  EXPECT_EQ(tracks_.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 0);
  QStringList left{"quarnelexport.log"};
  if (c.playout == PlayoutSide::TookItAway) {
    left.append("taken.log");
    EXPECT_EQ(fileBytes(taken()), kOldLines);  // what the playout side took is as it was
  }
  EXPECT_EQ(QDir(inst_.exportFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(" ").toStdString(),
            left.join(" ").toStdString());
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (bool network : {false, true})
    for (Moment m : {Moment::Reading, Moment::Written, Moment::Replacing})
      for (PlayoutSide p : {PlayoutSide::LeftIt, PlayoutSide::TookItAway, PlayoutSide::EmptiedItInPlace})
        out.push_back({m, p, network});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EachMoment, TagExportBesideDeliveries, ::testing::ValuesIn(allCases()), ReadableName());

// Without a delivery the old log's lines go, also when nothing is written:
// the log then goes as well.
TEST(TagExportAlone, AnExportWithoutLinesRemovesTheLogAndCarriesNothingOver) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  const Database tracks = inst.open("quarnel.mdb");
  tracks.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"path", "/m/waterloo.mp3"}});
  const QString log = exportlog::logPath(inst.exportFolder());
  QFile old(log);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(kOldLines);
  old.close();
  EXPECT_EQ(tagexport::writeLog(tracks, Query{}, inst.exportFolder(), false), 0);
  EXPECT_FALSE(QFile::exists(log));
  EXPECT_TRUE(QDir(inst.exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Another station keeps storing new tracks, each delivered at once, while
// the export of every track runs again and again: each new track's line is
// in the log at the end, whole, read with the list's tracks or delivered
// after the export's read.
TEST(TagExportBesideAStationAtWork, NoDeliveredLineIsLost) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  const Database tracks = inst.open("quarnel.mdb");
  tracks.transaction([&] {
    for (int i = 1; i <= 2000; ++i)
      tracks.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", QString::number(i)}, {"TrackID", QString("TA%1").arg(i)},
                                 {"path", "/m/a.mp3"}});
  });
  std::atomic_bool done{false};
  std::atomic_int stored{0};
  std::thread station([&] {
    const Database other = inst.open("quarnel.mdb");
    outbox::Outbox box(other, syncjournal::Journal(), {true, false, inst.exportFolder()});
    while (!done) {
      const QString code = QStringLiteral("TZ%1").arg(stored + 1);
      other.transaction([&] {
        const Row row{{"Artiest", "Zucchero"}, {"Titel", code}, {"TrackID", code}, {"path", "/m/z.mp3"}};
        other.insert("Audio", row);
        box.record(syncjournal::Added, row, exportlog::fieldsOf(row, false));
      });
      box.deliver();
      ++stored;
    }
  });
  // Each export waits a moment once its new log is written: deliveries land
  // between its read and its rename.
  tagexport::setMomentWatcherForTests([](Moment m) {
    if (m == Moment::Written) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  });
  for (int round = 0; round < 10 || stored < 20; ++round)
    tagexport::writeLog(tracks, Query{"Audio", {}, {}, "[Artiest]"}, inst.exportFolder(), false);
  tagexport::setMomentWatcherForTests(nullptr);
  done = true;
  station.join();

  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 0);
  const QList<QByteArray> lines = fileBytes(exportlog::logPath(inst.exportFolder())).split('\n');
  ASSERT_TRUE(lines.last().isEmpty()) << "the log does not end in a line break";
  QSet<QByteArray> seen;
  for (int i = 0; i < lines.size() - 1; ++i) {
    ASSERT_TRUE(lines[i].endsWith('\r')) << lines[i].toStdString();
    seen << lines[i].split(';').first();
  }
  for (int i = 1; i <= 2000; i += 199) EXPECT_TRUE(seen.contains(QString("TA%1").arg(i).toUtf8())) << i;
  for (int i = 1; i <= stored; ++i) EXPECT_TRUE(seen.contains(QString("TZ%1").arg(i).toUtf8())) << "TZ" << i << " is lost";
}

}  // namespace
