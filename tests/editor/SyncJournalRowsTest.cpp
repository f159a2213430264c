/*
 * Tests how rows for the sync journal are built from a stored track and appended to the Audio
 * table of quarsync.mdb. Each test starts from one sample track inserted into quarnel.mdb and read
 * back in full. The builders in syncjournal turn that row, a writer's own values, or only a track
 * number and a time into a journal row. append stores the row under an action, and the journal's
 * Action column records 1 for Added, 2 for Changed, 3 for ChangedPath and 4 for Deleted.
 */
#include "data/SyncJournal.h"
#include "data/TrackColumns.h"

#include "EditorTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class JournalRows : public ::testing::Test {
 protected:
  void SetUp() override {
    tracks = inst.open("quarnel.mdb");
    sync = inst.open("quarsync.mdb");
    Row t = sampleTrack();
    t.set("TitelSABUMA", "");   // zero-length: "-" in the editor's copies
    t.set("UitvoeringSABUMA", QVariant());  // Null stays Null
    id = tracks.insert("Audio", t);
    // The track is read back instead of reusing t, so that stored holds every Audio column with
    // the table's defaults, such as cdrombackup 0; the builders refuse a row read in part.
    stored = *tracks.first(Query{"Audio", "id = ?", {id}, {}});
  }
  // value(0) gives an empty Row when the journal has no rows, so a failed append shows up as
  // failed expectations and not as a crash.
  Row lastJournalRow() const { return sync.rows("SELECT * FROM Audio ORDER BY rowid DESC LIMIT 1").value(0); }

  TempInstall inst;
  Database tracks, sync;
  qint64 id = 0;
  Row stored;
};

TEST_F(JournalRows, EditorRowCarriesWhatTheEditorWritesAndCopies) {
  // The spaces around the code are passed on purpose: the journal's trackid keeps them as given.
  const Row r = syncjournal::editorRow(stored, " TA7 ");
  EXPECT_EQ(r.size(), journalColumnNames().size());  // every column of the journal table
  syncjournal::append(sync, syncjournal::ChangedPath, r);
  const Row j = lastJournalRow();
  EXPECT_EQ(j.integer("Action"), 3);
  EXPECT_EQ(j.text("Artiest"), "ABBA");
  EXPECT_EQ(j.integer("Jaarcat"), 70);
  EXPECT_EQ(j.text("trackid"), " TA7 ");
  EXPECT_EQ(j.integer("tracknr"), 57);
  // The empty TitelSABUMA from SetUp comes out as a dash, while the null UitvoeringSABUMA stays
  // null.
  EXPECT_EQ(j.text("TitelSABUMA"), "-");
  EXPECT_TRUE(j.isNull("UitvoeringSABUMA"));
  EXPECT_EQ(j.text("ISRC-SABUMA"), "SEAYD7401010");
  EXPECT_EQ(j.text("sounddisk"), "-");
  EXPECT_EQ(j.text("soundpath"), "x");
  EXPECT_EQ(j.integer("H5"), -1);
  EXPECT_EQ(j.integer("WEBrequestable"), -1);
  EXPECT_EQ(j.text("original"), "orig");
  // Not written by the editor, carried as stored all the same: the play
  // counters and dates, marker, import, cdrom, spare fields.
  for (const char* c : {"cdrom", "cdrombackup", "Aantal_keer_gedraaid", "Laatst_gedraaid", "Laatst_gepland",
                        "Marker", "import", "Field1", "Field2", "StopPos", "MPM"}) {
    // Both null-ness and text are compared, because text alone would not tell a null from an empty
    // string.
    EXPECT_EQ(j.isNull(c), stored.isNull(c)) << c;
    EXPECT_EQ(j.text(c), stored.text(c)) << c;
  }
  EXPECT_EQ(j.integer("Aantal_keer_gedraaid"), 12);
  EXPECT_EQ(j.integer("cdrombackup"), 0);  // the track table's default, not empty
}

TEST_F(JournalRows, AWritersOwnValueReplacesTheStoredOneAlsoWhenItIsNone) {
  Row own;
  // The journal column checked below is Jaartal: the name match ignores case, and a null own value
  // still replaces the stored year.
  own.set("jaartal", QVariant());  // spelled otherwise, and without a value
  own.set("Titel", "Eigen");
  syncjournal::append(sync, syncjournal::Added, syncjournal::fromStoredTrack(stored, own));
  const Row j = lastJournalRow();
  EXPECT_TRUE(j.isNull("Jaartal"));
  EXPECT_EQ(j.text("Titel"), "Eigen");
  EXPECT_EQ(j.integer("Jaarcat"), 70);
  EXPECT_EQ(j.integer("Action"), 1);
}

TEST_F(JournalRows, AStoredTrackReadInPartMakesNoJournalRow) {
  Row part;
  part.set("tracknr", 57);
  part.set("Artiest", "ABBA");
  // Both builders reject a row that holds only some columns with DbError; they do not fill in the
  // rest.
  EXPECT_THROW(syncjournal::fromStoredTrack(part), DbError);
  EXPECT_THROW(syncjournal::editorRow(part, "TA7"), DbError);
}

TEST_F(JournalRows, TheListsDeleteRowHoldsPlaceholdersAndTheNumber) {
  const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
  const Row r = syncjournal::placeholderRow(57, now);
  EXPECT_EQ(r.columns(), fullJournalColumns());
  syncjournal::append(sync, syncjournal::Deleted, r);
  const Row j = lastJournalRow();
  EXPECT_EQ(j.integer("Action"), 4);
  EXPECT_EQ(j.integer("tracknr"), 57);
  int dashes = 0, zeros = 0;
  // A column that is neither a dash nor a zero must hold the timestamp, so the counts below fix
  // how many columns take each placeholder.
  for (const QString& c : fullJournalColumns()) {
    if (c == "tracknr") continue;
    const QString v = j.text(c);
    if (v == "-") ++dashes;
    else if (v == "0") ++zeros;
    else EXPECT_EQ(v, "2024-05-06T07:08:09") << c.toStdString();
  }
  EXPECT_EQ(dashes, 16);
  EXPECT_EQ(zeros, 50);  // 28 flags and 22 other numbers
  // ISRC-SABUMA lies outside the full column set walked above, and the delete row leaves it null.
  EXPECT_TRUE(j.isNull("ISRC-SABUMA"));
}

TEST_F(JournalRows, TheBatchRowCopiesTheTrackButPathMarkerAndImport) {
  const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
  // The fixed time ends up in import; path and Marker are reset to placeholders.
  syncjournal::append(sync, syncjournal::Changed, syncjournal::copiedRow(stored, now));
  const Row j = lastJournalRow();
  EXPECT_EQ(j.integer("Action"), 2);
  EXPECT_EQ(j.text("path"), "-");
  EXPECT_EQ(j.integer("Marker"), 0);
  EXPECT_EQ(j.text("import"), "2024-05-06T07:08:09");
  for (const char* c : {"tracknr", "cdrom", "Artiest", "Titel", "Jaarcat", "Aantal_keer_gedraaid",
                        "Laatst_gedraaid", "Field1", "BPM", "MPM", "TrackID", "Stem"})
    EXPECT_EQ(j.text(c), stored.text(c)) << c;
  EXPECT_TRUE(j.isNull("Field2"));  // a track column without a value stays without one
  // The columns beyond the full row are the stored track's too.
  EXPECT_EQ(j.text("ISRC-SABUMA"), "SEAYD7401010");
  EXPECT_EQ(j.integer("H5"), -1);
  EXPECT_EQ(j.integer("WEBrequestable"), -1);
  EXPECT_TRUE(j.isNull("UitvoeringSABUMA"));
  // This differs from editorRow, which turns the same empty value into a dash.
  EXPECT_EQ(j.text("TitelSABUMA"), "");  // as stored: the batch has no dash rule
}

}  // namespace
