// What the outbox does with an export line the export folder cannot take (a
// log that cannot be written or synced, a folder that is missing) and with a
// journal file that is not there or cannot be written: the line or row stays
// pending, is told, and comes exactly once when the file or folder can take
// it again.
#include "AppTestSupport.h"
#include "SyncCalls.h"

#include "data/ExportLog.h"
#include "data/Outbox.h"
#include "data/Schema.h"
#include "data/SyncJournal.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <functional>
#include <stdexcept>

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
  // Bytes written into the log as another program would.
  void writeLog(const QByteArray& bytes, QIODevice::OpenMode mode) const {
    QFile f(log());
    ASSERT_TRUE(f.open(mode));
    ASSERT_EQ(f.write(bytes), bytes.size());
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
  EXPECT_TRUE(outbox::heldBackText(first).startsWith("1 exportregel wordt vastgehouden; het programma probeert die "
                                                     "opnieuw af te leveren bij elke volgende wijziging met een "
                                                     "journaalrij of exportregel en bij elke start:\nHet exportbestand "))
      << outbox::heldBackText(first).toStdString();
  EXPECT_EQ(pending(), 1);
  EXPECT_EQ(journalRows(), 1);
  // Linux reports a failed write-back once and then calls the pages clean: a
  // later sync would succeed without them. The line is taken back instead.
  EXPECT_EQ(fileBytes(log()), QByteArray());

  // The disk works again: the line is written again and synced, once.
  synccalls::reset();
  store(box, "TA2");
  const outbox::Delivery second = box.deliver();
  EXPECT_TRUE(outbox::heldBackText(second).isEmpty()) << outbox::heldBackText(second).toStdString();
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2")).toUtf8());
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(journalRows(), 2);
}

// A new log whose folder entry could not be synced: the next delivery, which
// finds the log there and appends to it, syncs the folder again.
TEST_F(OutboxDelivery, AFolderWhoseSyncFailedIsSyncedAgainByTheNextDelivery) {
  outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
  synccalls::failFor(inst.exportFolder(), EIO);
  store(box, "TA1");
  EXPECT_EQ(box.deliver().withoutLine.size(), 1);
  synccalls::reset();
  store(box, "TA2");
  EXPECT_TRUE(outbox::heldBackText(box.deliver()).isEmpty());
  bool folderSynced = false;
  for (const synccalls::Call& c : synccalls::calls())
    folderSynced = folderSynced || (c.folder && QDir(c.path) == QDir(inst.exportFolder()));
  EXPECT_TRUE(folderSynced) << "the export folder was not synced again";
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2")).toUtf8());
  EXPECT_EQ(pending(), 0);
}

// Lines an earlier delivery appended at the log's very end before a sudden
// end may not be on disk: when the next delivery's sync fails they go back
// with its own lines, and both are written and synced again.
TEST_F(OutboxDelivery, LinesLeftAtTheEndGoBackWithAFailedSyncAndComeAgainOnce) {
  {
    outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
    store(box, "TA1");
    exportlog::setAppendWatcherForTests([](bool before) {
      if (!before) throw std::runtime_error("sudden end");
    });
    EXPECT_THROW(box.deliver(), std::runtime_error);
    exportlog::setAppendWatcherForTests(nullptr);
  }
  ASSERT_EQ(fileBytes(log()), lineOf("TA1").toUtf8());
  ASSERT_EQ(pending(), 1);

  outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
  synccalls::failFor(log(), EIO);
  store(box, "TA2");
  EXPECT_EQ(box.deliver().withoutLine.size(), 1);
  EXPECT_EQ(fileBytes(log()), QByteArray());
  EXPECT_EQ(pending(), 2);

  synccalls::reset();
  store(box, "TA3");
  EXPECT_TRUE(outbox::heldBackText(box.deliver()).isEmpty());
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2") + lineOf("TA3")).toUtf8());
  EXPECT_EQ(pending(), 0);
}

// Whether a record's line is in the log is told by the place its append
// began, never by the line's text: a cut-off line is cut back, not
// continued; a second change that reads the same gets its own line; a line
// appended before a sudden end is found at its place however much others
// appended after it.
TEST_F(OutboxDelivery, ALinesPlaceInTheLogTellsWhetherItIsThere) {
  const QByteArray fragment = "TA9;ABBA;TA";
  const QByteArray otherLines = QByteArray("TX;ANDER;TX;/m;TX.mp3\r\n").repeated(4000);  // far over 64 KiB
  struct Case {
    const char* name;
    std::function<void(outbox::Outbox&)> act;
    QByteArray log;
  };
  const Case cases[] = {
      {"a cut-off line at the end is cut back",
       [&](outbox::Outbox& box) {
         writeLog(lineOf("TA0").toUtf8() + fragment, QIODevice::WriteOnly);
         store(box, "TA1");
         box.deliver();
       },
       (lineOf("TA0") + lineOf("TA1")).toUtf8()},
      {"a cut-off line longer than the line that follows is cut back whole",
       [&](outbox::Outbox& box) {
         writeLog(lineOf("TA0").toUtf8() + "TA9;ABBA;TA9;/muziek/een/heel/lange/map/van/de/afgebroken/regel;", QIODevice::WriteOnly);
         store(box, "TA1");
         box.deliver();
       },
       (lineOf("TA0") + lineOf("TA1")).toUtf8()},
      {"a second change with the same line gets its own",
       [&](outbox::Outbox& box) {
         store(box, "TA1");
         box.deliver();
         store(box, "TA1");
         box.deliver();
       },
       (lineOf("TA1") + lineOf("TA1")).toUtf8()},
      {"a line appended before a sudden end is found at its place after others' lines",
       [&](outbox::Outbox& box) {
         store(box, "TA1");
         // The process ends right after the append, before its record is cleared.
         exportlog::setAppendWatcherForTests([](bool before) {
           if (!before) throw std::runtime_error("sudden end");
         });
         EXPECT_THROW(box.deliver(), std::runtime_error);
         exportlog::setAppendWatcherForTests(nullptr);
         ASSERT_EQ(pending(), 1);
         writeLog(otherLines, QIODevice::Append);  // other writers' lines
         outbox::completeAtStart(settings());
       },
       lineOf("TA1").toUtf8() + otherLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(log());
    tracks_.exec("DELETE FROM QuarnelOutbox");
    {
      outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
      c.act(box);
    }
    EXPECT_EQ(fileBytes(log()), c.log);
    EXPECT_EQ(pending(), 0);
  }
}

// The export log is not the program's alone: the tag export puts a new log
// in its place and the playout side takes it away, at any moment of a
// delivery. Every new track's line then reaches the log now there (or also
// the file that was taken) whole; nothing another wrote is written over, no
// gap is made, and the user is told nothing for it.
TEST_F(OutboxDelivery, ALogReplacedOrTakenAwayAtAnyMomentGetsEveryLineWhole) {
  const QByteArray others = "TX1;ANDER;TX1;/m;TX1.mp3\r\nTX2;ANDER;TX2;/m;TX2.mp3\r\nTX3;ANDER;TX3;/m;TX3.mp3\r\n";
  const QByteArray firstOther = others.left(others.indexOf('\n') + 1);
  const QByteArray shorter = "TY1;NIEUW;TY1;/m;TY1.mp3\r\n";
  const QByteArray longer = QByteArray("TZ;LANG;TZ;/m;TZ.mp3\r\n").repeated(50);
  const QString taken = inst.exportFolder() + "/genomen.log";
  // As the tag export does: a new file under another name, renamed into place.
  const auto replaceWith = [&](const QByteArray& bytes) {
    const QString fresh = inst.exportFolder() + "/nieuw.tmp";
    QFile f(fresh);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(log()).constData()), 0);
  };
  struct Change {
    const char* name;
    std::function<void()> act;
    QByteArray logAfter;  // the log's whole lines right after the change
  };
  const Change changes[] = {
      {"removed", [&] { ASSERT_TRUE(QFile::remove(log())); }, {}},
      {"taken away", [&] { ASSERT_EQ(::rename(QFile::encodeName(log()).constData(), QFile::encodeName(taken).constData()), 0); }, {}},
      {"replaced by a shorter file", [&] { replaceWith(shorter); }, shorter},
      {"replaced by a longer file", [&] { replaceWith(longer); }, longer},
      // In place, inside the second line: its first part is a cut-off line.
      {"shortened in place", [&] { ASSERT_EQ(::truncate(QFile::encodeName(log()).constData(), firstOther.size() + 9), 0); },
       firstOther},
  };
  using exportlog::Moment;
  // The moments of a delivery in their order: the places are given, then the
  // lines appended, each through a descriptor of its own.
  const struct {
    Moment moment;
    int time;  // its first or second time in the delivery
    const char* name;
  } moments[] = {
      {Moment::Opened, 1, "opened to give places"},  {Moment::Measured, 1, "measured to give places"},
      {Moment::Opened, 2, "opened to append"},       {Moment::Measured, 2, "measured to append"},
      {Moment::Appending, 1, "checked, right before the write"}, {Moment::Synced, 1, "appended and synced"},
  };
  const auto linesOf = [](const QByteArray& bytes) {
    QList<QByteArray> out = bytes.split('\n');
    out.removeLast();  // after the last line break
    return out;
  };
  const QByteArray newLines = (lineOf("TA1") + lineOf("TA2")).toUtf8();
  for (const Change& change : changes)
    for (const auto& when : moments) {
      SCOPED_TRACE(std::string(change.name) + ", " + when.name);
      QFile::remove(log());
      QFile::remove(taken);
      tracks_.exec("DELETE FROM QuarnelOutbox");
      writeLog(others, QIODevice::WriteOnly);
      int seen = 0;
      bool done = false;
      exportlog::setMomentWatcherForTests([&](Moment m, const QString&) {
        if (m != when.moment || done || ++seen != when.time) return;
        done = true;
        change.act();
      });
      outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
      store(box, "TA1");
      store(box, "TA2");
      const outbox::Delivery d = box.deliver();
      exportlog::setMomentWatcherForTests(nullptr);
      EXPECT_TRUE(done) << "the moment never came";
      EXPECT_EQ(outbox::heldBackText(d), QString());
      EXPECT_EQ(pending(), 0);
      // The log now there: what the change left, then each new line once.
      EXPECT_EQ(fileBytes(log()), change.logAfter + newLines);
      // The file taken away: whole lines, the others' and perhaps the new ones.
      const QByteArray gone = fileBytes(taken);
      EXPECT_FALSE(gone.contains('\0'));
      EXPECT_TRUE(gone.isEmpty() || gone.endsWith("\r\n"));
      for (const QByteArray& line : linesOf(gone))
        EXPECT_TRUE(others.contains(line + '\n') || newLines.contains(line + '\n')) << line.toStdString();
    }
}

// A log replaced at every attempt of a delivery: its lines wait, and the
// user reads why; the next delivery brings them.
TEST_F(OutboxDelivery, ALogReplacedAtEveryAttemptHoldsItsLinesBackWithTheReason) {
  exportlog::setMomentWatcherForTests([&](exportlog::Moment m, const QString& path) {
    if (m == exportlog::Moment::Synced) QFile::remove(path);
  });
  outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
  store(box, "TA1");
  store(box, "TA2");
  const outbox::Delivery d = box.deliver();
  exportlog::setMomentWatcherForTests(nullptr);
  EXPECT_EQ(outbox::heldBackText(d),
            QStringLiteral("2 exportregels worden vastgehouden; het programma probeert ze opnieuw af te leveren bij "
                           "elke volgende wijziging met een journaalrij of exportregel en bij elke start:\n"
                           "Het exportbestand %1 werd bij elke poging tijdens het schrijven vervangen of weggenomen.")
                .arg(log()));
  EXPECT_EQ(pending(), 2);
  store(box, "TA3");
  EXPECT_EQ(outbox::heldBackText(box.deliver()), QString());
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2") + lineOf("TA3")).toUtf8());
  EXPECT_EQ(pending(), 0);
}

// The playout side takes the log away again and again while tracks are
// saved: every track's line is in the log or in a file that was taken, whole.
TEST_F(OutboxDelivery, ALogTakenAwayWhileTracksAreSavedLosesNoLine) {
  std::atomic_bool stop{false};
  std::atomic_int takenCount{0};
  const QString folder = inst.exportFolder();
  std::thread playout([&] {
    while (!stop) {
      const QString to = folder + QStringLiteral("/genomen-%1.log").arg(takenCount.load());
      if (::rename(QFile::encodeName(log()).constData(), QFile::encodeName(to).constData()) == 0) ++takenCount;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  constexpr int kTracks = 150;
  {
    outbox::Outbox box(tracks_, journal_, {true, false, folder});
    for (int i = 0; i < kTracks; ++i) {
      store(box, QStringLiteral("TA%1").arg(i));
      box.deliver();
    }
    stop = true;
    playout.join();
    box.deliver();  // what the last attempts held back
  }
  EXPECT_GT(takenCount.load(), 0);
  EXPECT_EQ(pending(), 0);
  QByteArray all;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    const QByteArray bytes = fileBytes(folder + "/" + name);
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(bytes.contains('\0'));
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    all += bytes;
  }
  const QList<QByteArray> lines = all.split('\n');
  for (const QByteArray& line : lines)
    if (!line.isEmpty()) EXPECT_TRUE(line.startsWith("TA") && line.endsWith(".mp3\r")) << line.toStdString();
  for (int i = 0; i < kTracks; ++i)
    EXPECT_TRUE(all.startsWith(lineOf(QStringLiteral("TA%1").arg(i)).toUtf8()) ||
                all.contains("\n" + lineOf(QStringLiteral("TA%1").arg(i)).toUtf8()))
        << "TA" << i;
}

// After a start with a locked journal, the rows already in it are not
// counted as held back, and what the start did complete is named.
TEST_F(OutboxDelivery, TheStartCountsWhatIsStillOwedAndNamesWhatItCompleted) {
  ASSERT_TRUE(QDir(inst.exportFolder()).removeRecursively());
  {
    outbox::Outbox box(tracks_, journal_, {true, false, inst.exportFolder()});
    store(box, "TA1");
    store(box, "TA2");
    const outbox::Delivery d = box.deliver();  // the rows go; the lines wait for the folder
    EXPECT_TRUE(d.withoutRow.isEmpty());
    EXPECT_EQ(d.withoutLine.size(), 2);
  }
  ASSERT_EQ(journalRows(), 2);
  ASSERT_TRUE(QDir().mkpath(inst.exportFolder()));
  // Another program holds the journal's write lock through the start.
  const Database locker = Database::open(journal_.path());
  locker.exec("BEGIN IMMEDIATE");
  outbox::HeldBack held;
  outbox::Completed completed;
  EXPECT_EQ(outbox::completeAtStart(settings(), &held, &completed), 2);
  locker.exec("ROLLBACK");
  EXPECT_EQ(outbox::heldBackText(held), QString());
  EXPECT_EQ(outbox::completedText(completed),
            "2 wijzigingen van een onderbroken sessie zijn aangevuld in het exportbestand.");
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2")).toUtf8());
  EXPECT_EQ(journalRows(), 2);
  // The records of rows the journal holds go at the next start that can write it.
  EXPECT_EQ(outbox::completeAtStart(settings()), 0);
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(journalRows(), 2);
}

TEST(CompletedText, NamesTheFilesThatGotWhatWasCompleted) {
  const struct {
    const char* name;
    outbox::Completed c;
    QString text;
  } cases[] = {
      {"nothing", {0, 0, 0}, QString()},
      {"one row", {1, 1, 0}, "1 wijziging van een onderbroken sessie is aangevuld in het synchronisatiejournaal."},
      {"lines only", {2, 0, 2}, "2 wijzigingen van een onderbroken sessie zijn aangevuld in het exportbestand."},
      {"rows and lines",
       {3, 2, 1},
       "3 wijzigingen van een onderbroken sessie zijn aangevuld: 2 journaalrijen in het synchronisatiejournaal en 1 "
       "exportregel in het exportbestand."},
  };
  for (const auto& c : cases) EXPECT_EQ(outbox::completedText(c.c), c.text) << c.name;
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

  // The folder is back: the next start delivers the lines, also the one
  // whose row waits for its journal file.
  ASSERT_TRUE(QDir().mkpath(inst.exportFolder()));
  outbox::HeldBack later;
  outbox::completeAtStart(settings(), &later);
  EXPECT_EQ(outbox::heldBackText(later),
            QStringLiteral("1 wijziging wordt nog vastgehouden: 1 journaalrij voor het synchronisatiejournaal %1.")
                .arg(otherJournal));
  EXPECT_EQ(fileBytes(log()), (lineOf("TA1") + lineOf("TA2") + lineOf("TA3")).toUtf8());
}

// A journal file that cannot be written at the start keeps its rows, told
// for that file, and the first start after it can be written delivers them:
// the start opens it as a writer does, and leaves no connection that could
// only read it (whose files beside it would keep every later writer out).
TEST_F(OutboxDelivery, AJournalFileThatCannotBeWrittenGetsItsRowsAtTheFirstStartThatCanWriteIt) {
  const QString path = journal_.path();
  journal_.close();
  {
    outbox::Outbox box(tracks_, syncjournal::Journal::waiting(path, QString()));
    store(box, "TA1");
  }  // a sudden end: nothing delivered
  handToUnprivilegedUser(inst.programFolder());
  setFileWritable(path, false);
  const QString answer = asUnprivilegedUserHere([&] {
    QStringList said;
    outbox::HeldBack held, later;
    said << QString::number(outbox::completeAtStart(settings(), &held)) << outbox::heldBackText(held);
    setFileWritable(path, true);
    said << QString::number(outbox::completeAtStart(settings(), &later)) << outbox::heldBackText(later);
    return said.join(QLatin1Char('\n'));
  });
  setFileWritable(path, true);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();

  EXPECT_EQ(answer.toStdString(),
            QStringLiteral("0\n1 wijziging wordt nog vastgehouden: 1 journaalrij voor het synchronisatiejournaal %1.\n1\n")
                .arg(path)
                .toStdString());
  EXPECT_EQ(Database::open(path).scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
  EXPECT_EQ(pending(), 0);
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
       "1 journaalrij wordt vastgehouden; het programma probeert die opnieuw af te leveren bij elke volgende "
       "wijziging met een journaalrij of exportregel en bij elke start:\nReden."},
      {"rows and a line", delivery(3, 1, {"Eerste.", "Tweede."}),
       "3 journaalrijen en 1 exportregel worden vastgehouden; het programma probeert ze opnieuw af te leveren bij "
       "elke volgende wijziging met een journaalrij of exportregel en bij elke start:\nEerste.\nTweede."},
      {"one line", delivery(0, 1, {"Reden."}),
       "1 exportregel wordt vastgehouden; het programma probeert die opnieuw af te leveren bij elke volgende "
       "wijziging met een journaalrij of exportregel en bij elke start:\nReden."},
      {"lines without a reason", delivery(0, 2, {}),
       "2 exportregels worden vastgehouden; het programma probeert ze opnieuw af te leveren bij elke volgende "
       "wijziging met een journaalrij of exportregel en bij elke start."},
  };
  for (const auto& c : cases) EXPECT_EQ(outbox::heldBackText(c.d), c.text) << c.name;
}

}  // namespace
