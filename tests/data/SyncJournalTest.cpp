// A journal file the program cannot write, in a folder it can: the journal
// waits with the file's reason, also when it was handed over on a connection
// that can only read, and each opening again finds it writable once it is.
#include "CoreTestSupport.h"

#include "data/SyncJournal.h"
#include "core/Row.h"
#include "core/Settings.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// What the journal is at each step: "open", or "waits" with the file (the
// journal file, or the one named after it) whose reason it gives.
struct ReadOnlyFileCase {
  const char* name;
  bool handedForReading;  // made from a connection opened on the read-only file
  QStringList states;     // as made; opened again; again once the file can be written; again once the files
                          // a reader left beside it can be written too
};
void PrintTo(const ReadOnlyFileCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyJournalFile : public ::testing::TestWithParam<ReadOnlyFileCase> {};

const auto kWritable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;

QString stateOf(const syncjournal::Journal& j) { return j.isOpen() ? QStringLiteral("open") : j.reason(); }

TEST_P(ReadOnlyJournalFile, WaitsWithTheFilesReasonUntilItCanBeWritten) {
  const ReadOnlyFileCase c = GetParam();
  TempInstall inst;
  const QString path = inst.dbFolder() + "/quarsync.mdb";
  handToUnprivilegedUser(inst.programFolder());
  setFileWritable(path, false);
  Settings s;
  s.databaseFolder = inst.dbFolder();
  s.syncEnabled = true;
  const QString answer = asUnprivilegedUser([&] {
    syncjournal::Journal j = c.handedForReading ? syncjournal::Journal(Database::open(path))
                                                : syncjournal::open(syncjournal::Writer::Editor, s);
    QStringList said{stateOf(j)};
    const auto again = [&] { said << (j.reopen() == j.isOpen() ? stateOf(j) : QStringLiteral("reopen says otherwise")); };
    again();
    QFile::setPermissions(path, kWritable);
    again();
    for (const char* beside : {"-wal", "-shm"})
      if (QFile::exists(path + beside)) QFile::setPermissions(path + beside, kWritable);
    again();
    try {
      said << QStringLiteral("row %1").arg(syncjournal::append(j.database(), syncjournal::Added, Row{{"Artiest", "Abba"}}));
    } catch (const DbError& e) {
      said << e.message();
    }
    return said.join(QLatin1Char('\n'));
  });
  setFileWritable(path, true);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();

  QStringList said;
  for (const QString& state : c.states)
    said << (state == "open" ? state
                             : QStringLiteral("Het bestand %1%2 kan niet beschreven worden (toegang geweigerd): de "
                                              "database quarsync.mdb heeft er schrijfrechten op nodig en kan niet "
                                              "geopend worden.")
                                   .arg(path, state.mid(QStringLiteral("waits").size())));
  said << "row 1";
  EXPECT_EQ(answer.toStdString(), said.join(QLatin1Char('\n')).toStdString());
  EXPECT_EQ(Database::open(path).scalar("SELECT Artiest FROM Audio").toString(), "Abba");
}

// The write-ahead log that a connection which could only read made beside
// the file is its user's, who reads and writes it whatever the file's rights
// were then: the journal opens as soon as the file can be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyJournalFile,
    ::testing::Values(ReadOnlyFileCase{"opened_by_the_journal", false, {"waits", "waits", "open", "open"}},
                      ReadOnlyFileCase{"handed_over_open_for_reading", true, {"open", "waits", "open", "open"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
