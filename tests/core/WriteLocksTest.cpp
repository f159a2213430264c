// Work that writes several files takes their write locks in the one order of
// core/WriteLocks.h: never one waited for while another is held, all within
// one busy timeout, committed in the order given (a later failure leaves the
// earlier ones committed), a file that wrote nothing let go without a
// commit, a savepoint inside an open batch. Another program holds a file's
// lock meanwhile (quarnel-lockholder), and another station writes the other
// files beside the wait.
#include "CaseNames.h"
#include "CoreTestSupport.h"
#include "HeldLock.h"

#include "core/Database.h"
#include "core/WriteBatch.h"
#include "core/WriteLocks.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kHeldMs = 1500;

std::string all(const Database& db, const QString& sql) { return db.scalar(sql).toString().toStdString(); }
std::string codes(const Database& tags) {
  return all(tags, "SELECT group_concat(TagAlfa || TagNum) FROM (SELECT TagAlfa, TagNum FROM Tracks ORDER BY id)");
}
std::string titles(const Database& tracks) {
  return all(tracks, "SELECT group_concat(Titel) FROM (SELECT Titel FROM Audio ORDER BY id)");
}

// Where the files lie: a local disk (write-ahead log) or a network folder
// (a rollback journal, where a reader holds a commit off).
struct Place {
  const char* name;
  bool network;
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class WriteLocks : public ::testing::TestWithParam<Place> {
 protected:
  QString path(const char* file) const { return inst_.dbFolder() + "/" + file; }

  std::unique_ptr<NetworkFolderMode> network_ =
      GetParam().network ? std::make_unique<NetworkFolderMode>() : nullptr;  // before the files are opened
  TempInstall inst_;
  Database tags_ = inst_.open("tagbase.mdb"), tracks_ = inst_.open("quarnel.mdb");
};

// Another program holds the track database (the later file) while a TAG code
// and its track are stored: the wait holds no lock of the TAG base, where
// another station gives its code meanwhile; once the holder lets go, both
// are stored.
TEST_P(WriteLocks, NeverWaitForOneFileWhileHoldingAnother) {
  HeldLock holder(path("quarnel.mdb"), HeldLock::Kind::Write, kHeldMs);
  ASSERT_TRUE(holder.held()) << holder.error().toStdString();
  std::future<QString> other =
      writeLater(300, path("tagbase.mdb"), 300, "INSERT INTO Tracks (TagAlfa, TagNum) VALUES ('X', 1)");
  QElapsedTimer t;
  t.start();
  writelocks::transaction({&tags_, &tracks_}, [&] {
    tags_.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", 1}});
    tracks_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "een"}});
  });
  EXPECT_GE(t.elapsed(), kHeldMs - 500) << "the holder was waited for";
  EXPECT_EQ(other.get().toStdString(), "");
  EXPECT_EQ(codes(tags_), "X1,A1");
  EXPECT_EQ(titles(tracks_), "een");
  EXPECT_FALSE(tags_.inTransaction() || tracks_.inTransaction());
}

// A run's batch begins on the reference lists, the TAG base and the tracks
// while another program holds the tracks: it waits for them without holding
// the other two, where another station saves a language and a code meanwhile.
TEST_P(WriteLocks, ABatchBeginsWithoutHoldingOneFileWhileItWaitsForAnother) {
  const Database reference = inst_.open("data.mdb");
  HeldLock holder(path("quarnel.mdb"), HeldLock::Kind::Write, kHeldMs);
  ASSERT_TRUE(holder.held()) << holder.error().toStdString();
  std::future<QString> language =
      writeLater(300, path("data.mdb"), 300, "INSERT INTO Talen (Taal) VALUES ('Taal van station 1')");
  std::future<QString> code =
      writeLater(300, path("tagbase.mdb"), 300, "INSERT INTO Tracks (TagAlfa, TagNum) VALUES ('X', 1)");
  WriteBatch batch{&reference, &tags_, &tracks_};
  QElapsedTimer t;
  t.start();
  batch.begin();
  EXPECT_GE(t.elapsed(), kHeldMs - 500) << "the holder was waited for";
  EXPECT_EQ(language.get().toStdString(), "");
  EXPECT_EQ(code.get().toStdString(), "");
  EXPECT_TRUE(reference.inTransaction() && tags_.inTransaction() && tracks_.inTransaction());
  reference.insert("Talen", Row{{"Taal", "Engels"}});
  tags_.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", 1}});
  tracks_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "een"}});
  EXPECT_TRUE(batch.commit().complete);
  EXPECT_EQ(all(reference, "SELECT group_concat(Taal) FROM (SELECT Taal FROM Talen ORDER BY id)"),
            "Taal van station 1,Engels");
  EXPECT_EQ(codes(tags_), "X1,A1");
  EXPECT_EQ(titles(tracks_), "een");
}

// A file held longer than the busy timeout: the program gives up once, with
// the usual refusal naming that file, and holds nothing meanwhile or after.
TEST_P(WriteLocks, AFileHeldLongerThanTheBusyTimeoutIsNamedAndNothingIsHeld) {
  for (const Database* db : {&tags_, &tracks_}) db->exec("PRAGMA busy_timeout = 600");
  HeldLock holder(path("quarnel.mdb"), HeldLock::Kind::Write, 3000);
  ASSERT_TRUE(holder.held()) << holder.error().toStdString();
  std::future<QString> other =
      writeLater(200, path("tagbase.mdb"), 300, "INSERT INTO Tracks (TagAlfa, TagNum) VALUES ('X', 1)");
  QElapsedTimer t;
  t.start();
  bool ran = false;
  try {
    writelocks::transaction({&tags_, &tracks_}, [&] { ran = true; });
    ADD_FAILURE() << "no refusal";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbErrorKind::Busy);
    EXPECT_EQ(e.message().toStdString(),
              QStringLiteral("De database %1 is in gebruik door een ander programma.").arg(path("quarnel.mdb")).toStdString());
  }
  EXPECT_LT(t.elapsed(), 2000) << "one busy timeout in all";
  EXPECT_FALSE(ran);
  EXPECT_EQ(other.get().toStdString(), "");
  EXPECT_FALSE(tags_.inTransaction() || tracks_.inTransaction());
  EXPECT_EQ(writeWithoutWaiting(path("tagbase.mdb"), "INSERT INTO Tracks (TagAlfa, TagNum) VALUES ('X', 2)"), "");
}

// The files commit in the order given: the track database refusing its
// commit (a rule checked only then) leaves the TAG base's code committed, a
// gap, never a code given twice. Work that throws takes every file back.
TEST_P(WriteLocks, CommitInTheOrderGivenAndTakeEverythingBackWhenTheWorkThrows) {
  tracks_.exec("CREATE TABLE Owner (id INTEGER PRIMARY KEY)");
  tracks_.exec("CREATE TABLE Owned (owner INTEGER REFERENCES Owner(id) DEFERRABLE INITIALLY DEFERRED)");
  tracks_.exec("PRAGMA foreign_keys = ON");
  EXPECT_THROW(writelocks::transaction({&tags_, &tracks_},
                                       [&] {
                                         tags_.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", 1}});
                                         tracks_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "een"}});
                                         tracks_.insert("Owned", Row{{"owner", 7}});
                                       }),
               DbError);
  EXPECT_EQ(codes(tags_), "A1");
  EXPECT_EQ(titles(tracks_), "");
  EXPECT_FALSE(tags_.inTransaction() || tracks_.inTransaction());

  EXPECT_THROW(writelocks::transaction({&tags_, &tracks_},
                                       [&] {
                                         tags_.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", 2}});
                                         tracks_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "twee"}});
                                         throw std::runtime_error("refused");
                                       }),
               std::runtime_error);
  EXPECT_EQ(codes(tags_), "A1");
  EXPECT_EQ(titles(tracks_), "");
  EXPECT_FALSE(tags_.inTransaction() || tracks_.inTransaction());
}

// A file the work did not write is let go without a commit: with a rollback
// journal a commit would wait for every reader of it, here one that reads
// the track database all along.
TEST_P(WriteLocks, AFileTheWorkDidNotWriteEndsWithoutWaitingForItsReaders) {
  HeldLock reader(path("quarnel.mdb"), HeldLock::Kind::Read, 2500);
  ASSERT_TRUE(reader.held()) << reader.error().toStdString();
  QElapsedTimer t;
  t.start();
  writelocks::transaction({&tags_, &tracks_}, [&] {
    tags_.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", 1}});
    tracks_.scalar("SELECT COUNT(*) FROM Audio");
  });
  EXPECT_LT(t.elapsed(), 1500);
  EXPECT_EQ(codes(tags_), "A1");
  EXPECT_FALSE(tags_.inTransaction() || tracks_.inTransaction());
}

// Within a run's open batch, which holds both files, the work is a savepoint
// of it: work that throws takes back only its own writes, the batch keeps
// the rest and stores it.
TEST_P(WriteLocks, WithinAnOpenBatchTheWorkIsASavepointOfIt) {
  WriteBatch batch{&tags_, &tracks_};
  batch.begin();
  const auto item = [&](int n, bool refuse) {
    writelocks::transaction({&tags_, &tracks_}, [&] {
      tags_.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", n}});
      tracks_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", QString::number(n)}});
      if (refuse) throw std::runtime_error("refused");
    });
  };
  item(1, false);
  EXPECT_THROW(item(2, true), std::runtime_error);
  item(3, false);
  EXPECT_TRUE(tags_.inTransaction() && tracks_.inTransaction());
  EXPECT_TRUE(batch.commit().complete);
  EXPECT_EQ(codes(inst_.open("tagbase.mdb")), "A1,A3");
  EXPECT_EQ(titles(inst_.open("quarnel.mdb")), "1,3");
}

// A connection that cannot write its file is refused before the work runs,
// as a write on it would be: nothing of the other file is written.
TEST_P(WriteLocks, AConnectionThatCannotWriteIsRefusedBeforeAnythingIsWritten) {
  const Database reading = Database::openForReading(path("quarnel.mdb"));
  bool ran = false;
  try {
    writelocks::transaction({&tags_, &reading}, [&] { ran = true; });
    ADD_FAILURE() << "no refusal";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbErrorKind::ReadOnly) << e.message().toStdString();
  }
  EXPECT_FALSE(ran);
  EXPECT_FALSE(tags_.inTransaction());
  EXPECT_EQ(writeWithoutWaiting(path("tagbase.mdb"), "INSERT INTO Tracks (TagAlfa, TagNum) VALUES ('X', 1)"), "");
}

INSTANTIATE_TEST_SUITE_P(Places, WriteLocks,
                         ::testing::Values(Place{"on a local disk", false}, Place{"on a network folder", true}),
                         ReadableName());

class WriteLocksOnANetworkFolder : public ::testing::Test {
 protected:
  QString path(const char* file) const { return inst_.dbFolder() + "/" + file; }
  // The journal's connection with the track database attached, as the
  // outbox delivers, and a track there to read.
  Database journalReadingTheTracks() {
    const Database journal = inst_.open("quarsync.mdb");
    journal.attachReadOnly(path("quarnel.mdb"), "source");
    tracks_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "een"}});
    return journal;
  }
  // Its delivery of a row that copies the track.
  static void deliver(const Database& journal) {
    journal.transaction([&] {
      const QString title = journal.scalar("SELECT Titel FROM source.Audio").toString();
      journal.exec("INSERT INTO main.Audio (Action, Titel) VALUES (1, ?)", {title});
    });
  }

  NetworkFolderMode network_;  // before the files are opened
  TempInstall inst_;
  Database tags_ = inst_.open("tagbase.mdb"), tracks_ = inst_.open("quarnel.mdb");
};

// A reader of the TAG base (the earlier file) would hold its commit off:
// the TAG base is taken so that its commit waits for nobody, waiting for
// that reader alone, and meanwhile another station writes the tracks.
TEST_F(WriteLocksOnANetworkFolder, AReaderOfAnEarlierFileIsWaitedForBeforeTheLaterFileIsTaken) {
  HeldLock reader(path("tagbase.mdb"), HeldLock::Kind::Read, kHeldMs);
  ASSERT_TRUE(reader.held()) << reader.error().toStdString();
  const qint64 id = tracks_.insert("Audio", Row{{"Artiest", "Ander"}, {"Titel", "eigen"}});
  std::future<QString> other =
      writeLater(300, path("quarnel.mdb"), 300, "UPDATE Audio SET Comment = 'ander station' WHERE id = ?", {id});
  writelocks::transaction({&tags_, &tracks_}, [&] {
    tags_.insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", 1}});
    tracks_.insert("Audio", Row{{"Artiest", "A"}, {"Titel", "een"}});
  });
  EXPECT_EQ(other.get().toStdString(), "");
  EXPECT_EQ(codes(tags_), "A1");
  EXPECT_EQ(titles(tracks_), "eigen,een");
  EXPECT_EQ(all(tracks_, "SELECT Comment FROM Audio WHERE Artiest = 'Ander'"), "ander station");
}

// The journal's connection reads the track database attached to it (the
// outbox's delivery): another station's commit of that file under way keeps
// its readers out, and the journal's transaction then waits for it alone,
// without the journal's write lock, which another station takes meanwhile.
TEST_F(WriteLocksOnANetworkFolder, AnAttachedFileIsNeverWaitedForWhileTheConnectionHoldsItsOwnLock) {
  const Database journal = journalReadingTheTracks();
  HeldLock commit(path("quarnel.mdb"), HeldLock::Kind::Exclusive, kHeldMs);
  ASSERT_TRUE(commit.held()) << commit.error().toStdString();
  std::future<QString> other =
      writeLater(300, path("quarsync.mdb"), 300, "INSERT INTO Audio (Action, Titel) VALUES (2, 'ander station')");
  QElapsedTimer t;
  t.start();
  deliver(journal);
  EXPECT_GE(t.elapsed(), kHeldMs - 500) << "the commit under way was waited for";
  EXPECT_EQ(other.get().toStdString(), "");
  EXPECT_EQ(all(journal, "SELECT group_concat(Titel) FROM (SELECT Titel FROM main.Audio ORDER BY rowid)"),
            "ander station,een");
}

// A reader of the journal would hold the journal's commit off, and while
// that commit waited the connection would keep its read of the attached
// track database, holding every other station's commit of it off: the
// journal is taken so that its commit waits for nobody, waiting for that
// reader first and alone, and meanwhile another station stores a track.
TEST_F(WriteLocksOnANetworkFolder, AConnectionWithAnAttachedFileCommitsWithoutWaitingWhileItReadsIt) {
  const Database journal = journalReadingTheTracks();
  HeldLock reader(path("quarsync.mdb"), HeldLock::Kind::Read, kHeldMs);
  ASSERT_TRUE(reader.held()) << reader.error().toStdString();
  std::future<QString> other =
      writeLater(300, path("quarnel.mdb"), 300, "INSERT INTO Audio (Artiest, Titel) VALUES ('Ander', 'station')");
  deliver(journal);
  EXPECT_EQ(other.get().toStdString(), "");
  EXPECT_EQ(titles(tracks_), "een,station");
  EXPECT_EQ(all(journal, "SELECT group_concat(Titel) FROM main.Audio"), "een");
}

}  // namespace
