/*
 * Checks that DurableAtEnd lowers SQLite's synchronous setting to NORMAL while it lives and
 * restores the earlier value when it goes out of scope. It also checks that DurableAtEnd leaves a
 * database without WAL at its full setting. Each test opens a database in a temporary install, and
 * the network probe is forced to answer nfs so that the database opens without WAL.
 */
#include "CoreTestSupport.h"

#include "core/Database.h"
#include "core/DurableAtEnd.h"
#include "core/FileSystem.h"

#include <gtest/gtest.h>

namespace {

qlonglong synchronousOf(const Database& db) { return db.scalar("PRAGMA synchronous").toLongLong(); }

TEST(DurableAtEnd, RelaxesTheSyncDuringARunAndPutsItBack) {
  TempInstall inst;
  Database tracks = inst.open("quarnel.mdb");
  ASSERT_EQ(tracks.scalar("PRAGMA journal_mode").toString(), "wal");
  const qlonglong before = synchronousOf(tracks);
  // If the database already started at NORMAL, restoring it could not be told apart from never
  // changing it.
  ASSERT_NE(before, 1) << "the database must start with more than NORMAL for this test";
  {
    DurableAtEnd durable{&tracks};
    EXPECT_EQ(synchronousOf(tracks), 1);  // NORMAL
    for (int i = 0; i < 50; ++i) tracks.insert("Audio", {{"Artiest", "A"}, {"Titel", QString::number(i)}});
  }
  // The closing brace destroyed durable, which put the earlier value back, and the count shows
  // that all fifty inserts made under NORMAL were kept.
  EXPECT_EQ(synchronousOf(tracks), before);
  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio").toInt(), 50);
}

TEST(DurableAtEnd, LeavesADatabaseWithARollbackJournalAtItsFullSync) {
  TempInstall inst;
  // The probe answers nfs for any path, so the database opens without WAL; it is cleared right
  // after so that later code sees the real file system.
  filesystem::setNetworkProbeForTests([](const QString&) { return QStringLiteral("nfs"); });
  Database shared = inst.open("quarnel.mdb");
  filesystem::setNetworkProbeForTests({});
  ASSERT_NE(shared.scalar("PRAGMA journal_mode").toString(), "wal");
  const qlonglong before = synchronousOf(shared);
  {
    // With a rollback journal the value stays at its start both during and after the guard's life.
    DurableAtEnd durable{&shared, nullptr};
    EXPECT_EQ(synchronousOf(shared), before);
  }
  EXPECT_EQ(synchronousOf(shared), before);
}

}  // namespace
