// The tag export beside another station that reads the track database: its
// two instants under the write lock write nothing there and end without
// waiting for that read. On a network folder (a rollback journal), where a
// commit waits for every reader, the export still completes and says so,
// whenever the other station's read began and however long it lasts; it
// never reports a failure once the new log is in place.
#include "CaseNames.h"
#include "ListFixture.h"

#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/UnnamedFiles.h"
#include "data/ExportLog.h"
#include "tracklist/TagExport.h"

#include <QDir>
#include <QFile>
#include <ostream>

namespace {

using tagexport::Moment;

// When the other station began the read it holds to the end of the export.
enum class ReadBegan { BeforeTheExport, InTheFirstInstant, InTheLastInstantBeforeTheCarryOver, InTheLastInstantBeforeTheRename };

struct Case {
  ReadBegan began;
  bool networkFolder;
};

void PrintTo(const Case& c, std::ostream* os) {
  static const char* began[] = {"a read held from before the export", "a read begun as the log is marked",
                                "a read begun before the carry-over", "a read begun right before the rename"};
  *os << began[static_cast<int>(c.began)] << (c.networkFolder ? ", network folder" : ", local disk");
}

const QByteArray kOldLog = "TX9;Gone;Not in the list;/m;gone.mp3\r\n";
// Appended to the old log after the export marked it, as a delivery does.
const QByteArray kDeliveredMeanwhile = "TZ1;Zucchero;Senza;/m;senza.mp3\r\n";
const QByteArray kListLines = "TA1;Abba;Waterloo;/m;waterloo.mp3\r\nTB1;Blondie;Atomic;/m;atomic.mp3\r\n";

// Another station reading the track database: a read transaction of its own
// connection that holds the file's shared lock until it ends.
class Reader {
 public:
  explicit Reader(const QString& path) : db_(Database::open(path)) {}
  ~Reader() { end(); }
  void begin() {
    db_.exec("BEGIN");
    db_.scalar("SELECT COUNT(*) FROM Audio");
    reading_ = true;
  }
  void end() {
    if (reading_) db_.exec("ROLLBACK");
    reading_ = false;
  }
  bool reading() const { return reading_; }

 private:
  Database db_;
  bool reading_ = false;
};

class TagExportBesideAReader : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().networkFolder) {
      filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
      unnamedfiles::allowForTests(false);
    }
    inst_.writeDefaultIni();
    inst_.loadSettings();
    tracks_ = inst_.open("quarnel.mdb");
    tracks_.insert("Audio", Row{{"Artiest", "Blondie"}, {"Titel", "Atomic"}, {"TrackID", "TB1"}, {"path", "/m/atomic.mp3"}});
    tracks_.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"TrackID", "TA1"}, {"path", "/m/waterloo.mp3"}});
    ASSERT_TRUE(putBytes(log(), kOldLog));
  }
  void TearDown() override {
    tagexport::setMomentWatcherForTests(nullptr);
    filesystem::setNetworkProbeForTests(nullptr);
    unnamedfiles::allowForTests(true);
  }
  QString log() const { return exportlog::logPath(inst_.exportFolder()); }

  TempInstall inst_;
  Database tracks_;
};

TEST_P(TagExportBesideAReader, CompletesWithEveryLineCarriedAndNeverFailsOnceTheLogIsInPlace) {
  const Case c = GetParam();
  Reader reader(inst_.dbFolder() + "/quarnel.mdb");
  if (c.began == ReadBegan::BeforeTheExport) reader.begin();
  tagexport::setMomentWatcherForTests([&](Moment m) {
    if ((m == Moment::LockedBeforeTheMark && c.began == ReadBegan::InTheFirstInstant) ||
        (m == Moment::LockedBeforeTheCarryOver && c.began == ReadBegan::InTheLastInstantBeforeTheCarryOver) ||
        (m == Moment::LockedBeforeTheRename && c.began == ReadBegan::InTheLastInstantBeforeTheRename))
      reader.begin();
    if (m == Moment::NewLogWritten) ASSERT_TRUE(putBytes(log(), kDeliveredMeanwhile, true));
  });

  qint64 lines = -1;
  try {
    lines = tagexport::writeLog(tracks_, Query{"Audio", {}, {}, "[Artiest]"}, inst_.exportFolder(), false);
  } catch (const DbError& e) {
    ADD_FAILURE() << "the export failed: " << e.message().toStdString();
  }
  tagexport::setMomentWatcherForTests(nullptr);

  EXPECT_TRUE(reader.reading()) << "the other station's read ended before the export did";
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(bytesIn(log()).toStdString(), (kListLines + kDeliveredMeanwhile).toStdString());
  EXPECT_EQ(QDir(inst_.exportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"quarnelexport.log"});
  // The export left no lock behind: the station stores its next track.
  reader.end();
  EXPECT_NO_THROW(tracks_.insert("Audio", Row{{"Artiest", "Cher"}, {"Titel", "Believe"}}));
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (bool network : {true, false})
    for (ReadBegan b : {ReadBegan::BeforeTheExport, ReadBegan::InTheFirstInstant, ReadBegan::InTheLastInstantBeforeTheCarryOver,
                        ReadBegan::InTheLastInstantBeforeTheRename})
      out.push_back({b, network});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EachRead, TagExportBesideAReader, ::testing::ValuesIn(allCases()), ReadableName());

// As the user runs it: toolbar button 10 and "Ja", on a network folder,
// while another station holds a read of the track database from before the
// question to after the answer.
class TagExportOnAShare : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    // The fixture's connection opened the file on a local disk (WAL); it
    // goes, so that the file is opened again as a share opens it.
    db_.close();
    filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    unnamedfiles::allowForTests(false);
    db_ = install_->open("quarnel.mdb");
  }
  void TearDown() override {
    ListFixture::TearDown();
    filesystem::setNetworkProbeForTests(nullptr);
    unnamedfiles::allowForTests(true);
  }
};

TEST_F(TagExportOnAShare, CompletesAndSaysSoBesideAStationThatReads) {
  ASSERT_EQ(Database::journalModeFor(db_.path()), "DELETE");
  ASSERT_EQ(db_.scalar("PRAGMA journal_mode").toString(), "delete");
  const QString logPath = exportlog::logPath(install_->exportFolder());
  ASSERT_TRUE(putBytes(logPath, kOldLog));
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}, {"path", "/m/waterloo.mp3"}});
  ASSERT_NE(openList(), nullptr);
  Reader reader(db_.path());
  reader.begin();
  messages_->answer(msg::Answer::Yes);
  clickButton(10);
  EXPECT_TRUE(reader.reading());
  EXPECT_EQ(messages_->texts(), (QStringList{"De Tag's van de getoonde tracks exporteren ?", "Tag-export is voltooid"}));
  EXPECT_EQ(bytesIn(logPath), "TA1;Abba;Waterloo;/m;waterloo.mp3\r\n");
  EXPECT_EQ(list()->grid()->currentRow(), 0);
}

}  // namespace
