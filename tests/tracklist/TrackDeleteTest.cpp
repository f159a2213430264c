// The list's delete of its current track: the question, the track and its
// delete row stored together or not at all, the file question and its answers,
// the error tail, and where the cursor goes.
#include "ListFixture.h"

#include "data/Outbox.h"
#include "data/Schema.h"
#include "tracklist/TrackDelete.h"
#include "core/Settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using msg::Answer;

void writeFile(const QString& path, const QByteArray& bytes = "sound") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class TrackDelete : public ListFixture {
 protected:
  // Synchronisation on, with the journal in <sync>/data/quarsync.mdb.
  void withJournal() {
    QDir(install_->programFolder()).mkpath("sync/data");
    schema::createDatabase(journalPath(), schema::DbFile::Sync);
    install_->writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(install_->path("sync")));
    install_->loadSettings();
  }
  QString journalPath() const { return install_->path("sync/data/quarsync.mdb"); }
  Database journal() const { return Database::open(journalPath()); }
  qint64 tracksLeft() const { return db_.scalar("SELECT COUNT(*) FROM Audio").toLongLong(); }
  QString soundFile(const QString& name) const { return install_->path(name); }
};

TEST_F(TrackDelete, DeletesTheCurrentTrackWithItsDeleteRowAndItsFile) {
  withJournal();
  addTrack("Abba", "Waterloo", "HITS", Row{{"tracknr", 12}});
  const QString file = soundFile("abc.mp3");
  writeFile(file);
  const qint64 abc = addTrack("ABC", "Poison Arrow", "HITS",
                              Row{{"tracknr", 57}, {"path", file}, {"Marker", -1}, {"TrackID", "TA9"}});
  addTrack("Blondie", "Atomic", "HITS", Row{{"tracknr", 3}});
  ASSERT_NE(openList(), nullptr);
  ASSERT_TRUE(list()->journalOpen());
  clickRow(1);
  messages_->answer(Answer::Yes).answer(Answer::Yes);
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  clickButton(2);

  ASSERT_EQ(messages_->asked().size(), 2u);
  EXPECT_EQ(messages_->asked()[0].text, "Wilt U ABC met Poison Arrow verwijderen ? ");
  EXPECT_EQ(messages_->asked()[0].title, "Track verwijderen");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Question);
  EXPECT_EQ(messages_->asked()[0].buttons, msg::Buttons::YesNo);
  EXPECT_EQ(messages_->asked()[1].text, "Het bestand ook verwijderen ? ");
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM Audio WHERE id=?", {abc}).toInt(), 0);
  EXPECT_FALSE(QFile::exists(file));

  // The delete row: the action, the track number and placeholders only.
  const QVector<Row> rows = journal().rows("SELECT * FROM Audio");
  ASSERT_EQ(rows.size(), 1);
  const Row& r = rows[0];
  EXPECT_EQ(r.integer("Action"), 4);
  EXPECT_EQ(r.integer("tracknr"), 57);
  for (const char* c : {"Artiest", "Titel", "Componist", "path", "Taal", "Tempo", "Genre", "Type", "Original",
                        "Comment", "TrackID", "Field1", "Field2", "Field3", "Field4", "Field5"})
    EXPECT_EQ(r.text(c), "-") << c;
  for (const char* c : {"Nonstop", "Live", "M1", "M12", "VM", "NA", "Marker", "MA", "ZO", "Opener", "AfterPromo",
                        "cdrom", "Jaartal", "LengteMin", "Intro", "Cue", "Uren", "Stem", "BPM", "Score", "Mood", "MPM"}) {
    EXPECT_FALSE(r.isNull(c)) << c;
    EXPECT_EQ(r.number(c), 0) << c;
  }
  for (const char* c : {"Laatst_gedraaid", "Laatst_gepland", "import"}) {
    const QDateTime t = QDateTime::fromString(r.text(c), Qt::ISODate);
    EXPECT_TRUE(t >= before && t <= QDateTime::currentDateTime().addSecs(1)) << c << " " << r.text(c).toStdString();
  }
  EXPECT_TRUE(r.isNull("soundpath"));  // columns the delete does not name keep the table's default

  // The track left the grid; the row that took its place is current.
  EXPECT_EQ(artists(), (QStringList{"Abba", "Blondie"}));
  EXPECT_EQ(list()->currentTrackId(), db_.scalar("SELECT id FROM Audio WHERE Artiest='Blondie'").toInt());
}

TEST_F(TrackDelete, LastRowDeletedPutsTheCursorOnTheOneBeforeAndASecondDeleteAsksAboutIt) {
  addTrack("Abba", "Waterloo");
  addTrack("Blondie", "Atomic");
  addTrack("Cher", "Believe");
  ASSERT_NE(openList(), nullptr);
  list()->headerClick(3);  // sorted by title, descending: Waterloo, Believe, Atomic
  ASSERT_EQ(artists(), (QStringList{"Abba", "Cher", "Blondie"}));
  const Query sorted = list()->currentQuery();
  clickRow(2);
  messages_->answer(Answer::Yes);
  clickButton(2);
  EXPECT_EQ(artists(), (QStringList{"Abba", "Cher"}));
  EXPECT_EQ(list()->grid()->currentRow(), 1);
  EXPECT_EQ(list()->currentQuery(), sorted);  // query and sort stay

  messages_->clear();
  messages_->answer(Answer::Yes);
  clickButton(2);
  ASSERT_FALSE(messages_->asked().empty());
  EXPECT_EQ(messages_->asked()[0].text, "Wilt U Cher met Believe verwijderen ? ");
  EXPECT_EQ(artists(), QStringList{"Abba"});
  EXPECT_EQ(messages_->asked().size(), 1u);  // no file, no error
}

TEST_F(TrackDelete, NoChangesNothingAndAnEmptyListAsksNothing) {
  withJournal();
  addTrack("Abba", "Waterloo");
  ASSERT_NE(openList(), nullptr);
  messages_->answer(Answer::No);
  clickButton(2);
  EXPECT_EQ(tracksLeft(), 1);
  EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);

  typeSearch("zz");  // nothing shown, no current row
  messages_->clear();
  clickButton(2);
  EXPECT_TRUE(messages_->asked().empty());
  EXPECT_EQ(tracksLeft(), 1);
}

TEST_F(TrackDelete, WithoutTheJournalTheTrackGoesWithoutARowOrAMessage) {
  withJournal();
  QFile::remove(journalPath());  // synchronisation on, journal file missing
  addTrack("Abba", "Waterloo", "HITS", Row{{"path", QVariant()}});
  ASSERT_NE(openList(), nullptr);
  EXPECT_FALSE(list()->journalOpen());
  messages_->answer(Answer::Yes);
  clickButton(2);
  EXPECT_EQ(tracksLeft(), 0);
  EXPECT_EQ(messages_->asked().size(), 1u);  // a Null path is no file: no file question
}

// What stands at the stored path, the answer to the file question, and what follows.
struct FileCase {
  const char* name;
  const char* kind;  // "file", "none", "readonly", "folder", "link", "vanishes"
  Answer answer;
  QStringList tail;   // the messages after the file question
  bool entryStays;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileAnswers : public TrackDelete, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileAnswers, DecideWhatHappensToTheFile) {
  const FileCase& c = GetParam();
  const QString path = soundFile("track.wav");
  const QString target = soundFile("target.wav");
  const QString kind = QString::fromLatin1(c.kind);
  if (kind == "file" || kind == "vanishes") writeFile(path);
  if (kind == "readonly") {
    writeFile(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  }
  if (kind == "folder") QDir().mkpath(path);
  if (kind == "link") {
    writeFile(target);
    ASSERT_TRUE(QFile::link(target, path));
  }
  addTrack("Abba", "Waterloo", "HITS", Row{{"path", path}});
  ASSERT_NE(openList(), nullptr);

  // The file goes between the test and the deletion: removed while the question is open.
  std::vector<msg::Asked> asked;
  msg::setTestHandler([&](const msg::Asked& a) {
    asked.push_back(a);
    if (a.text == "Het bestand ook verwijderen ? " && kind == "vanishes") QFile::remove(path);
    if (a.buttons == msg::Buttons::YesNo) return msg::Reply{a.text.startsWith("Wilt U") ? Answer::Yes : c.answer, {}};
    return msg::Reply{Answer::Ok, {}};
  });
  clickButton(2);

  EXPECT_EQ(tracksLeft(), 0);  // whatever happens to the file, the track is gone
  QStringList after;
  for (size_t i = 1; i < asked.size(); ++i) after << asked[i].text;
  if (kind != "none") {
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.takeFirst(), "Het bestand ook verwijderen ? ");
  }
  EXPECT_EQ(after, c.tail);
  if (!c.tail.isEmpty()) {
    EXPECT_EQ(asked[2].title, "Quarnel");
    EXPECT_EQ(asked[2].icon, msg::Icon::None);
    EXPECT_EQ(asked[3].title, "Mededeling");
    EXPECT_EQ(asked[3].icon, msg::Icon::Information);
  }
  EXPECT_EQ(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), c.entryStays);
  if (kind == "link") EXPECT_TRUE(QFile::exists(target));  // never what a link points to
}

const QString kRefused = QStringLiteral("Het bestand kan niet automatisch verwijderd worden");
const QString kGone = QStringLiteral("Het bestand kan niet gevonden worden, of is reeds verwijderd");

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAnswers,
    ::testing::Values(FileCase{"yes_deletes_the_file", "file", Answer::Yes, {}, false},
                      FileCase{"no_keeps_the_file", "file", Answer::No, {}, true},
                      FileCase{"missing_file_asks_nothing", "none", Answer::Yes, {}, false},
                      FileCase{"read_only_file_is_refused", "readonly", Answer::Yes, {"75", kRefused}, true},
                      FileCase{"folder_at_the_path_stays", "folder", Answer::Yes, {"75", kRefused}, true},
                      FileCase{"link_at_the_path_stays", "link", Answer::Yes, {"75", kRefused}, true},
                      FileCase{"file_gone_before_deletion", "vanishes", Answer::Yes, {"53", kGone}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The track and its journal row lie in two files: the delete stands, and a
// journal that cannot take the row now gets it once it can (here: at the
// next start, after its table was put right).
TEST_F(TrackDelete, AJournalThatCannotTakeTheRowGetsItLater) {
  // A journal whose table lacks columns the delete row sets.
  QDir(install_->programFolder()).mkpath("sync/data");
  {
    Database j;
    schema::createDatabase(journalPath(), schema::DbFile::Sync);
    j = Database::open(journalPath());
    j.exec("ALTER TABLE Audio RENAME TO Full");
    j.exec("CREATE TABLE Audio (Action INTEGER, tracknr INTEGER)");
  }
  install_->writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(install_->path("sync")));
  install_->loadSettings();
  const QString file = soundFile("a.wav");
  writeFile(file);
  addTrack("Abba", "Waterloo", "HITS", Row{{"path", file}});
  ASSERT_NE(openList(), nullptr);
  ASSERT_TRUE(list()->journalOpen());
  messages_->answer(Answer::Yes).answer(Answer::No);
  clickButton(2);

  EXPECT_EQ(tracksLeft(), 0);
  EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);
  EXPECT_TRUE(QFile::exists(file));
  // The file question as after any delete, then, once and at the end, the
  // journal's refusal as every writer tells it: what is held back for later,
  // which file refused it and why.
  ASSERT_EQ(messages_->texts().size(), 3);
  EXPECT_EQ(messages_->texts()[0], "Wilt U Abba met Waterloo verwijderen ? ");
  EXPECT_EQ(messages_->texts()[1], "Het bestand ook verwijderen ? ");
  EXPECT_TRUE(messages_->texts()[2].startsWith(QStringLiteral("1 journaalrij wordt vastgehouden; het programma probeert "
                                                              "die opnieuw af te leveren bij elke volgende wijziging met "
                                                              "een journaalrij of exportregel en bij elke start:\nHet "
                                                              "synchronisatiejournaal %1 kan de journaalrijen niet opnemen: ")
                                                   .arg(journalPath())))
      << messages_->texts()[2].toStdString();
  EXPECT_EQ(messages_->asked()[2].icon, msg::Icon::Critical);
  EXPECT_TRUE(artists().isEmpty());

  const Database j = journal();
  j.exec("DROP TABLE Audio");
  j.exec("ALTER TABLE Full RENAME TO Audio");
  EXPECT_EQ(outbox::completeAtStart(settings()), 1);
  EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio WHERE Action = 4").toInt(), 1);
}

// A journal the program cannot write keeps the list from nothing: it opens,
// its delete stands, and the delete row waits with the reason: a sync folder
// it cannot write (a share mounted read-only, a missing right), or the file
// alone in a folder it can. Once it can be written the next delivery in the
// same window brings the row, before the rows after it.
struct UnwritableJournalCase {
  const char* name;
  bool folder;  // the sync folder cannot be written; else the journal file alone
};
void PrintTo(const UnwritableJournalCase& c, std::ostream* os) { *os << c.name; }

class UnwritableJournal : public TrackDelete, public ::testing::WithParamInterface<UnwritableJournalCase> {};

TEST_P(UnwritableJournal, HoldsTheRowsBackUntilItCanBeWritten) {
  const UnwritableJournalCase c = GetParam();
  withJournal();
  addTrack("Abba", "Waterloo", "HITS", Row{{"tracknr", 12}});
  addTrack("Blondie", "Atomic", "HITS", Row{{"tracknr", 3}});
  const QString folder = install_->path("sync/data");
  const auto writable = [&](bool w) { c.folder ? setFolderWritable(folder, w) : setFileWritable(journalPath(), w); };
  handToUnprivilegedUser(install_->programFolder());
  writable(false);
  const QString answer = asUnprivilegedUserHere([&] {
    if (!openList()) return QStringLiteral("the list did not open");
    QStringList said{list()->journalOpen() ? QStringLiteral("journal kept") : QStringLiteral("no journal")};
    messages_->answer(Answer::Yes);
    clickRow(0);
    clickButton(2);
    writable(true);
    messages_->answer(Answer::Yes);
    clickRow(0);
    clickButton(2);
    return (said + messages_->texts()).join(QStringLiteral("\n--\n"));
  });
  writable(true);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();

  const QString reason =
      c.folder ? QStringLiteral("In de map %1 kan niet geschreven worden: de database quarsync.mdb heeft daar "
                                "schrijfrechten nodig en kan niet geopend worden.")
                     .arg(folder)
               : QStringLiteral("Het bestand %1 kan niet beschreven worden (toegang geweigerd): de database "
                                "quarsync.mdb heeft er schrijfrechten op nodig en kan niet geopend worden.")
                     .arg(journalPath());
  const QStringList said{"journal kept", "Wilt U Abba met Waterloo verwijderen ? ",
                         QStringLiteral("1 journaalrij wordt vastgehouden; het programma probeert die opnieuw af te "
                                        "leveren bij elke volgende wijziging met een journaalrij of exportregel en bij "
                                        "elke start:\nHet synchronisatiejournaal %1 kan de journaalrijen niet opnemen: %2")
                             .arg(journalPath(), reason),
                         "Wilt U Blondie met Atomic verwijderen ? "};
  EXPECT_EQ(answer.toStdString(), said.join(QStringLiteral("\n--\n")).toStdString());
  EXPECT_EQ(tracksLeft(), 0);
  QStringList rows;
  for (const Row& r : journal().rows("SELECT Action, tracknr FROM Audio ORDER BY rowid"))
    rows << r.text("Action") + " " + r.text("tracknr");
  EXPECT_EQ(rows.join(", ").toStdString(), "4 12, 4 3");
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableJournal,
                         ::testing::Values(UnwritableJournalCase{"sync_folder_cannot_be_written", true},
                                           UnwritableJournalCase{"file_cannot_be_written_in_a_folder_that_can", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackDelete, ARecordTheDatabaseRefusesToDeleteGetsNoDeleteRow) {
  withJournal();
  addTrack("Abba", "Waterloo");
  // Another program holds the track: the database refuses its delete.
  db_.exec("CREATE TRIGGER held BEFORE DELETE ON Audio BEGIN SELECT RAISE(ABORT, 'held by playout'); END");
  ASSERT_NE(openList(), nullptr);
  messages_->answer(Answer::Yes);
  clickButton(2);

  EXPECT_EQ(tracksLeft(), 1);
  EXPECT_EQ(journal().scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);
  EXPECT_EQ(messages_->texts(), (QStringList{"Wilt U Abba met Waterloo verwijderen ? ", "19", kRefused}));
}

TEST_F(TrackDelete, QuestionShowsOutsideTextAsItStands) {
  addTrack("<b>Guns</b> & Roses", "Sweet \"Child\" o' Mine");
  ASSERT_NE(openList(), nullptr);
  clickButton(2);
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, "Wilt U <b>Guns</b> & Roses met Sweet \"Child\" o' Mine verwijderen ? ");
  EXPECT_EQ(tracksLeft(), 1);
}

TEST_F(TrackDelete, OnlyTheCurrentTrackGoesWhateverIsMarked) {
  addTrack("Abba", "Waterloo", "HITS", Row{{"Marker", -1}});
  addTrack("Blondie", "Atomic", "HITS", Row{{"Marker", -1}});
  addTrack("Cher", "Believe");
  ASSERT_NE(openList(), nullptr);
  clickRow(2);
  messages_->answer(Answer::Yes);
  clickButton(2);
  EXPECT_EQ(db_.scalar("SELECT group_concat(Artiest, ',') FROM (SELECT Artiest FROM Audio ORDER BY id)").toString(),
            "Abba,Blondie");
}

TEST_F(TrackDelete, TheDeleteKeyInTheGridAsksAboutTheCurrentTrack) {
  addTrack("Abba", "Waterloo");
  addTrack("Blondie", "Atomic");
  ASSERT_NE(openList(), nullptr);
  clickRow(1);
  messages_->answer(Answer::Yes);
  QTest::keyClick(list()->grid(), Qt::Key_Delete);
  EXPECT_EQ(messages_->texts(), QStringList{"Wilt U Blondie met Atomic verwijderen ? "});
  EXPECT_EQ(artists(), QStringList{"Abba"});
}

}  // namespace

namespace {

// The delete on its own, as any caller runs it: the track it is given, the
// databases of the station, and a list that is asked only to show its tracks
// again.
class TrackDeleteWithoutList : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.writeDefaultIni(QStringLiteral("Synchro=1\r\nSyncLoc=%1\r\n").arg(inst_.path("sync")));
    inst_.loadSettings();
    QDir().mkpath(inst_.path("sync/data"));
    schema::createDatabase(inst_.path("sync/data/quarsync.mdb"), schema::DbFile::Sync);
  }
  TempInstall inst_;
  ScriptedMessages messages_;
};

TEST_F(TrackDeleteWithoutList, DeletesTheGivenTrackWithItsRowAndHasTheListShowItsTracksAgain) {
  const Database tracks = inst_.open("quarnel.mdb");
  const Database journal = Database::open(inst_.path("sync/data/quarsync.mdb"));
  const qint64 id = tracks.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"tracknr", 12}});
  tracks.insert("Audio", Row{{"Artiest", "Cher"}, {"Titel", "Believe"}, {"tracknr", 13}});
  outbox::Outbox box(tracks, journal);
  int shown = 0;
  messages_.answer(Answer::Yes);

  trackdelete::verwijder({static_cast<qint32>(id), "Abba", "Waterloo"}, tracks, box, [&] { ++shown; });

  EXPECT_EQ(messages_.texts(), QStringList{"Wilt U Abba met Waterloo verwijderen ? "});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio WHERE id = ?", {id}).toInt(), 0);
  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
  EXPECT_EQ(journal.scalar("SELECT COUNT(*) FROM Audio WHERE Action = 4 AND tracknr = 12").toInt(), 1);
}

TEST_F(TrackDeleteWithoutList, NoOrNoTrackLeavesTheListAsItIs) {
  const Database tracks = inst_.open("quarnel.mdb");
  const qint64 id = tracks.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}});
  outbox::Outbox box(tracks, Database());
  int shown = 0;
  messages_.answer(Answer::No);
  trackdelete::verwijder({static_cast<qint32>(id), "Abba", "Waterloo"}, tracks, box, [&] { ++shown; });
  trackdelete::verwijder({0, "", ""}, tracks, box, [&] { ++shown; });

  EXPECT_EQ(messages_.texts(), QStringList{"Wilt U Abba met Waterloo verwijderen ? "});
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(tracks.scalar("SELECT COUNT(*) FROM Audio").toInt(), 1);
}

// Deleted elsewhere since the list was read: the list shows its tracks again,
// then the notice of a file that cannot be found.
TEST_F(TrackDeleteWithoutList, ATrackGoneMeanwhileShowsTheListAgainThenTheNotice) {
  const Database tracks = inst_.open("quarnel.mdb");
  outbox::Outbox box(tracks, Database());
  QStringList order;
  msg::setTestHandler([&](const msg::Asked& a) {
    order << a.text;
    return msg::Reply{a.buttons == msg::Buttons::YesNo ? Answer::Yes : Answer::Ok, {}};
  });
  trackdelete::verwijder({4711, "Abba", "Waterloo"}, tracks, box, [&] { order << "shown again"; });

  EXPECT_EQ(order, (QStringList{"Wilt U Abba met Waterloo verwijderen ? ", "shown again", "53", kGone}));
}

}  // namespace
