// The import run's rules without its window: where a catalogue path leads,
// what the copy does at the target, and progress past 32,767 rows.
#include "CaseNames.h"
#include "TestSupport.h"
#include "catalogimport/CatalogueImport.h"
#include "catalogimport/ImportPaths.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using catalogue::Format;
using catpath::Fault;

namespace {

// Makes the parent folders and overwrites the file. The ASSERT inside this void helper ends only
// the helper, not the test, when the open fails.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// An unreadable file reads as "<missing>", so a comparison with expected content fails with a
// readable value.
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// --- Where a path leads ---

struct PathCase {
  const char* name;
  // True for the Old catalogue form, false for New.
  bool old;
  const char* text;
  const char* target;  // under the destination; empty when refused
  const char* source;  // under the medium, when copying
  Fault fault;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class ImportPath : public ::testing::TestWithParam<PathCase> {
 protected:
  // Beside the medium's files, a file lies outside both roots. Two links lead to it: dest/out to
  // its folder, and medium/pop/link.mp3 to the file itself.
  void SetUp() override {
    medium_ = dir_.path() + "/medium";
    dest_ = dir_.path() + "/dest";
    write(medium_ + "/kelvasto/1970/a.mp2", "a");
    write(medium_ + "/pop/b.mp3", "b");
    write(dir_.path() + "/outside/secret.mp3", "secret");
    QDir().mkpath(dest_);
    QFile::link(dir_.path() + "/outside", dest_ + "/out");
    QFile::link(dir_.path() + "/outside/secret.mp3", medium_ + "/pop/link.mp3");
  }
  QTemporaryDir dir_;
  QString medium_, dest_;
};

TEST_P(ImportPath, LeadsToItsTargetOrIsRefused) {
  const PathCase c = GetParam();
  // The last argument asks for a copy, so the source on the medium is resolved and checked as well
  // as the target.
  const importrun::PlacedFile p = importrun::placeFile(QString::fromUtf8(c.text), c.old ? catpath::Form::Old : catpath::Form::New,
                                                       medium_, dest_, true);
  EXPECT_EQ(p.fault, c.fault);
  // A refused path must carry no target. The source is checked only for accepted paths.
  if (c.fault == Fault::None) {
    EXPECT_EQ(p.target, dest_ + "/" + c.target);
    EXPECT_EQ(p.source, medium_ + "/" + c.source);
  } else {
    EXPECT_TRUE(p.target.isEmpty());
  }
}

// The empty first argument gives the instantiation no prefix. In the Old form,
// \kelvasto\<decade>\file leads to <decade>/file under the destination. The target keeps the
// letters as given, while the source is the medium's file in its stored case.
INSTANTIATE_TEST_SUITE_P(
    , ImportPath,
    ::testing::Values(
        PathCase{"old into its decade", true, "\\kelvasto\\1970\\a.mp2", "1970/a.mp2", "kelvasto/1970/a.mp2", Fault::None},
        PathCase{"old in other letters", true, "\\KELVASTO\\1970\\A.MP2", "1970/A.MP2", "kelvasto/1970/a.mp2", Fault::None},
        PathCase{"old outside the catalogue folder", true, "\\etc\\passwd", "", "", Fault::NotInCatalogueFolder},
        PathCase{"old climbing out", true, "\\kelvasto\\..\\..\\etc\\passwd", "", "", Fault::ParentOrSelf},
        PathCase{"old with a drive", true, "c:\\kelvasto\\1970\\a.mp2", "", "", Fault::DrivePrefix},
        PathCase{"old catalogue folder only", true, "\\kelvasto\\", "", "", Fault::NoFileName},
        PathCase{"old empty", true, "", "", "", Fault::Empty},
        PathCase{"new below the folder", false, "pop\\b.mp3", "pop/b.mp3", "pop/b.mp3", Fault::None},
        PathCase{"new the reading's default", false, "c:\\", "", "", Fault::DrivePrefix},
        PathCase{"new absolute", false, "\\etc\\passwd", "", "", Fault::Absolute},
        PathCase{"new with a line break", false, "pop\\b\n.mp3", "", "", Fault::ControlCharacter},
        PathCase{"new through a folder link out", false, "out\\secret.mp3", "", "", Fault::OutsideRoot},
        PathCase{"new source a link off the medium", false, "pop\\link.mp3", "", "", Fault::OutsideRoot}),
    ReadableName());

// --- The copy at the target, through a whole run ---

class ImportCopy : public ::testing::Test {
 protected:
  // Each test gets a fresh install, a New-format work file, a medium holding pop/a.mp3 with
  // "sound", and an empty destination.
  void SetUp() override {
    work_ = install_.path("temp/work2.mdb");
    schema::createDatabase(work_, schema::DbFile::Work2);
    medium_ = dir_.path() + "/medium";
    dest_ = dir_.path() + "/dest";
    write(medium_ + "/pop/a.mp3", "sound");
    QDir().mkpath(dest_);
  }
  void addRow(const QString& path) {
    // Marker -1 marks the row for import.
    Database::open(work_).insert("Audio", Row{{"Marker", -1}, {"artiest", "A"}, {"titel", "T"}, {"path", path}});
  }
  importrun::Report run(const QString& targetRoot, const importrun::Hooks& hooks = {}) {
    // No journal database is given (the empty Database()). The copy flag is true and no export is
    // asked for.
    importrun::Databases dbs{Database::open(work_), install_.open("quarnel.mdb"), install_.open("data.mdb"),
                             install_.open("tagbase.mdb"), Database()};
    return importrun::CatalogueImport(Format::New, dbs, {medium_, targetRoot, true}, {}, hooks).run();
  }
  // Six rows whose files go into a folder that is there, so the run copies
  // the next rows' files while it stores a row.
  void sixRows() {
    QDir().mkpath(dest_ + "/pop");
    for (int i = 1; i <= 6; ++i) {
      // Each of the six files is 64 KB filled with its own digit, so a file placed under another
      // row's name shows in its content.
      write(medium_ + QStringLiteral("/pop/%1.mp3").arg(i), QByteArray(64 * 1024, char('0' + i)));
      Database::open(work_).insert("Audio", Row{{"Marker", -1}, {"artiest", QStringLiteral("A%1").arg(i)}, {"titel", "T"},
                                                {"path", QStringLiteral("pop\\%1.mp3").arg(i)}});
    }
  }
  bool copiesWaiting() const {
    return copiesWaitingIn(dest_ + "/pop") > 0;
  }
  // Waits until copies of later rows wait at the target (they are made on
  // another thread).
  bool waitForCopiesAhead() const {
    // Polls every 5 ms up to 400 times, about two seconds, since the copies are made on another
    // thread.
    for (int i = 0; i < 400 && !copiesWaiting(); ++i) QThread::msleep(5);
    return copiesWaiting();
  }
  QStringList entries(const QString& folder) const {
    // Hidden and system entries are listed too, so a temporary copy left behind would show.
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
  }
  TempInstall install_;
  QTemporaryDir dir_;
  QString work_, medium_, dest_;
};

TEST_F(ImportCopy, ALinkAtTheTargetIsReplacedNeverWrittenThrough) {
  write(dir_.path() + "/victim", "victim");
  QDir().mkpath(dest_ + "/pop");
  // The target name is a link to a file outside the destination. After the run, the victim keeps
  // its text, and the link is replaced by a plain file with nothing else left in the folder.
  QFile::link(dir_.path() + "/victim", dest_ + "/pop/a.mp3");
  addRow("pop\\a.mp3");
  const importrun::Report r = run(dest_);
  EXPECT_EQ(r.imported, 1);
  EXPECT_TRUE(r.problems.isEmpty());
  EXPECT_FALSE(QFileInfo(dest_ + "/pop/a.mp3").isSymLink());
  EXPECT_EQ(read(dest_ + "/pop/a.mp3"), "sound");
  EXPECT_EQ(read(dir_.path() + "/victim"), "victim");
  EXPECT_EQ(entries(dest_ + "/pop"), QStringList{"a.mp3"});
}

TEST_F(ImportCopy, AReadOnlyFileAtTheTargetIsReplacedAndLeftWritable) {
  write(dest_ + "/pop/a.mp3", "old");
  // Both the old target and the source are read-only. The placed copy must still end up writable
  // by its owner.
  QFile::setPermissions(dest_ + "/pop/a.mp3", QFile::ReadOwner);
  QFile::setPermissions(medium_ + "/pop/a.mp3", QFile::ReadOwner | QFile::ReadOther);
  addRow("pop\\a.mp3");
  EXPECT_EQ(run(dest_).imported, 1);
  EXPECT_EQ(read(dest_ + "/pop/a.mp3"), "sound");
  EXPECT_TRUE(QFileInfo(dest_ + "/pop/a.mp3").permissions() & QFile::WriteOwner);
}

TEST_F(ImportCopy, TheSourceAsItsOwnTargetIsImportedWithoutACopy) {
  addRow("pop\\a.mp3");
  // The target root is the medium itself, so source and target are the same file. The row is
  // imported without a copy, and the stored path is the file's full path on the medium.
  const importrun::Report r = run(medium_);
  EXPECT_EQ(r.imported, 1);
  EXPECT_TRUE(r.problems.isEmpty());
  EXPECT_EQ(read(medium_ + "/pop/a.mp3"), "sound");
  EXPECT_EQ(entries(medium_ + "/pop"), QStringList{"a.mp3"});
  EXPECT_EQ(install_.open("quarnel.mdb").scalar("SELECT path FROM Audio").toString(), medium_ + "/pop/a.mp3");
}

TEST_F(ImportCopy, MissingFoldersAreMadeUnderTheRoot) {
  write(medium_ + "/pop/deep/er/b.mp3", "deep");
  addRow("pop\\deep\\er\\b.mp3");
  EXPECT_EQ(run(dest_).imported, 1);
  EXPECT_EQ(read(dest_ + "/pop/deep/er/b.mp3"), "deep");
}

TEST_F(ImportCopy, AnOldDecadeBeyondTheSixMadeAtTheDestination) {
  const QString old = install_.path("temp/work.mdb");
  schema::createDatabase(old, schema::DbFile::Work);
  write(medium_ + "/kelvasto/2010/d.mp2", "d");
  Database::open(old).insert("Tracks", Row{{"Marker", -1}, {"artiest", "D"}, {"titel", "T"}, {"path", "\\kelvasto\\2010\\d.mp2"}});
  importrun::Databases dbs{Database::open(old), install_.open("quarnel.mdb"), install_.open("data.mdb"),
                           install_.open("tagbase.mdb"), Database()};
  // An Old-format run whose 2010 decade folder is made at the destination, and the stored path
  // points there.
  const importrun::Report r = importrun::CatalogueImport(Format::Old, dbs, {medium_, dest_, true}, {}, {}).run();
  EXPECT_EQ(r.imported, 1);
  EXPECT_EQ(read(dest_ + "/2010/d.mp2"), "d");
  EXPECT_EQ(install_.open("quarnel.mdb").scalar("SELECT path FROM Audio").toString(), dest_ + "/2010/d.mp2");
}

TEST_F(ImportCopy, AFileMissingOnTheMediumLeavesItsRowOut) {
  addRow("pop\\gone.mp3");
  const importrun::Report r = run(dest_);
  EXPECT_EQ(r.imported, 0);
  // A problem names the row as "artiest - titel" and says why it failed. The failed row stores no
  // track and leaves nothing at the destination.
  EXPECT_EQ(r.problems, QStringList{QString::fromUtf8("A - T: kopiëren mislukt")});
  EXPECT_EQ(install_.open("quarnel.mdb").scalar("SELECT COUNT(*) FROM Audio").toInt(), 0);
  EXPECT_TRUE(entries(dest_).isEmpty());
}

TEST_F(ImportCopy, AStopLeavesNoCopyOfARowNotReached) {
  sixRows();
  int rows = 0;
  bool sawCopiesAhead = false;
  importrun::Hooks hooks;
  // `status` fires once per row as its turn begins, so `rows` counts the turns begun.
  hooks.status = [&](const QString&) { ++rows; };
  hooks.stopRequested = [&] {
    // At the second row's stop check, the hook waits until later rows' copies wait, then asks to
    // stop. That way the stop must remove copies already made ahead.
    if (rows != 2) return false;
    sawCopiesAhead = waitForCopiesAhead();
    return true;  // Annuleer after the second row
  };
  const importrun::Report r = run(dest_, hooks);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.imported, 2);
  EXPECT_TRUE(sawCopiesAhead) << "the later rows' files were being copied";
  EXPECT_EQ(entries(dest_ + "/pop"), (QStringList{"1.mp3", "2.mp3"}));
  EXPECT_EQ(read(dest_ + "/pop/2.mp3"), QByteArray(64 * 1024, '2'));
  EXPECT_EQ(copiesWaitingIn(dest_ + "/pop"), 0);
}

// Each row's file is put in place from its row's turn on (the status of a
// row is shown as its turn begins), in the rows' order.
TEST_F(ImportCopy, EachRowsFileIsPlacedFromItsTurnOnInTheRowsOrder) {
  sixRows();
  // Records the order in which names appear in the folder, to check that files are placed in the
  // rows' order.
  FolderAppearances appeared(dest_ + "/pop");
  int turn = 0;
  QStringList early;
  importrun::Hooks hooks;
  hooks.status = [&](const QString&) {
    ++turn;
    // When row n's turn begins, files n to 6 must not exist yet. Copies made ahead may only wait
    // as temporary files.
    for (int later = turn; later <= 6; ++later)
      if (QFileInfo::exists(dest_ + QStringLiteral("/pop/%1.mp3").arg(later))) early << QString::number(later);
  };
  const importrun::Report r = run(dest_, hooks);
  EXPECT_EQ(r.imported, 6);
  EXPECT_TRUE(early.isEmpty()) << "placed before their turn: " << early.join(", ").toStdString();
  EXPECT_EQ(appeared.names(), (QStringList{"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3", "6.mp3"}));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(read(dest_ + QStringLiteral("/pop/%1.mp3").arg(i)), QByteArray(64 * 1024, char('0' + i)));
  EXPECT_EQ(copiesWaitingIn(dest_ + "/pop"), 0);
}

// A row whose copy cannot be put in place after its turn (a folder took its
// name meanwhile) is taken back out of its batch: no track, journal row or
// export line; the rows around it are imported.
TEST_F(ImportCopy, ARowWhoseCopyCannotBePlacedIsTakenBackWhole) {
  sixRows();
  bool copiesMade = false;
  importrun::Hooks hooks;
  hooks.status = [&](const QString& text) {
    if (!text.startsWith("Copieert track 1 ")) return;
    // Waits up to 1000 × 5 ms for the copies of all six rows to wait at the target.
    for (int i = 0; i < 1000 && copiesWaitingIn(dest_ + "/pop") < 6; ++i) QThread::msleep(5);
    copiesMade = copiesWaitingIn(dest_ + "/pop") == 6;
    // A non-empty folder now takes the name 3.mp3, so row 3's waiting copy cannot be placed at its
    // turn.
    QDir().mkpath(dest_ + "/pop/3.mp3/in de weg");
  };
  const Database journal = install_.open("quarsync.mdb");
  // The journal is passed as the fifth database, so journal rows are written and can be compared
  // with the stored tracks.
  importrun::Databases dbs{Database::open(work_), install_.open("quarnel.mdb"), install_.open("data.mdb"),
                           install_.open("tagbase.mdb"), journal};
  const importrun::Report r =
      importrun::CatalogueImport(Format::New, dbs, {medium_, dest_, true}, {true, false, install_.exportFolder()}, hooks)
          .run();
  EXPECT_TRUE(copiesMade) << "the later rows' files were copied ahead";
  EXPECT_EQ(r.imported, 5);
  EXPECT_EQ(r.problems, QStringList{QString::fromUtf8("A3 - T: kopiëren mislukt")});
  EXPECT_TRUE(r.fatal.isEmpty()) << r.fatal.toStdString();
  QStringList stored, journalled;
  for (const Row& t : install_.open("quarnel.mdb").rows("SELECT Artiest FROM Audio ORDER BY id")) stored << t.text("Artiest");
  for (const Row& j : journal.rows("SELECT Artiest FROM Audio ORDER BY rowid")) journalled << j.text("Artiest");
  EXPECT_EQ(stored, (QStringList{"A1", "A2", "A4", "A5", "A6"}));
  EXPECT_EQ(journalled, stored);
  const QString log = QString::fromUtf8(read(install_.exportFolder() + "/quarnelexport.log"));
  // Each exported row ends its line with CRLF: five rows, five line ends.
  EXPECT_EQ(log.count("\r\n"), 5);
  EXPECT_FALSE(log.contains(";A3;"));
  EXPECT_TRUE(QFileInfo(dest_ + "/pop/3.mp3").isDir());
  EXPECT_EQ(copiesWaitingIn(dest_ + "/pop"), 0);
}

TEST_F(ImportCopy, ARunEndedByTheDatabaseLeavesNoCopyOfALaterRow) {
  sixRows();
  // The trigger refuses the third row's insert, which ends the run with that message as fatal.
  install_.open("quarnel.mdb")
      .exec("CREATE TRIGGER refuse BEFORE INSERT ON Audio WHEN NEW.Artiest = 'A3' BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
  importrun::Hooks hooks;
  bool sawCopiesAhead = false;
  hooks.status = [&](const QString& text) {
    if (text.startsWith("Copieert track 3 ")) sawCopiesAhead = waitForCopiesAhead();
  };
  const importrun::Report r = run(dest_, hooks);
  EXPECT_TRUE(r.fatal.contains("geweigerd")) << r.fatal.toStdString();
  EXPECT_EQ(r.imported, 2);
  EXPECT_TRUE(sawCopiesAhead);
  const QStringList left = entries(dest_ + "/pop");
  // Copies of rows 4 to 6 were made ahead; none may be left once the run ends.
  for (const char* later : {"4.mp3", "5.mp3", "6.mp3"}) EXPECT_FALSE(left.contains(later)) << later;
  EXPECT_EQ(copiesWaitingIn(dest_ + "/pop"), 0);
}

// --- Progress past the 16-bit counters ---

TEST(ImportProgress, MoreThan32767MarkedRowsStillShowTheirCountAndProgress) {
  // 32770 marked rows, three past 32767, the largest count a signed 16-bit value holds.
  TempInstall install;
  const QString work = install.path("temp/work.mdb");
  schema::createDatabase(work, schema::DbFile::Work);
  const Database db = Database::open(work);
  constexpr int kRows = 32770;
  db.transaction([&] {
    // Every path is NULL, so each row is refused as ongeldig pad and no file is touched. The title
    // is the row's number.
    const Database::Statement add = db.prepare("INSERT INTO Tracks (Marker, artiest, titel, path) VALUES (-1, 'A', ?, NULL)");
    for (int i = 0; i < kRows; ++i) add.exec({QString::number(i)});
  });
  QList<qint32> passes;
  QString lastStatus;
  qint32 lastDone = 0;
  importrun::Hooks hooks;
  hooks.passStarted = [&](qint32 n) { passes << n; };
  hooks.status = [&](const QString& s) { lastStatus = s; };
  hooks.rowDone = [&](qint32 d) { lastDone = d; };
  importrun::Databases dbs{db, install.open("quarnel.mdb"), install.open("data.mdb"), install.open("tagbase.mdb"), {}};
  // The copy flag is false, so the medium and destination folders are not created.
  const importrun::Report r =
      importrun::CatalogueImport(Format::Old, dbs, {install.path("medium"), install.path("dest"), false}, {}, hooks).run();
  // Progress reports one pass with all 32770 rows, then one with 0.
  EXPECT_EQ(passes, (QList<qint32>{kRows, 0}));
  EXPECT_EQ(lastStatus, "Copieert track 32770 van 32770 tracks");
  EXPECT_EQ(lastDone, kRows);
  // A row without a path is refused, and named.
  EXPECT_EQ(r.problems.size(), kRows);
  EXPECT_EQ(r.problems.first(), "A - 0: ongeldig pad");
  EXPECT_EQ(r.imported, 0);
}

// --- Batches: several rows per commit ---

// Old-format rows, database only, every one of them valid.
class ImportBatches : public ::testing::Test {
 protected:
  // Six valid Old-format rows with paths under \kelvasto\1980. The copy flag is false in run, so
  // only the databases and the export are written.
  void SetUp() override {
    const QString path = install_.path("temp/work.mdb");
    schema::createDatabase(path, schema::DbFile::Work);
    work_ = Database::open(path);
    for (int i = 1; i <= 6; ++i)
      work_.insert(catalogue::newTracksTable(Format::Old),
                   Row{{"Marker", -1}, {"artiest", QStringLiteral("Artiest %1").arg(i)}, {"titel", "Titel"},
                       {"path", QStringLiteral("\\kelvasto\\1980\\t%1.mp2").arg(i)}, {"jaartal", 1985}});
    QDir().mkpath(install_.path("medium"));
    QDir().mkpath(install_.path("dest"));
  }
  importrun::Report run(const importrun::Hooks& hooks) {
    // tracks_ and journal_ are the fixture's own connections, so the hooks can ask whether a batch
    // is open on them.
    importrun::Databases dbs{work_, tracks_, install_.open("data.mdb"), install_.open("tagbase.mdb"), journal_};
    return importrun::CatalogueImport(Format::Old, dbs, {install_.path("medium"), install_.path("dest"), false},
                                      {true, false, install_.exportFolder()}, hooks)
        .run();
  }
  // What another program sees.
  QStringList stored() const {
    // Reads through a connection of its own, so only rows already committed are seen.
    QStringList out;
    for (const Row& r : install_.open("quarnel.mdb").rows("SELECT Artiest FROM Audio ORDER BY id")) out << r.text("Artiest");
    return out;
  }
  int count(const QString& file, const QString& sql) const { return install_.open(file).scalar(sql).toInt(); }
  int exportLines() const { return QString::fromUtf8(read(install_.exportFolder() + "/quarnelexport.log")).count("\r\n"); }

  TempInstall install_;
  Database work_;
  // Members are initialised in declaration order, so install_ exists before tracks_ and journal_
  // open its files.
  Database tracks_ = install_.open("quarnel.mdb");
  Database journal_ = install_.open("quarsync.mdb");
};

TEST_F(ImportBatches, AStopWithinABatchKeepsTheRowsBeforeItAndInputComesOnlyWithNothingOpen) {
  int handled = 0, repaints = 0;
  QStringList faults;
  importrun::Hooks hooks;
  hooks.status = [&](const QString&) { ++handled; };
  hooks.repaint = [&] { ++repaints; };
  // Input may be taken only while neither connection has a transaction open.
  hooks.yield = [&] {
    if (tracks_.inTransaction() || journal_.inTransaction()) faults << "input taken within a batch";
  };
  // A row shown as done is stored, for every other program too.
  hooks.rowDone = [&](qint32 done) {
    // By the time a row is reported done, a separate connection must already see it stored.
    if (stored().size() != done) faults << QStringLiteral("%1 shown done, %2 stored").arg(done).arg(stored().size());
  };
  // The third status call begins the third row's turn. The result shows that row is still imported
  // before the stop takes effect.
  hooks.stopRequested = [&] { return handled == 3; };  // Annuleer after the third row
  const importrun::Report r = run(hooks);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(r.fatal.isEmpty());
  EXPECT_EQ(r.imported, 3);
  EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
  EXPECT_GT(repaints, 0);  // the rows were in one open batch
  EXPECT_EQ(stored(), (QStringList{"Artiest 1", "Artiest 2", "Artiest 3"}));
  EXPECT_EQ(count("quarsync.mdb", "SELECT COUNT(*) FROM Audio"), 3);
  EXPECT_EQ(count("tagbase.mdb", "SELECT COUNT(*) FROM Tracks"), 3);
  EXPECT_EQ(exportLines(), 3);
}

// Refused before it writes anything, or after its row, its index entries and
// a write of its own trigger are in: either way nothing of it stays.
struct Refusal {
  const char* name;
  // SQL run on quarnel.mdb before the run to refuse the third row.
  const char* trigger;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class ImportBatchRefusal : public ImportBatches, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportBatchRefusal, ARowRefusedWithinABatchLeavesNothingOfItselfAndKeepsTheRowsBeforeIt) {
  // The Aside table gives the AFTER trigger a write of its own, which must be gone along with the
  // refused row.
  tracks_.exec("CREATE TABLE Aside (x INTEGER)");
  tracks_.exec(GetParam().trigger);
  const importrun::Report r = run({});
  // A track the database refuses ends the run; what the batch stored before it stays.
  EXPECT_TRUE(r.fatal.contains("geweigerd")) << r.fatal.toStdString();
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(stored(), (QStringList{"Artiest 1", "Artiest 2"}));
  EXPECT_EQ(count("quarnel.mdb", "SELECT COUNT(*) FROM Aside"), 0);
  EXPECT_EQ(install_.open("quarnel.mdb").scalar("PRAGMA integrity_check").toString(), "ok");
  EXPECT_EQ(count("quarsync.mdb", "SELECT COUNT(*) FROM Audio"), 2);
  EXPECT_EQ(count("quarsync.mdb", "SELECT COUNT(*) FROM Audio WHERE Artiest = 'Artiest 3'"), 0);
  // Its TAG code was taken back with it: A1 and A2 only, no gap and no third code.
  EXPECT_EQ(count("tagbase.mdb", "SELECT COUNT(*) FROM Tracks"), 2);
  // The highest TAG code is 2, so the refused row's code was taken back with it.
  EXPECT_EQ(count("tagbase.mdb", "SELECT MAX(TagNum) FROM Tracks"), 2);
  EXPECT_EQ(exportLines(), 2);
  // The run leaves no transaction open on the fixture's quarnel.mdb connection.
  EXPECT_FALSE(tracks_.inTransaction());
}

// Both triggers refuse the row 'Artiest 3'. The first refuses before its insert, the second after
// its row and index entries are written.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ImportBatchRefusal,
    ::testing::Values(Refusal{"BeforeItsWrites", "CREATE TRIGGER refuse BEFORE INSERT ON Audio WHEN NEW.Artiest = "
                                                 "'Artiest 3' BEGIN SELECT RAISE(ABORT, 'geweigerd'); END"},
                      Refusal{"AfterItsRowAndIndexes",
                              "CREATE TRIGGER refuse AFTER INSERT ON Audio WHEN NEW.Artiest = 'Artiest 3' "
                              "BEGIN INSERT INTO Aside VALUES (1); SELECT RAISE(ABORT, 'geweigerd'); END"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
