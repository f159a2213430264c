// The tag export while another station delivers the export line of a track
// it stored: a line delivered at any moment of the export is in the log
// afterwards, whatever the playout side did to the old log meanwhile, and
// an old line of a track the list does not show goes with the old log. While
// the export holds the write lock the delivery waits for it. In both journal
// modes: a local disk (WAL, the new log a file without a name) and a network
// folder (a rollback journal, the new log under a hidden name).
#include "CaseNames.h"
#include "CoreTestSupport.h"

#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/UnnamedFiles.h"
#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/SyncJournal.h"
#include "tracklist/TagExport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <thread>

namespace {

using tagexport::Moment;
using namespace std::chrono_literals;

// How long a delivery tried while the export holds the lock is watched: it
// must still wait then.
constexpr auto kWaitWatched = 500ms;

bool locked(Moment m) {
  return m == Moment::LockedBeforeTheMark || m == Moment::LockedBeforeTheCarryOver ||
         m == Moment::LockedBeforeTheRename;
}

// What the playout side did to the old log before the other station's
// delivery. "Refilled" stands for lines other stations delivered after it,
// more bytes than the log had when the export began.
enum class PlayoutSide {
  LeftIt,
  TookItAway,
  EmptiedItInPlace,
  TookItAwayAndItWasRefilled,
  TookItAwayAndItWasRefilledWithTheSameLinesFirst,
  EmptiedItAndItWasRefilledWithOtherLines,
  EmptiedItAndItWasRefilledWithTheSameLastBytes,
  // Refilled by deliveries of other stations, the same batch run again: the
  // very lines the log held come first, at the very places.
  EmptiedItAndOthersDeliveredTheSameLinesFirst,
  // The same, the very lines delivered by stations whose settings spell the
  // folder with a trailing "/" (another mount of the share), and more lines
  // after them by a station that spells it as usual.
  EmptiedItAndTheSameLinesCameFirstThroughAnotherSpelling,
};

bool sameLinesFirst(PlayoutSide p) {
  return p == PlayoutSide::EmptiedItAndOthersDeliveredTheSameLinesFirst ||
         p == PlayoutSide::EmptiedItAndTheSameLinesCameFirstThroughAnotherSpelling;
}

bool refills(PlayoutSide p) {
  return p == PlayoutSide::TookItAwayAndItWasRefilled || p == PlayoutSide::TookItAwayAndItWasRefilledWithTheSameLinesFirst ||
         p == PlayoutSide::EmptiedItAndItWasRefilledWithOtherLines ||
         p == PlayoutSide::EmptiedItAndItWasRefilledWithTheSameLastBytes ||
         sameLinesFirst(p);
}

struct Case {
  Moment moment;
  PlayoutSide playout;
  bool networkFolder;
  bool listHasLines = true;  // false: none of the list's tracks has a TAG code
};

void PrintTo(const Case& c, std::ostream* os) {
  static const char* moments[] = {"inside the lock before the mark", "as the read begins", "once the new log is written",
                                  "inside the lock before the carry-over", "inside the lock before the rename"};
  static const char* playout[] = {"log left",
                                  "log taken away",
                                  "log emptied in place",
                                  "log taken away and refilled past the mark",
                                  "log taken away and refilled past the mark with the same lines first",
                                  "log emptied and refilled past the mark with other lines",
                                  "log emptied and refilled past the mark with the same last bytes",
                                  "log emptied and the same lines delivered again first",
                                  "log emptied and the same lines delivered again first through another spelling of the "
                                  "folder"};
  *os << "delivered " << moments[static_cast<int>(c.moment)] << ", " << playout[static_cast<int>(c.playout)]
      << (c.networkFolder ? ", network folder" : ", local disk") << (c.listHasLines ? "" : ", list without lines");
}

// The old log: lines of tracks the list shows, one it does not (TX9), and a
// tail of lines longer than the part a mark could keep of its end alone.
QByteArray tailLines() {
  QByteArray out;
  for (int i = 1; i <= 20; ++i) out += QStringLiteral("TT%1;Tail;Line %1;/t;tail%1.mp3\r\n").arg(i, 2, 10, QChar('0')).toUtf8();
  return out;
}
const QByteArray kOldHead = "TB1;Blondie;Atomic;/m;atomic.mp3\r\n"
                            "TX9;Gone;Not in the list;/m;gone.mp3\r\n";
QByteArray oldLines() { return kOldHead + tailLines(); }
const QByteArray kListLines = "TA1;Abba;Waterloo;/m;waterloo.mp3\r\n"
                              "TB1;Blondie;Atomic;/m;atomic.mp3\r\n";
const QByteArray kDelivered = "TZ1;Zucchero;Senza;/m;senza.mp3\r\n";

// Lines other stations delivered into the log the playout side left empty
// or new: longer than the old log; with `sameLastBytes` the old log's tail
// stands at the very place it stood (other lines before it, as long as the
// old log's first ones).
QByteArray refill(bool sameLastBytes) {
  if (sameLastBytes) {
    const QByteArray head = "TR1;Other;Lines;/r;one12.mp3\r\nTR2;Other;Lines before the tail;/r;b.mp3\r\n";
    EXPECT_EQ(head.size(), kOldHead.size()) << "the refill must put the tail where it stood";
    return head + tailLines() + "TR3;After;The mark;/r;a.mp3\r\n";
  }
  QByteArray out;
  for (int i = 1; i <= 30; ++i) out += QStringLiteral("TR%1;Refill;Line %1;/r;r%1.mp3\r\n").arg(i).toUtf8();
  return out;
}

// The log as the export finds it. Where the same batch is delivered again
// after the playout side emptied it, the other station's line (recorded
// before the batch, so delivered first) stood first in it as well: the log
// filled again begins with the very bytes it had.
QByteArray oldLogFor(PlayoutSide p) { return sameLinesFirst(p) ? kDelivered + oldLines() : oldLines(); }

// The export folder as the settings of the stations that deliver the lines
// the log held spell it.
QString spelledFor(PlayoutSide p, const QString& folder) {
  return p == PlayoutSide::EmptiedItAndTheSameLinesCameFirstThroughAnotherSpelling ? folder + "/" : folder;
}

// The other station, on a thread and a connection of its own: it stores a
// new track (its line recorded with it, for the folder as its settings
// spell it) at once, and delivers the line when told to.
class OtherStation {
 public:
  OtherStation(const TempInstall& inst, const QString& folder) {
    thread_ = std::thread([this, &inst, folder] {
      const Database other = inst.open("quarnel.mdb");
      outbox::Outbox box(other, syncjournal::Journal(), {true, false, folder});
      other.transaction([&] {
        const Row row{{"Artiest", "Zucchero"}, {"Titel", "Senza"}, {"TrackID", "TZ1"}, {"path", "/m/senza.mp3"}};
        other.insert("Audio", row);
        box.record(syncjournal::Added, row, exportlog::fieldsOf(row, false));
      });
      stored_.set_value();
      go_.get_future().wait();
      const outbox::Delivery d = box.deliver();
      delivered_.set_value(outbox::heldBackText(d));
    });
    stored_.get_future().wait();
  }
  ~OtherStation() {
    if (!told_) go_.set_value();
    thread_.join();
  }
  void deliver() {
    told_ = true;
    go_.set_value();
  }
  // True when the delivery ended within `d`.
  bool deliveredWithin(std::chrono::milliseconds d) { return done_.wait_for(d) == std::future_status::ready; }
  QString heldBack() { return done_.get(); }

 private:
  std::promise<void> stored_, go_;
  std::promise<QString> delivered_;
  std::future<QString> done_ = delivered_.get_future();
  bool told_ = false;
  std::thread thread_;
};

class TagExportBesideDeliveries : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().networkFolder) {
      filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
      unnamedfiles::allowForTests(false);  // a share has no files without a name
    }
    inst_.writeDefaultIni();
    inst_.loadSettings();
    tracks_ = inst_.open("quarnel.mdb");
    const bool coded = GetParam().listHasLines;
    tracks_.insert("Audio", Row{{"Artiest", "Blondie"}, {"Titel", "Atomic"}, {"TrackID", coded ? QVariant("TB1") : QVariant()},
                                {"path", "/m/atomic.mp3"}});
    tracks_.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"TrackID", coded ? QVariant("TA1") : QVariant()},
                                {"path", "/m/waterloo.mp3"}});
    EXPECT_TRUE(putBytes(log(), oldLogFor(GetParam().playout)));
  }
  void TearDown() override {
    tagexport::setMomentWatcherForTests(nullptr);
    filesystem::setNetworkProbeForTests(nullptr);
    unnamedfiles::allowForTests(true);
  }

  QString log() const { return exportlog::logPath(inst_.exportFolder()); }
  QString taken() const { return inst_.exportFolder() + "/taken.log"; }

  // The list shows every track but the other station's.
  static Query shownTracks() { return Query{"Audio", "[Artiest] <> ?", {"Zucchero"}, "[Artiest]"}; }

  // What the playout side did, and what others delivered after; returns the
  // lines then in the log that the export found in none at its mark.
  QByteArray playoutSideActs(PlayoutSide p) const {
    switch (p) {
      case PlayoutSide::LeftIt: return {};
      case PlayoutSide::TookItAway: EXPECT_TRUE(QFile::rename(log(), taken())); return {};
      case PlayoutSide::EmptiedItInPlace: EXPECT_TRUE(QFile::resize(log(), 0)); return {};
      case PlayoutSide::TookItAwayAndItWasRefilled:
      case PlayoutSide::TookItAwayAndItWasRefilledWithTheSameLinesFirst: {
        // A new file: the same batch run again delivers the same lines first.
        const QByteArray lines = p == PlayoutSide::TookItAwayAndItWasRefilled ? refill(false) : oldLines() + refill(false);
        EXPECT_TRUE(QFile::rename(log(), taken()));
        EXPECT_TRUE(putBytes(log(), lines));
        return lines;
      }
      case PlayoutSide::EmptiedItAndItWasRefilledWithOtherLines:
      case PlayoutSide::EmptiedItAndItWasRefilledWithTheSameLastBytes: {
        // In place: the same file, emptied and appended to again.
        const QByteArray lines = refill(p == PlayoutSide::EmptiedItAndItWasRefilledWithTheSameLastBytes);
        EXPECT_TRUE(QFile::resize(log(), 0));
        EXPECT_TRUE(putBytes(log(), lines, true));
        EXPECT_GT(lines.size(), oldLines().size());
        return lines;
      }
      case PlayoutSide::EmptiedItAndOthersDeliveredTheSameLinesFirst: {
        EXPECT_TRUE(QFile::resize(log(), 0));
        const QByteArray batch = oldLines() + refill(false);
        deliveredByAnotherStation(batch, inst_.exportFolder());
        const QByteArray lines = bytesIn(log());
        EXPECT_EQ(lines, kDelivered + batch);
        EXPECT_TRUE(lines.startsWith(oldLogFor(p))) << "the log filled again does not begin as it did";
        return batch;
      }
      case PlayoutSide::EmptiedItAndTheSameLinesCameFirstThroughAnotherSpelling: {
        EXPECT_TRUE(QFile::resize(log(), 0));
        deliveredByAnotherStation(oldLines(), spelledFor(p, inst_.exportFolder()));
        EXPECT_EQ(bytesIn(log()), oldLogFor(p)) << "the log filled again does not begin as it did";
        deliveredByAnotherStation(refill(false), inst_.exportFolder());
        EXPECT_EQ(bytesIn(log()), oldLogFor(p) + refill(false));
        return oldLines() + refill(false);
      }
    }
    return {};
  }

  // Another station stores a change for each line (each line its own
  // export line, for the folder as its settings spell it) and delivers
  // them, as a batch does.
  void deliveredByAnotherStation(const QByteArray& lines, const QString& folder) const {
    const Database other = inst_.open("quarnel.mdb");
    outbox::Outbox box(other, syncjournal::Journal(), {true, false, folder});
    other.transaction([&] {
      for (const QByteArray& line : lines.split('\n')) {
        if (line.isEmpty()) continue;
        box.record(syncjournal::Added, Row{}, QString::fromUtf8(line.chopped(1)).split(';'));
      }
    });
    EXPECT_TRUE(outbox::heldBackText(box.deliver()).isEmpty());
  }

  TempInstall inst_;
  Database tracks_;
};

TEST_P(TagExportBesideDeliveries, TheDeliveredLinesAreInTheNewLogAndTheOldLineOfAnUnlistedTrackIsNot) {
  const Case c = GetParam();
  OtherStation other(inst_, spelledFor(c.playout, inst_.exportFolder()));
  QByteArray refilled;
  bool waited = true;
  int moments = 0;
  tagexport::setMomentWatcherForTests([&](Moment m) {
    if (m != c.moment) return;
    ++moments;
    refilled = playoutSideActs(c.playout);
    other.deliver();
    // While the export holds the lock the delivery cannot append; else it
    // ends on its own.
    if (locked(m)) waited = !other.deliveredWithin(kWaitWatched);
    else EXPECT_TRUE(other.deliveredWithin(60s)) << "the delivery did not end";
  });

  EXPECT_EQ(tagexport::writeLog(tracks_, shownTracks(), inst_.exportFolder(), false), c.listHasLines ? 2 : 0);
  tagexport::setMomentWatcherForTests(nullptr);

  ASSERT_EQ(moments, 1);
  EXPECT_TRUE(waited) << "the delivery did not wait for the export's lock";
  ASSERT_TRUE(other.deliveredWithin(60s));
  EXPECT_TRUE(other.heldBack().isEmpty());
  // The list's lines, then what was delivered during the export, once: the
  // other station's track is not in the list. TX9 and the old tail went with
  // the old log.
  // Deliveries go in the order of the changes, whoever delivers: the other
  // station's change came before the batch, whose delivery brings it first.
  const QByteArray delivered = sameLinesFirst(c.playout) ? kDelivered + refilled : refilled + kDelivered;
  EXPECT_EQ(bytesIn(log()).toStdString(), ((c.listHasLines ? kListLines : QByteArray()) + delivered).toStdString());
  EXPECT_EQ(tracks_.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 0);
  QStringList left{"quarnelexport.log"};
  if (c.playout == PlayoutSide::TookItAway || c.playout == PlayoutSide::TookItAwayAndItWasRefilled ||
      c.playout == PlayoutSide::TookItAwayAndItWasRefilledWithTheSameLinesFirst) {
    left.append("taken.log");
    EXPECT_EQ(bytesIn(taken()), oldLines());  // what the playout side took is as it was
  }
  EXPECT_EQ(QDir(inst_.exportFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(" ").toStdString(),
            left.join(" ").toStdString());
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  const Moment moments[] = {Moment::LockedBeforeTheMark, Moment::BeforeTheRead, Moment::NewLogWritten,
                            Moment::LockedBeforeTheCarryOver, Moment::LockedBeforeTheRename};
  for (bool network : {false, true}) {
    for (Moment m : moments)
      for (PlayoutSide p : {PlayoutSide::LeftIt, PlayoutSide::TookItAway, PlayoutSide::EmptiedItInPlace,
                            PlayoutSide::TookItAwayAndItWasRefilled,
                            PlayoutSide::TookItAwayAndItWasRefilledWithTheSameLinesFirst,
                            PlayoutSide::EmptiedItAndItWasRefilledWithOtherLines,
                            PlayoutSide::EmptiedItAndItWasRefilledWithTheSameLastBytes,
                            PlayoutSide::EmptiedItAndOthersDeliveredTheSameLinesFirst,
                            PlayoutSide::EmptiedItAndTheSameLinesCameFirstThroughAnotherSpelling})
        // Others deliver under the lock too: no line comes while the export holds it.
        if (!locked(m) || !refills(p)) out.push_back({m, p, network});
    // An export without a line of its own still puts the delivered line in place.
    for (Moment m : moments) out.push_back({m, PlayoutSide::LeftIt, network, false});
  }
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
  EXPECT_TRUE(putBytes(log, oldLines()));
  EXPECT_EQ(tagexport::writeLog(tracks, Query{}, inst.exportFolder(), false), 0);
  EXPECT_FALSE(QFile::exists(log));
  EXPECT_TRUE(QDir(inst.exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A station that may only read the track database takes no write lock, and
// no delivery would wait for it: its export is refused before anything, the
// log stays as it was and nothing is written beside it.
TEST(TagExportAlone, AConnectionThatCannotWriteTheTracksExportsNothing) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  inst.open("quarnel.mdb").insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"TrackID", "TA1"}, {"path", "/m/w.mp3"}});
  const QString log = exportlog::logPath(inst.exportFolder());
  EXPECT_TRUE(putBytes(log, oldLines()));
  const Database reading = Database::openForReading(inst.dbFolder() + "/quarnel.mdb");
  int moments = 0;
  tagexport::setMomentWatcherForTests([&](Moment) { ++moments; });
  try {
    tagexport::writeLog(reading, Query{}, inst.exportFolder(), false);
    ADD_FAILURE() << "the export ran";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbErrorKind::ReadOnly);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Het bestand %1/quarnel.mdb kan niet beschreven worden (").arg(inst.dbFolder())))
        << e.message().toStdString();
  }
  tagexport::setMomentWatcherForTests(nullptr);
  EXPECT_EQ(moments, 0);
  EXPECT_EQ(bytesIn(log), oldLines());
  EXPECT_EQ(QDir(inst.exportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"quarnelexport.log"});
}

// Another station keeps storing new tracks, each delivered at once, while
// the export of the list, which leaves that station's tracks out, runs again
// and again. A new track's line goes only when an export's start found it
// in the log (the one case a line goes by design: the log is written anew
// from the list); every other line is in the log at the end, whole.
class TagExportBesideAStationAtWork : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
      unnamedfiles::allowForTests(false);
    }
  }
  void TearDown() override {
    filesystem::setNetworkProbeForTests(nullptr);
    unnamedfiles::allowForTests(true);
  }
};

TEST_P(TagExportBesideAStationAtWork, NoLineDeliveredAfterAnExportBeganIsLost) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  const Database tracks = inst.open("quarnel.mdb");
  tracks.transaction([&] {
    for (int i = 1; i <= 2000; ++i)
      tracks.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", QString::number(i)}, {"TrackID", QString("TA%1").arg(i)},
                                 {"path", "/m/a.mp3"}});
  });
  const QString logPath = exportlog::logPath(inst.exportFolder());
  const auto codesIn = [](const QByteArray& bytes) {
    QSet<QByteArray> codes;
    for (const QByteArray& line : bytes.split('\n'))
      if (line.startsWith("TZ")) codes << line.left(line.indexOf(';'));
    return codes;
  };
  std::atomic_bool done{false};
  std::atomic_int stored{0};
  std::thread station([&] {
    const Database other = inst.open("quarnel.mdb");
    outbox::Outbox box(other, syncjournal::Journal(), {true, false, inst.exportFolder()});
    while (!done) {
      const QString code = QStringLiteral("TZ%1").arg(stored + 1);
      try {
        other.transaction([&] {
          const Row row{{"Artiest", "Zucchero"}, {"Titel", code}, {"TrackID", code}, {"path", "/m/z.mp3"}};
          other.insert("Audio", row);
          box.record(syncjournal::Added, row, exportlog::fieldsOf(row, false));
        });
      } catch (const DbError& e) {
        ADD_FAILURE() << "the other station's save failed: " << e.message().toStdString();
        return;
      }
      const QString held = outbox::heldBackText(box.deliver());
      EXPECT_TRUE(held.isEmpty()) << held.toStdString();
      ++stored;
      // SQLite's lock is no queue: a writer that takes it again the instant
      // it let go can keep another's out past the busy timeout on a loaded
      // machine, the more so where each commit syncs the folder (a share).
      // Saves come as a user's do, one after the other, not back to back.
      std::this_thread::sleep_for(20ms);
    }
  });
  // The lines in the log as each export began, read while it holds the lock
  // (no delivery is halfway then): those go by design. Each export waits a
  // moment once its new log is written and once more right before its
  // rename, so that deliveries come at both.
  QSet<QByteArray> atTheMarks;
  tagexport::setMomentWatcherForTests([&](Moment m) {
    if (m == Moment::LockedBeforeTheMark) atTheMarks += codesIn(bytesIn(logPath));
    if (m == Moment::NewLogWritten || m == Moment::LockedBeforeTheRename) std::this_thread::sleep_for(30ms);
  });
  const Query list{"Audio", "[Artiest] <> ?", {"Zucchero"}, "[Artiest]"};
  try {
    for (int round = 0; round < 10 || stored < 20; ++round) tagexport::writeLog(tracks, list, inst.exportFolder(), false);
  } catch (const DbError& e) {
    ADD_FAILURE() << "an export failed: " << e.message().toStdString();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "an export failed: " << e.what();
  }
  tagexport::setMomentWatcherForTests(nullptr);
  done = true;
  station.join();

  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 0);
  const QByteArray all = bytesIn(logPath);
  const QList<QByteArray> lines = all.split('\n');
  ASSERT_TRUE(lines.last().isEmpty()) << "the log does not end in a line break";
  for (int i = 0; i < lines.size() - 1; ++i) ASSERT_TRUE(lines[i].endsWith('\r')) << lines[i].toStdString();
  EXPECT_TRUE(all.startsWith("TA1;Abba;1;"));
  const QSet<QByteArray> inTheLog = codesIn(all);
  int afterAMark = 0;
  for (int i = 1; i <= stored; ++i) {
    const QByteArray code = QString("TZ%1").arg(i).toUtf8();
    if (atTheMarks.contains(code)) continue;
    ++afterAMark;
    EXPECT_TRUE(inTheLog.contains(code)) << code.toStdString() << " was delivered after an export began and is lost";
  }
  EXPECT_GT(afterAMark, 0);
}

INSTANTIATE_TEST_SUITE_P(EachJournalMode, TagExportBesideAStationAtWork, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "network_folder" : "local_disk"; });

}  // namespace
