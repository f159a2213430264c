// A commit that the disk refuses (full, or failing a write or a sync) is
// reported with the engine's reason and code, not as a wrong command, and
// leaves nothing of the transaction behind: the connection is out of it, the
// change is not there, and the next transaction on the same connection is
// stored. On a local disk (write-ahead log) and on a network folder (rollback
// journal) alike.
#include "CoreTestSupport.h"
#include "PassThroughVfs.h"

#include "core/Database.h"
#include "core/FileSystem.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <optional>
#include <string>

namespace {

using passthroughvfs::Call;

// The disk under every connection: while armed, it refuses every call of one
// kind to one database's files.
struct Refusal {
  Call call;
  int code;
};
std::optional<Refusal> refusing;
std::string refusedDatabase;

void installRefusingDisk() {
  passthroughvfs::install("quarnel-refuse", {{}, {}, {}, [](const passthroughvfs::File& f, Call call) {
                                               if (!refusing || f.database != refusedDatabase || call != refusing->call)
                                                 return SQLITE_OK;
                                               return refusing->code;
                                             }});
}

struct Case {
  const char* name;
  Call call;
  int code;              // what the disk answers
  int engineCode;        // the primary code the error carries
  const char* reason;    // the engine's reason in the user's words
  bool networkFolder;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char* const kFull = "de database of de schijf is vol";
const char* const kIo = "invoer-/uitvoerfout bij het lezen of schrijven van de database";

class RefusedCommit : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    installRefusingDisk();
    if (GetParam().networkFolder) filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
    db_ = inst_.open("data.mdb");
    filesystem::setNetworkProbeForTests(nullptr);
    ASSERT_EQ(db_.scalar("PRAGMA journal_mode").toString(), GetParam().networkFolder ? "delete" : "wal");
    refusedDatabase = QFileInfo(db_.path()).absoluteFilePath().toStdString();
  }
  void TearDown() override { refusing.reset(); }

  int languages() const { return db_.scalar("SELECT COUNT(*) FROM Talen").toInt(); }

  TempInstall inst_;
  Database db_;
};

TEST_P(RefusedCommit, TellsTheEnginesReasonAndLeavesNothingOfTheTransaction) {
  const Case& c = GetParam();
  const int before = languages();
  std::optional<DbError> error;
  try {
    db_.transaction([&] {
      db_.insert("Talen", {{"Taal", "Nederlands"}});
      // The statements are done; the disk refuses from the commit on.
      refusing = Refusal{c.call, c.code};
    });
  } catch (const DbError& e) {
    error = e;
  }
  refusing.reset();
  ASSERT_TRUE(error.has_value()) << "the commit was not refused";
  EXPECT_EQ(error->kind(), DbErrorKind::Other);
  EXPECT_EQ(error->engineCode(), c.engineCode);
  EXPECT_EQ(error->message().toStdString(),
            QStringLiteral("Databasefout in %1: %2.").arg(db_.path(), QString::fromUtf8(c.reason)).toStdString());
  EXPECT_FALSE(error->message().contains("fout in de opdracht")) << error->message().toStdString();

  EXPECT_FALSE(db_.inTransaction());
  EXPECT_EQ(languages(), before);
  db_.transaction([&] { db_.insert("Talen", {{"Taal", "Frans"}}); });
  EXPECT_EQ(languages(), before + 1);
  const Database other = Database::openForReading(db_.path());
  EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM Talen").toInt(), before + 1);
  EXPECT_EQ(other.scalar("PRAGMA integrity_check").toString(), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Disks, RefusedCommit,
    ::testing::Values(Case{"full_disk_local", Call::Write, SQLITE_FULL, SQLITE_FULL, kFull, false},
                      Case{"full_disk_network_folder", Call::Write, SQLITE_FULL, SQLITE_FULL, kFull, true},
                      Case{"failing_write_local", Call::Write, SQLITE_IOERR_WRITE, SQLITE_IOERR, kIo, false},
                      Case{"failing_write_network_folder", Call::Write, SQLITE_IOERR_WRITE, SQLITE_IOERR, kIo, true},
                      Case{"failing_sync_local", Call::Sync, SQLITE_IOERR_FSYNC, SQLITE_IOERR, kIo, false},
                      Case{"failing_sync_network_folder", Call::Sync, SQLITE_IOERR_FSYNC, SQLITE_IOERR, kIo, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
