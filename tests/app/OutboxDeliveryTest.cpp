// What the outbox does with an export line the export folder cannot take (a
// log that cannot be written or synced, a folder that is missing) and with a
// journal file that is not there: the line or row stays pending, is told, and
// comes exactly once when the file or folder can take it again.
#include "AppTestSupport.h"
#include "SyncCalls.h"

#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"

#include <QDir>
#include <QFile>
#include <cerrno>

namespace {

class OutboxDelivery : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    inst.writeDefaultIni("AutoExport=1\r\nSynchro=1\r\n");
    inst.loadSettings();
    tracks_ = inst.open("quarnel.mdb");
    journal_ = inst.open("quarsync.mdb");
  }
  void TearDown() override {
    synccalls::reset();
    ShellTest::TearDown();
  }
  QString log() const { return exportlog::logPath(inst.exportFolder()); }
  int pending() const { return tracks_.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(); }
  int journalRows() const { return journal_.scalar("SELECT COUNT(*) FROM Audio").toInt(); }

  // A new track stored with its record, as a writer stores it.
  void store(outbox::Outbox& box, const QString& code) const {
    tracks_.transaction([&] {
      const Row row{{"Artiest", "ABBA"}, {"Titel", code}, {"TrackID", code}, {"path", "/m/" + code + ".mp3"}};
      tracks_.insert("Audio", row);
      box.record(syncjournal::Added, row, exportlog::fieldsOf(row, false));
    });
  }
  static QString lineOf(const QString& code) { return code + ";ABBA;" + code + ";/m;" + code + ".mp3\r\n"; }

  Database tracks_, journal_;
};

TEST_F(OutboxDelivery, ALineWhoseLogCannotBeSyncedStaysAndComesOnceAtTheNextDelivery) {
  outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
  synccalls::failFor(log(), EIO);
  store(box, "TA1");
  const outbox::Delivery first = box.deliver();
  EXPECT_TRUE(first.withoutRow.isEmpty());
  EXPECT_EQ(first.withoutLine.size(), 1);
  EXPECT_TRUE(outbox::heldBackText(first).startsWith("1 exportregel wordt vastgehouden en later afgeleverd, uiterlijk "
                                                     "bij de volgende start:\nHet exportbestand "))
      << outbox::heldBackText(first).toStdString();
  EXPECT_EQ(pending(), 1);
  EXPECT_EQ(journalRows(), 1);

  // The disk works again: the line the log holds already is synced, not written twice.
  synccalls::reset();
  store(box, "TA2");
  const outbox::Delivery second = box.deliver();
  EXPECT_TRUE(outbox::heldBackText(second).isEmpty()) << outbox::heldBackText(second).toStdString();
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2")).toUtf8());
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(journalRows(), 2);
}

TEST_F(OutboxDelivery, ALineForALogThatCannotBeWrittenStaysUntilItCan) {
  outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
  ASSERT_TRUE(QDir().mkpath(log()));  // a folder where the log should be
  store(box, "TA1");
  EXPECT_EQ(box.deliver().withoutLine.size(), 1);
  EXPECT_EQ(pending(), 1);
  ASSERT_TRUE(QDir().rmdir(log()));
  store(box, "TA2");
  EXPECT_TRUE(outbox::heldBackText(box.deliver()).isEmpty());
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2")).toUtf8());
  EXPECT_EQ(pending(), 0);
}

// The start says, apart from what it completed, what it still holds back and
// for which journal file and export folder.
TEST_F(OutboxDelivery, TheStartTellsWhatItHoldsBackForWhichFileAndFolder) {
  const QString otherJournal = inst.path("elders/quarsync.mdb");
  QDir().mkpath(inst.path("elders"));
  schema::createDatabase(otherJournal, schema::DbFile::Sync);
  {
    const Database elsewhere = Database::open(otherJournal);
    outbox::Outbox box(tracks_, elsewhere, {true, false, inst.exportFolder()});
    outbox::Outbox here(tracks_, journal_, {true, false, inst.exportFolder()});
    store(box, "TA1");
    store(here, "TA2");
    store(here, "TA3");
  }  // a sudden end: nothing delivered
  ASSERT_TRUE(QFile::remove(otherJournal));
  ASSERT_TRUE(QDir(inst.exportFolder()).removeRecursively());

  outbox::HeldBack held;
  EXPECT_EQ(outbox::completeAtStart(settings(), &held), 2);  // the rows of the journal that is there
  EXPECT_EQ(held.changes, 3);
  EXPECT_EQ(outbox::heldBackText(held),
            QStringLiteral("3 wijzigingen worden nog vastgehouden: 1 journaalrij voor het synchronisatiejournaal %1, "
                           "3 exportregels voor de exportmap %2.")
                .arg(otherJournal, inst.exportFolder()));

  // The folder is back: the next start delivers the lines; the row waits for its journal.
  ASSERT_TRUE(QDir().mkpath(inst.exportFolder()));
  outbox::HeldBack later;
  outbox::completeAtStart(settings(), &later);
  EXPECT_EQ(outbox::heldBackText(later),
            QStringLiteral("1 wijziging wordt nog vastgehouden: 1 journaalrij voor het synchronisatiejournaal %1, "
                           "1 exportregel voor de exportmap %2.")
                .arg(otherJournal, inst.exportFolder()));
  EXPECT_EQ(fileBytes(log()), (lineOf("TA2") + lineOf("TA3")).toUtf8());
}

TEST(HeldBackText, CountsRowsAndLinesAndGivesTheReasons) {
  const auto delivery = [](int rows, int lines, QStringList failures) {
    outbox::Delivery d;
    for (int i = 0; i < rows; ++i) d.withoutRow << i;
    for (int i = 0; i < lines; ++i) d.withoutLine << 100 + i;
    d.failures = failures;
    return d;
  };
  const struct {
    const char* name;
    outbox::Delivery d;
    QString text;
  } cases[] = {
      {"nothing held", delivery(0, 0, {}), QString()},
      {"one row", delivery(1, 0, {"Reden."}),
       "1 journaalrij wordt vastgehouden en later afgeleverd, uiterlijk bij de volgende start:\nReden."},
      {"rows and a line", delivery(3, 1, {"Eerste.", "Tweede."}),
       "3 journaalrijen en 1 exportregel worden vastgehouden en later afgeleverd, uiterlijk bij de volgende "
       "start:\nEerste.\nTweede."},
      {"lines without a reason", delivery(0, 2, {}),
       "2 exportregels worden vastgehouden en later afgeleverd, uiterlijk bij de volgende start."},
  };
  for (const auto& c : cases) EXPECT_EQ(outbox::heldBackText(c.d), c.text) << c.name;
}

}  // namespace
