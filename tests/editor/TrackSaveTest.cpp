// A save of a shown track against the row as it is now: what the user changed
// in the window since the show is written, and a column changed elsewhere in
// between (another station, a batch run, the database check, the playout
// side's counters) keeps that change unless the user changed it too.
#include "EditorTestSupport.h"
#include "CaseNames.h"

#include "data/Outbox.h"
#include "editor/TrackSave.h"
#include "editor/TrackShow.h"

#include <functional>

namespace {

struct SaveCase {
  const char* name;
  std::function<void(EditorValues&)> user;  // what the user changes in the window
  Row elsewhere;                            // what another writer stores in between
  Row expected;                             // the stored columns after the save
  Row stored = {};                          // the stored track's own values at the show, where they differ
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class TrackSaveAgainstTheRowNow : public EditorTest, public ::testing::WithParamInterface<SaveCase> {
 protected:
  // The track as the editor shows it: its file plays 3:00, its stored length says 2:45.
  static constexpr qint64 kFileMs = 180000;

  qint64 storeShownTrack(const Row& own = {}) {
    Row r = sampleTrack();
    r.set("Artiest", "Abba");  // shown as stored, saved in capitals
    r.set("Titel", "WATERLOO");
    r.set("Jaartal", 1995);
    r.set("Jaarcat", 90);
    r.set("path", "/muziek/waterloo.wav");
    r.set("sounddisk", "schijf");  // no empty carried text: the journal row holds the stored value throughout
    for (int i = 0; i < own.size(); ++i) r.set(own.columns()[i], own.at(i));
    return insertTrack(r);
  }

  // Counts each later statement that names a column of the playout side in
  // its SET, whatever the value: a write of the value already there counts too.
  void watchPlayoutColumns() {
    QStringList columns{"Aantal_keer_gedraaid", "Laatst_gedraaid", "Laatst_gepland", "Marker"};
    for (int h = 0; h < 24; ++h) columns << QStringLiteral("H%1").arg(h);
    tracksDb.exec("CREATE TABLE playout_writes (n INTEGER)");
    tracksDb.exec("CREATE TRIGGER playout_written AFTER UPDATE OF " + columns.join(", ") +
                  " ON Audio BEGIN INSERT INTO playout_writes VALUES (1); END");
  }
  int playoutWrites() const { return tracksDb.scalar("SELECT COUNT(*) FROM playout_writes").toInt(); }

  tracksave::AsShown show(qint64 id, EditorValues& values) {
    const Row row = track(id);
    values = trackshow::valuesOf(row, refDb, [](const QString&) { return std::optional<qint64>(kFileMs); }).values;
    return tracksave::asShown(row, values);
  }

  void changeElsewhere(qint64 id, const Row& changes) {
    if (!changes.isEmpty()) tracksDb.update("Audio", "id", id, changes);
  }

  // The editor's save of the shown track, as the window runs it.
  void save(qint64 id, const EditorValues& values, const tracksave::AsShown& shown,
            tracksave::AsShown* next = nullptr) {
    outbox::Outbox box(tracksDb, syncDb);
    tracksave::Environment env;
    env.tracks = &tracksDb;
    env.tagBase = [this]() -> const Database& { return tagDb; };
    env.outbox = &box;
    tracksave::Target target;
    target.isNew = false;
    target.id = id;
    target.loadedPath = shown.row.text("path");
    target.shown = shown;
    tracksave::Hooks hooks;
    hooks.shownNow = [next](const tracksave::AsShown& now) {
      if (next) *next = now;
    };
    EXPECT_TRUE(tracksave::save(env, values, target, hooks).isEmpty());
  }
};

TEST_P(TrackSaveAgainstTheRowNow, WritesOnlyWhatTheUserChanged) {
  const SaveCase& c = GetParam();
  const qint64 id = storeShownTrack(c.stored);
  EditorValues values;
  const tracksave::AsShown shown = show(id, values);
  if (c.user) c.user(values);
  changeElsewhere(id, c.elsewhere);
  watchPlayoutColumns();
  save(id, values, shown);
  EXPECT_EQ(playoutWrites(), 0) << "the save named a column of the playout side";

  const Row t = track(id);
  for (int i = 0; i < c.expected.size(); ++i) {
    const QString column = c.expected.columns()[i];
    EXPECT_EQ(t.value(column).toString(), c.expected.at(i).toString()) << column.toStdString();
  }
  // The journal row is the track as stored after the save.
  ASSERT_EQ(journal().size(), 1);
  expectJournalRowIsTrack(journal().last(), t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSaveAgainstTheRowNow,
    ::testing::Values(
        SaveCase{"an untouched column changed elsewhere survives",
                 [](EditorValues& v) { v.titel = "Waterloo (live)"; },
                 {{"Jaartal", 2001}, {"Jaarcat", 0}},
                 {{"Titel", "WATERLOO (LIVE)"}, {"Jaartal", 2001}, {"Jaarcat", 0}}},
        SaveCase{"a column changed on both sides keeps the save's value",
                 [](EditorValues& v) { v.jaar = "1988"; },
                 {{"Jaartal", 2001}, {"Jaarcat", 0}},
                 {{"Jaartal", 1988}, {"Jaarcat", 80}, {"Titel", "WATERLOO"}}},
        SaveCase{"a year changed within its decade takes its category along",
                 [](EditorValues& v) { v.jaar = "1996"; },
                 {{"Jaartal", 2010}, {"Jaarcat", 10}},
                 {{"Jaartal", 1996}, {"Jaarcat", 90}}},
        SaveCase{"a letter-case-only change by the user is written",
                 [](EditorValues& v) { v.taal = "engels"; },
                 {},
                 {{"Taal", "engels"}}},
        SaveCase{"a letter-case-only change by the user wins over one made elsewhere",
                 [](EditorValues& v) { v.taal = "engels"; },
                 {{"Taal", "ENGELS"}},
                 {{"Taal", "engels"}}},
        SaveCase{"the playout side's counters are never written",
                 [](EditorValues& v) { v.titel = "Waterloo (live)"; },
                 {{"Aantal_keer_gedraaid", 13}, {"Laatst_gedraaid", "2024-06-01T10:00:00"},
                  {"Laatst_gepland", "2024-06-02T08:00:00"}, {"H5", 0}, {"Marker", 0}},
                 {{"Titel", "WATERLOO (LIVE)"}, {"Aantal_keer_gedraaid", 13},
                  {"Laatst_gedraaid", "2024-06-01T10:00:00"}, {"Laatst_gepland", "2024-06-02T08:00:00"},
                  {"H5", 0}, {"Marker", 0}}},
        SaveCase{"a length corrected elsewhere stays",
                 [](EditorValues& v) { v.titel = "Waterloo (live)"; },
                 {{"LengteMin", 3}, {"LengteSec", 1}},
                 {{"LengteMin", 3}, {"LengteSec", 1}}},
        SaveCase{"the length the show measured is written while the stored one stands",
                 nullptr,
                 {},
                 {{"LengteMin", 3}, {"LengteSec", 0}}},
        SaveCase{"another file chosen takes its length along",
                 [](EditorValues& v) { v.path = "/muziek/waterloo-live.wav"; },
                 {{"LengteMin", 9}, {"LengteSec", 9}},
                 {{"path", "/muziek/waterloo-live.wav"}, {"LengteMin", 3}, {"LengteSec", 0}}},
        SaveCase{"a file chosen elsewhere keeps its stored length",
                 nullptr,
                 {{"path", "/muziek/waterloo-remaster.wav"}},
                 {{"path", "/muziek/waterloo-remaster.wav"}, {"LengteMin", 2}, {"LengteSec", 45}}},
        SaveCase{"a length changed elsewhere in its minutes only stays whole",
                 [](EditorValues& v) { v.titel = "Waterloo (live)"; },
                 {{"LengteMin", 4}},
                 {{"LengteMin", 4}, {"LengteSec", 45}, {"Titel", "WATERLOO (LIVE)"}}},
        SaveCase{"a length the user typed is written with its partner over one changed elsewhere",
                 [](EditorValues& v) { v.lengteSec = "30"; },
                 {{"LengteMin", 4}},
                 {{"LengteMin", 3}, {"LengteSec", 30}}},
        SaveCase{"the category the show works out is written while the stored year stands",
                 nullptr,
                 {},
                 {{"Jaartal", 1995}, {"Jaarcat", 90}},
                 {{"Jaarcat", 0}}},
        SaveCase{"the category the show works out stays out of a year changed elsewhere",
                 [](EditorValues& v) { v.titel = "Waterloo (live)"; },
                 {{"Jaartal", 2035}},
                 {{"Jaartal", 2035}, {"Jaarcat", 0}, {"Titel", "WATERLOO (LIVE)"}},
                 {{"Jaarcat", 0}}},
        SaveCase{"a TAG code changed elsewhere stays and is the journal row's",
                 [](EditorValues& v) { v.jaar = "1996"; },
                 {{"TrackID", "TQ77"}},
                 {{"TrackID", "TQ77"}, {"Jaartal", 1996}}},
        SaveCase{"a blank typed after a TAG code changed elsewhere leaves the stored code",
                 [](EditorValues& v) { v.trackId = "TA7 "; },
                 {{"TrackID", "TQ77"}},
                 {{"TrackID", "TQ77"}}},
        SaveCase{"a TAG code typed over one changed elsewhere is written",
                 [](EditorValues& v) { v.trackId = "TB3"; },
                 {{"TrackID", "TQ77"}},
                 {{"TrackID", "TB3"}}},
        SaveCase{"the capitals the save gives a text are written while the stored text stands",
                 nullptr,
                 {},
                 {{"Artiest", "ABBA"}}},
        SaveCase{"a text the save gives in capitals stays as changed elsewhere",
                 [](EditorValues& v) { v.jaar = "1996"; },
                 {{"Artiest", "Abba & Friends"}},
                 {{"Artiest", "Abba & Friends"}, {"Jaartal", 1996}}},
        SaveCase{"a comment changed elsewhere stays",
                 [](EditorValues& v) { v.genre = "Rock"; },
                 {{"Comment", "ander station"}},
                 {{"Comment", "ander station"}, {"Genre", "Rock"}}}),
    ReadableName());

TEST_F(TrackSaveAgainstTheRowNow, ASecondSaveComparesWithWhatTheFirstStored) {
  const qint64 id = storeShownTrack();
  EditorValues values;
  tracksave::AsShown shown = show(id, values);
  values.titel = "Waterloo (live)";
  changeElsewhere(id, {{"Jaartal", 2001}, {"Jaarcat", 0}});
  tracksave::AsShown next;
  save(id, values, shown, &next);
  ASSERT_EQ(track(id).value("Jaartal").toInt(), 2001);
  EXPECT_EQ(next.row.value("Jaartal").toInt(), 2001);

  // The window still shows 1995; saving again with only the genre changed keeps 2001.
  values.genre = "Rock";
  changeElsewhere(id, {{"Comment", "ander station"}});
  save(id, values, next);
  const Row t = track(id);
  EXPECT_EQ(t.value("Jaartal").toInt(), 2001);
  EXPECT_EQ(t.value("Jaarcat").toInt(), 0);
  EXPECT_EQ(t.text("Genre"), "Rock");
  EXPECT_EQ(t.text("Titel"), "WATERLOO (LIVE)");
  EXPECT_EQ(t.text("Comment"), "ander station");
}

// A save refused before its track is stored uses no TAG code: the TAG
// database keeps its rows and the window is told no code. The next save
// that stores gives the letter's first code, without a gap.
struct RefusedSave {
  const char* name;
  bool newTrack;       // else a stored track whose TAG box the user emptied
  const char* refuse;  // the statement the database refuses: a trigger's event
};
void PrintTo(const RefusedSave& c, std::ostream* os) { *os << c.name; }

// The save as the window runs it, and the TAG codes the TAG database holds.
class TrackSaveCodes : public EditorTest {
 protected:
  // The save as the window runs it; the codes it told the window.
  QStringList save(const EditorValues& values, const tracksave::Target& target) {
    outbox::Outbox box(tracksDb, syncDb);
    tracksave::Environment env;
    env.tracks = &tracksDb;
    env.tagBase = [this]() -> const Database& { return tagDb; };
    env.outbox = &box;
    QStringList told;
    tracksave::Hooks hooks;
    hooks.tagCodeGiven = [&told](const QString& code) { told << code; };
    tracksave::save(env, values, target, hooks);
    return told;
  }
  QString codesGiven() const {
    QStringList codes;
    for (const Row& r : tagDb.rows("SELECT TagAlfa, TagNum FROM Tracks ORDER BY rowid"))
      codes << "T" + r.text("TagAlfa") + r.text("TagNum");
    return codes.join(',');
  }
  // A new track as the user types it.
  static EditorValues newTrack() {
    EditorValues values = blankTrack();
    values.typeIndex = 0;
    values.artiest = "abba";
    values.titel = "Waterloo";
    values.jaar = "1974";
    values.taal = "Engels";
    values.genre = "Pop";
    values.tempo = "Snel";
    values.path = "/muziek/waterloo.wav";
    values.lengteMin = "2";
    values.lengteSec = "45";
    values.uren = "0";
    values.score = "0";
    return values;
  }
};

class TrackSaveRefused : public TrackSaveCodes, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(TrackSaveRefused, UsesNoTagCode) {
  const RefusedSave& c = GetParam();
  tracksave::Target target;
  EditorValues values;
  if (c.newTrack) {
    values = newTrack();
  } else {
    const qint64 id = insertTrack(sampleTrack());
    const Row row = track(id);
    values = trackshow::valuesOf(row, refDb, [](const QString&) { return std::optional<qint64>(); }).values;
    target.isNew = false;
    target.id = id;
    target.loadedPath = row.text("path");
    target.shown = tracksave::asShown(row, values);
    values.trackId.clear();
  }
  // The outbox's table is there before the trigger names it.
  { outbox::Outbox made(tracksDb, syncDb); }
  tracksDb.exec(QStringLiteral("CREATE TRIGGER refused %1 BEGIN SELECT RAISE(ABORT, 'geweigerd'); END").arg(c.refuse));
  const int tracksBefore = tracks().size();

  EXPECT_THROW(save(values, target), DbError);
  EXPECT_EQ(codesGiven().toStdString(), "");
  EXPECT_EQ(tracks().size(), tracksBefore);

  tracksDb.exec("DROP TRIGGER refused");
  EXPECT_EQ(save(values, target), QStringList{"TA1"});
  EXPECT_EQ(codesGiven().toStdString(), "TA1");
  EXPECT_EQ(tracksDb.scalar("SELECT group_concat(TrackID) FROM Audio").toString().toStdString(), "TA1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSaveRefused,
    ::testing::Values(RefusedSave{"a new track the database refuses", true, "BEFORE INSERT ON Audio"},
                      RefusedSave{"a new track whose record the database refuses", true,
                                  "BEFORE INSERT ON QuarnelOutbox"},
                      RefusedSave{"an emptied TAG box of a track whose change the database refuses", false,
                                  "BEFORE UPDATE ON Audio"}),
    ReadableName());

// The TAG base commits before the track database: a save whose track the
// database refuses at its very commit (a rule checked only then) has used
// its code. The next save gives the next code: a gap, never a code given
// twice.
TEST_F(TrackSaveCodes, ATrackRefusedAtItsCommitLeavesAGapInTheCodesNeverARepeat) {
  { outbox::Outbox made(tracksDb, syncDb); }
  tracksDb.exec("CREATE TABLE Owner (id INTEGER PRIMARY KEY)");
  tracksDb.exec("CREATE TABLE Owned (owner INTEGER REFERENCES Owner(id) DEFERRABLE INITIALLY DEFERRED)");
  tracksDb.exec("CREATE TRIGGER late AFTER INSERT ON Audio BEGIN INSERT INTO Owned (owner) VALUES (7); END");
  tracksDb.exec("PRAGMA foreign_keys = ON");

  EXPECT_THROW(save(newTrack(), {}), DbError);
  EXPECT_EQ(codesGiven().toStdString(), "TA1");
  EXPECT_EQ(tracks().size(), 0);
  EXPECT_FALSE(tracksDb.inTransaction());
  EXPECT_FALSE(tagDb.inTransaction());

  tracksDb.exec("DROP TRIGGER late");
  EXPECT_EQ(save(newTrack(), {}), QStringList{"TA2"});
  EXPECT_EQ(codesGiven().toStdString(), "TA1,TA2");
  EXPECT_EQ(tracksDb.scalar("SELECT group_concat(TrackID) FROM Audio").toString().toStdString(), "TA2");
}

TEST(TrackSaveColumns, AShownRowTheControlsCannotGiveBackCountsEveryDifferenceAsTheUsers) {
  // A stored year that is no number: the controls give no row, so the save
  // compares with the stored row as read.
  EditorValues shownValues = blankTrack();
  shownValues.jaar = "negentien";
  const Row row{{"Jaartal", "negentien"}, {"Titel", "WATERLOO"}, {"Genre", "Pop"}};
  const tracksave::AsShown shown = tracksave::asShown(row, shownValues);
  EXPECT_FALSE(shown.fill.has_value());
  const Row fill{{"Jaartal", 1995}, {"Jaarcat", 90}, {"Titel", "WATERLOO"}, {"Genre", "Pop"}};
  const Row now{{"Jaartal", "negentien"}, {"Titel", "ANDERE"}, {"Genre", "Rock"}};
  const Row out = tracksave::columnsToWrite(fill, shown, now);
  EXPECT_EQ(out.columns(), (QStringList{"Jaartal", "Jaarcat"}));
}

}  // namespace
