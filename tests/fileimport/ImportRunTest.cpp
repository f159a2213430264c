// The import run, started in the window as a user starts it: the rows it
// stores, the lists it completes, the copies, the stop and the end.
#include "ImportFixture.h"

#include "CaseNames.h"
#include "sound/SoundLength.h"
#include "TagFiles.h"
#include "WavFile.h"
#include "data/Outbox.h"
#include "fileimport/ImportRun.h"
#include "fileimport/InfoAhead.h"
#include "core/FileCopy.h"
#include "core/Settings.h"
#include "fileimport/SoundFolder.h"
#include "widgets/WindowRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <sys/stat.h>

namespace {

bool enabled(QPushButton* b) { return b && b->isEnabled(); }

// The 50 columns an imported track is stored with, and their values as a user
// expects them for the wizard's defaults (StepThree) and a track of the
// given performer, title, path, year and length.
QList<std::pair<QString, QVariant>> expectedColumns(const QString& artiest, const QString& titel, const QString& path,
                                                    int year, const QVariant& jaarcat, qint64 ms, const QString& type,
                                                    const QString& trackId, int tracknr, const QString& genre = "Pop") {
  QList<std::pair<QString, QVariant>> c = {
      {"cdrom", 0},          {"cdrombackup", 0},     {"Artiest", artiest},  {"Titel", titel},
      {"Componist", "-"},    {"path", path},         {"Jaartal", year},     {"Jaarcat", jaarcat},
      {"Taal", "Nederlands"}, {"Tempo", "Medium"},   {"Genre", genre},      {"LengteMin", ms / 60000},
      {"LengteSec", (ms % 60000) / 1000}, {"Intro", 0}, {"Cue", 0},         {"Outtro", 0},
      {"OuttroMix", 1500},   {"Type", type},         {"Uren", 72},          {"Marker", 0},
      {"TrackID", trackId},  {"tracknr", tracknr}};
  for (const char* flag : {"Nonstop", "Live", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11",
                           "M12", "VM", "NM", "AV", "NA", "MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "Opener",
                           "AfterPromo"})
    c.append({flag, -1});
  return c;  // 49 with "import", checked apart
}

void expectColumns(const Row& row, const QList<std::pair<QString, QVariant>>& want, const char* which) {
  for (const auto& [column, value] : want) {
    if (value.isNull())
      EXPECT_TRUE(row.isNull(column)) << which << " " << column.toStdString();
    else
      EXPECT_EQ(row.value(column).toString(), value.toString()) << which << " " << column.toStdString();
  }
}

QDateTime importTime(const Row& r) { return QDateTime::fromString(r.text("import"), Qt::ISODate); }

TEST_F(AudioImportFixture, ARunStoresTrackAndJournalRowsNumberedAfterTheStoredOnes) {
  withJournal("AutoExport=1\r\n");
  addTrack(Row{{"Artiest", "BESTAAND"}, {"Titel", "EEN"}, {"tracknr", 9}});
  addTrack(Row{{"Artiest", "BESTAAND"}, {"Titel", "TWEE"}, {"tracknr", 5}});
  install_->open("tagbase.mdb").insert("Tracks", Row{{"TagAlfa", "A"}, {"TagNum", 3}});
  install_->open("data.mdb").insert("Uitvoerder", Row{{"Uitvoerder", "abba"}});
  const QString src = folder("bron");
  ASSERT_TRUE(writeWav(src + "/zz top - la grange.wav", 125500 * 8, 8000, 1));
  wav("bron", "Abba - Waterloo.wav", 1500);

  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  walkToStart(false, src);
  ASSERT_EQ(step(), 5);
  start();
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);
  EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join(" | ").toStdString();

  const QList<Row> rows = tracks();
  ASSERT_EQ(rows.size(), 4);
  const QList<Row> journal = journalRows();
  ASSERT_EQ(journal.size(), 2);
  const QList<std::pair<QString, QVariant>> want[] = {
      expectedColumns("ABBA", "WATERLOO", src + "/Abba - Waterloo.wav", 1999, 90, 1500, "SAFE", "TA4", 10),
      expectedColumns("ZZ TOP", "LA GRANGE", src + "/zz top - la grange.wav", 1999, 90, 125500, "SAFE", "TZ1", 11)};
  for (int i = 0; i < 2; ++i) {
    expectColumns(rows[2 + i], want[i], "track");
    expectColumns(journal[i], want[i], "journal");
    EXPECT_EQ(journal[i].integer("Action"), 1);
    EXPECT_EQ(journal[i].text("import"), rows[2 + i].text("import"));
    EXPECT_GE(importTime(rows[2 + i]), before);
    EXPECT_LE(importTime(rows[2 + i]), after);
    // The journal row is the stored track whole: the columns the table gave
    // a value by default (play counter, hour flags ...) carry it too.
    const Row& t = rows[2 + i];
    for (int c = 0; c < t.size(); ++c) {
      const QString column = t.columns()[c];
      if (column == "id") continue;
      EXPECT_EQ(journal[i].isNull(column), t.at(c).isNull()) << column.toStdString();
      EXPECT_EQ(journal[i].value(column).toString(), t.at(c).toString()) << column.toStdString();
    }
    EXPECT_EQ(journal[i].integer("H0"), 0);
  }
  EXPECT_EQ(exportLines(), (QStringList{"TA4;ABBA;WATERLOO;" + src + ";Abba - Waterloo.wav",
                                        "TZ1;ZZ TOP;LA GRANGE;" + src + ";zz top - la grange.wav"}));
  EXPECT_EQ(tagRows().size(), 3);

  // Every name the tracks store stands in its list once, the performers upper-cased.
  EXPECT_EQ(names("Uitvoerder", "Uitvoerder"), (QStringList{"abba", "ZZ TOP"}));
  EXPECT_EQ(names("Genres", "Genre"), QStringList{"Pop"});
  EXPECT_EQ(names("Talen", "Taal"), QStringList{"Nederlands"});
  EXPECT_EQ(names("Tempos", "Tempo"), QStringList{"Medium"});

  // The normal end: only Finish is left.
  EXPECT_EQ(control<QLineEdit>("txtDest")->text(), src + "/");
  EXPECT_EQ(control<QLabel>("lblBronBestand")->text(), "KLAAR !");
  EXPECT_EQ(control<QLabel>("lblDoelbestand")->text(), " ");
  EXPECT_EQ(control<QLCDNumber>("ledAantal")->intValue(), 0);
  EXPECT_EQ(control<QProgressBar>("barAantal")->value(), 2);
  EXPECT_TRUE(enabled(wizardButton("cmdFinish")));
  for (const char* off : {"cmdBack", "cmdNext", "cmdCancel"}) EXPECT_FALSE(enabled(wizardButton(off))) << off;
  EXPECT_FALSE(enabled(control<QPushButton>("cmdStart")));
  EXPECT_FALSE(enabled(control<QPushButton>("cmdStop")));
}

TEST_F(AudioImportFixture, ACopiedMpegFileWithALateTagYearHasNoYearCategoryAnywhere) {
  withJournal("AutoExport=1\r\nLongExport=1\r\n");
  const QString path = mp3("mp3", "naam - titel.mp3");
  ASSERT_TRUE(tagMp3(path, TestTags{"Toekomst", "Later", "Synthpop", 2031}));
  const qint64 ms = sound::lengthMs(path).value_or(-1);
  ASSERT_GT(ms, 0);
  const QString dest = folder("doel");
  walkToStart(true, folder("mp3"), {}, dest);
  ASSERT_EQ(step(), 5);
  start();

  const QList<Row> rows = tracks();
  ASSERT_EQ(rows.size(), 1);
  const auto want = expectedColumns("TOEKOMST", "LATER", dest + "/naam - titel.mp3", 2031, QVariant(), ms, "SAFE",
                                    "TT1", 1, "Synthpop");
  expectColumns(rows[0], want, "track");
  ASSERT_EQ(journalRows().size(), 1);
  expectColumns(journalRows()[0], want, "journal");
  EXPECT_EQ(exportLines(), QStringList{QStringLiteral("TT1;TOEKOMST;LATER;%1;naam - titel.mp3;2031;;Nederlands;Medium;Synthpop;%2;%3")
                                           .arg(dest)
                                           .arg(ms / 60000)
                                           .arg((ms % 60000) / 1000)});
  EXPECT_TRUE(QFile::exists(dest + "/naam - titel.mp3"));
  EXPECT_EQ(names("Genres", "Genre"), QStringList{"Synthpop"});
  // The copy was offered for deletion and kept on No.
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, "Mogen de ge-importeerde bestanden uit de bron-map verwijderd worden ?");
  EXPECT_EQ(messages_->asked()[0].title, "Bestanden wissen");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Question);
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(AudioImportFixture, NamesAreOutsideTextStoredAndWrittenAsTheyAre) {
  configure("AutoExport=1\r\nSynchro=0\r\n");
  wav("bron", "AC\\DC - 100% \"Live\" it's_1.wav");
  const QString dest = folder("doel/sub");
  walkToStart(false, folder("bron"), {}, dest + "/");
  start();
  const QList<Row> rows = tracks();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].text("Artiest"), "AC\\DC");
  EXPECT_EQ(rows[0].text("Titel"), "100% \"LIVE\" IT'S_1");
  EXPECT_EQ(rows[0].text("path"), dest + "/AC\\DC - 100% \"Live\" it's_1.wav");
  EXPECT_EQ(exportLines(), QStringList{"TA1;AC\\DC;100% \"LIVE\" IT'S_1;" + dest + ";AC\\DC - 100% \"Live\" it's_1.wav"});
  EXPECT_TRUE(QFile::exists(dest + "/AC\\DC - 100% \"Live\" it's_1.wav"));
  EXPECT_TRUE(journalRows().isEmpty());
}

// A file whose name an older system wrote in Latin-1 (not UTF-8) is listed,
// shown and imported like any other, under its readable name, which opens it.
struct Latin1Case {
  const char* name;
  bool copy;
};
void PrintTo(const Latin1Case& c, std::ostream* os) { *os << c.name; }

class Latin1Names : public AudioImportFixture, public ::testing::WithParamInterface<Latin1Case> {};

TEST_P(Latin1Names, AreListedShownImportedAndStoredUnderANameThatOpens) {
  const Latin1Case& c = GetParam();
  withJournal("AutoExport=1\r\n");
  const QString src = folder("bron");
  wav("bron", "Abba - Waterloo.wav");
  const QByteArray raw = QFile::encodeName(src) + "/Caf\xe9 - Latin.wav";
  ASSERT_EQ(::rename(QFile::encodeName(wav("bron", "tmp.wav", 2500)).constData(), raw.constData()), 0);
  const QString readable = QString::fromUtf8("Café - Latin.wav");
  const QString dest = c.copy ? folder("doel") : src;

  walkToStart(false, src, {}, c.copy ? dest : QString());
  ASSERT_EQ(step(), 5);
  EXPECT_EQ(listedFiles(), (QStringList{"Abba - Waterloo.wav", readable}));
  EXPECT_EQ(control<QLabel>("lblAantalWav")->text(), "Aantal gevonden bestanden : 2");
  EXPECT_EQ(control<QLCDNumber>("ledAantal")->intValue(), 2);
  if (c.copy) messages_->answer(msg::Answer::Yes).answer(msg::Answer::Ok);
  start();

  const QList<Row> rows = tracks();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].text("Artiest"), QString::fromUtf8("CAFÉ"));
  EXPECT_EQ(rows[1].text("Titel"), "LATIN");
  EXPECT_EQ(rows[1].text("path"), dest + "/" + readable);
  EXPECT_EQ(sound::lengthMs(rows[1].text("path")).value_or(-1), 2500);  // the stored path opens the file
  ASSERT_EQ(journalRows().size(), 2);
  EXPECT_EQ(journalRows()[1].text("path"), rows[1].text("path"));
  EXPECT_EQ(exportLines().value(1), "TC1;CAFÉ;LATIN;" + dest + ";" + readable);
  // The Latin-1 name is gone: renamed in place, or deleted after its copy.
  struct stat st {};
  EXPECT_NE(::lstat(raw.constData(), &st), 0);
  if (c.copy) {
    EXPECT_EQ(messages_->texts(), (QStringList{"Mogen de ge-importeerde bestanden uit de bron-map verwijderd worden ?",
                                               "Bestanden zijn gewist"}));
    EXPECT_TRUE(QDir(src).entryList(QDir::Files).isEmpty());  // the source went by its own bytes
  } else {
    EXPECT_TRUE(messages_->asked().empty()) << messages_->texts().join(" | ").toStdString();
    EXPECT_EQ(QDir(src).entryList(QDir::Files, QDir::Name), (QStringList{"Abba - Waterloo.wav", readable}));
  }
}

INSTANTIATE_TEST_SUITE_P(Run, Latin1Names,
                         ::testing::Values(Latin1Case{"left in place", false}, Latin1Case{"copied", true}),
                         ReadableName());

// Left in place, a Latin-1 name is never renamed over another file: when its
// readable spelling is taken, the file stays as it is and is not imported.
TEST_F(AudioImportFixture, ALatin1NameWhoseReadableSpellingIsTakenStaysAsItIs) {
  const QString src = folder("bron");
  wav("bron", QString::fromUtf8("Café - Latin.wav"), 1500);
  const QByteArray raw = QFile::encodeName(src) + "/Caf\xe9 - Latin.wav";
  ASSERT_EQ(::rename(QFile::encodeName(wav("bron", "tmp.wav", 2500)).constData(), raw.constData()), 0);
  walkToStart(false, src);
  ASSERT_EQ(step(), 5);
  messages_->answer(msg::Answer::Yes).answer(msg::Answer::Ok);  // a second CAFÉ - LATIN: import it all the same
  start();
  EXPECT_EQ(messages_->texts(),
            (QStringList{QString::fromUtf8("Café met Latin Zit reeds in de database, toch importeren ?"),
                         "Aantal bestanden dat niet ge-importeerd kon worden : 1"}));
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(tracks()[0].integer("LengteSec"), 1);  // the file that had the name already
  struct stat st {};
  EXPECT_EQ(::lstat(raw.constData(), &st), 0) << "the Latin-1 file stays under its own name";
  EXPECT_EQ(sound::lengthMs(src + QString::fromUtf8("/Café - Latin.wav")).value_or(-1), 1500);
}

TEST_F(AudioImportFixture, ADamagedFileImportsWithoutTagOrLengthNeverTheFileBefore) {
  withJournal("AutoExport=1\r\nLongExport=1\r\n");
  const QString good = mp3("mp3", "a - eerste.mp3");
  ASSERT_TRUE(tagMp3(good, TestTags{"Tag Artiest", "Tag Titel", "Rock", 1975}));
  QFile damaged(folder("mp3") + "/b - tweede.mp3");
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(QByteArray(8192, '\x33'));
  damaged.close();
  StepThree noHours;
  noHours.hours = QStringLiteral("40000");  // too large to be written
  walkToStart(true, folder("mp3"), noHours);
  start();
  const QList<Row> rows = tracks();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].text("Artiest"), "TAG ARTIEST");
  EXPECT_GT(rows[0].integer("LengteSec"), 0);
  EXPECT_EQ(rows[1].text("Artiest"), "B");
  EXPECT_EQ(rows[1].text("Titel"), "TWEEDE");
  EXPECT_EQ(rows[1].text("Genre"), "Pop");
  EXPECT_EQ(rows[1].integer("Jaartal"), 1999);
  EXPECT_EQ(rows[1].integer("LengteMin"), 0);
  EXPECT_EQ(rows[1].integer("LengteSec"), 0);
  // Its journal row and long export line say what the track holds: the
  // table's 0 for the length it could not read and the hours not typed.
  const QList<Row> journal = journalRows();
  ASSERT_EQ(journal.size(), 2);
  for (const char* column : {"LengteMin", "LengteSec", "Uren"}) {
    EXPECT_FALSE(journal[1].isNull(column)) << column;
    EXPECT_EQ(journal[1].integer(column), rows[1].integer(column)) << column;
  }
  const QStringList lines = exportLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(";0;0")) << lines[1].toStdString();
}

// --- Duplicates ---

struct DuplicateCase {
  const char* name;
  QString storedArtiest, storedTitel, fileName;
  std::optional<msg::Answer> answer;  // none: no question expected
  QString question;
  bool imported;
};
void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class Duplicates : public AudioImportFixture, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(Duplicates, AreImportedOnlyWhenTheUserAgrees) {
  const DuplicateCase& c = GetParam();
  withJournal("AutoExport=1\r\n");
  addTrack(Row{{"Artiest", c.storedArtiest}, {"Titel", c.storedTitel}, {"tracknr", 1}});
  wav("bron", c.fileName);
  walkToStart(false, folder("bron"), StepThree{.genre = "Nieuw"});
  if (c.answer) messages_->answer(*c.answer);
  start();

  if (c.answer) {
    ASSERT_EQ(messages_->asked().size(), 1u);
    const msg::Asked& a = messages_->asked()[0];
    EXPECT_EQ(a.text, c.question);
    EXPECT_EQ(a.title, "Track reeds in database");
    EXPECT_EQ(a.icon, msg::Icon::Question);
    EXPECT_EQ(a.buttons, msg::Buttons::YesNo);
  } else {
    EXPECT_TRUE(messages_->asked().empty());
  }
  const int added = c.imported ? 1 : 0;
  EXPECT_EQ(tracks().size(), 1 + added);
  EXPECT_EQ(journalRows().size(), added);
  EXPECT_EQ(tagRows().size(), added);
  EXPECT_EQ(exportLines().size(), added);
  EXPECT_EQ(names("Genres", "Genre"), QStringList{"Nieuw"});  // the entries stay either way
  EXPECT_EQ(control<QLCDNumber>("ledAantal")->intValue(), 0);
  EXPECT_EQ(control<QProgressBar>("barAantal")->value(), 1);
}

const DuplicateCase kDuplicates[] = {
    {"declined", "ABBA", "WATERLOO", "abba - Waterloo.wav", msg::Answer::No,
     "abba met Waterloo Zit reeds in de database, toch importeren ?", false},
    {"accepted", "ABBA", "WATERLOO", "Abba - waterloo.wav", msg::Answer::Yes,
     "Abba met waterloo Zit reeds in de database, toch importeren ?", true},
    {"quotes", "O\"NEIL", "IT'S \"OK\"", "o\"Neil - It's \"ok\".wav", msg::Answer::No,
     "o\"Neil met It's \"ok\" Zit reeds in de database, toch importeren ?", false},
    {"underscore is no wildcard", "AXB", "T", "A_B - T.wav", std::nullopt, {}, true},
    {"percent is no wildcard", "AB", "TITEL", "A% - Titel.wav", std::nullopt, {}, true},
    {"same title of another performer", "ABBA", "WATERLOO", "Abba2 - Waterloo.wav", std::nullopt, {}, true},
    {"no separator gives Onbekend", "ONBEKEND", "ONBEKEND", "zonder scheiding.wav", msg::Answer::No,
     "Onbekend met Onbekend Zit reeds in de database, toch importeren ?", false},
};
INSTANTIATE_TEST_SUITE_P(Run, Duplicates, ::testing::ValuesIn(kDuplicates), ReadableName());

// --- Copies and the deletion at the end ---

struct CopyCase {
  const char* name;
  bool folderInTheWay;     // a folder at the destination of the second file
  bool readOnlySecond;     // the second source cannot be deleted
  msg::Answer deletion;
  QStringList messages;    // after the run, in order
  QStringList sourcesLeft;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyRuns : public AudioImportFixture, public ::testing::WithParamInterface<CopyCase> {};

const QString kNotImported = QStringLiteral("Aantal bestanden dat niet ge-importeerd kon worden : 1");
const QString kDelete = QStringLiteral("Mogen de ge-importeerde bestanden uit de bron-map verwijderd worden ?");
const QString kReadOnly = QStringLiteral("Bestanden zijn Alleen-Lezen, kunnen niet automatisch gewist worden");
const QString kDeleted = QStringLiteral("Bestanden zijn gewist");

TEST_P(CopyRuns, CopyImportAndDeleteOnlyWhatWasImported) {
  const CopyCase& c = GetParam();
  withJournal("AutoExport=1\r\n");
  const QStringList files{"a - een.wav", "b - twee.wav", "c - drie.wav"};
  for (const QString& f : files) wav("bron", f);
  const QString src = folder("bron"), dest = folder("doel");
  if (c.folderInTheWay) folder("doel/b - twee.wav");
  if (c.readOnlySecond) QFile::setPermissions(src + "/b - twee.wav", QFile::ReadOwner | QFile::ReadOther);
  walkToStart(false, src, {}, dest);
  if (c.folderInTheWay) messages_->answer(msg::Answer::Ok);
  messages_->answer(c.deletion).answer(msg::Answer::Ok);
  start();

  EXPECT_EQ(messages_->texts(), c.messages);
  const int imported = c.folderInTheWay ? 2 : 3;
  EXPECT_EQ(tracks().size(), imported);
  EXPECT_EQ(journalRows().size(), imported);
  EXPECT_EQ(tagRows().size(), imported);
  EXPECT_EQ(exportLines().size(), imported);
  for (const Row& r : tracks()) EXPECT_TRUE(QFile::exists(r.text("path"))) << r.text("path").toStdString();
  if (c.folderInTheWay) EXPECT_TRUE(QFileInfo(dest + "/b - twee.wav").isDir());
  QStringList left = QDir(src).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(left, c.sourcesLeft);
  EXPECT_TRUE(enabled(wizardButton("cmdFinish")));
}

const CopyCase kCopies[] = {
    {"deleted", false, false, msg::Answer::Yes, {kDelete, kDeleted}, {}},
    {"kept", false, false, msg::Answer::No, {kDelete}, {"a - een.wav", "b - twee.wav", "c - drie.wav"}},
    {"folder in the way", true, false, msg::Answer::Yes, {kNotImported, kDelete, kDeleted}, {"b - twee.wav"}},
    {"read only source stops the deletion", false, true, msg::Answer::Yes, {kDelete, kReadOnly},
     {"b - twee.wav", "c - drie.wav"}},
};
INSTANTIATE_TEST_SUITE_P(Run, CopyRuns, ::testing::ValuesIn(kCopies), ReadableName());

TEST_F(AudioImportFixture, ATrackRowTheDatabaseRefusesLeavesNothingOfItsFile) {
  withJournal("AutoExport=1\r\n");
  install_->open("quarnel.mdb")
      .exec("CREATE TRIGGER weiger BEFORE INSERT ON Audio WHEN NEW.Artiest = 'GEWEIGERD' "
            "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
  for (const QString& f : {"a - een.wav", "Geweigerd - twee.wav", "c - drie.wav"}) wav("bron", f);
  const QString src = folder("bron");
  walkToStart(false, src, {}, folder("doel"));
  messages_->answer(msg::Answer::Ok).answer(msg::Answer::Yes).answer(msg::Answer::Ok);
  start();

  EXPECT_EQ(messages_->texts(), (QStringList{kNotImported, kDelete, kDeleted}));
  EXPECT_EQ(messages_->asked()[0].title, "Importeren van geluidsbestanden");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  const QList<Row> rows = tracks();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].integer("tracknr"), 1);
  EXPECT_EQ(rows[1].integer("tracknr"), 2);  // no number was used up
  QStringList codes;
  for (const Row& r : tagRows()) codes << r.text("TagAlfa") + r.text("TagNum");
  EXPECT_EQ(codes, (QStringList{"A1", "C1"}));  // no Tracks row for the refused track
  EXPECT_EQ(journalRows().size(), 2);
  EXPECT_EQ(exportLines().size(), 2);
  EXPECT_FALSE(names("Uitvoerder", "Uitvoerder").contains("GEWEIGERD"));  // its name went with it
  EXPECT_EQ(QDir(src).entryList(QDir::Files), QStringList{"Geweigerd - twee.wav"});  // never offered for deletion
}

// --- Stop, close and Finish ---

class StopDuringARun : public AudioImportFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(StopDuringARun, EndsItAfterTheFileAtHand) {
  const bool copy = GetParam();
  for (const QString& f : {"a - een.wav", "b - twee.wav", "c - drie.wav"}) wav("bron", f);
  walkToStart(false, folder("bron"), {}, copy ? folder("doel") : QString());
  QTimer::singleShot(0, window_, [this] { click("cmdStop"); });  // at the run's first yield
  start();
  EXPECT_EQ(tracks().size(), 1);
  if (copy) {
    // The later files' copies made ahead are gone: only the file at hand.
    EXPECT_EQ(QDir(folder("doel")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
              QStringList{"a - een.wav"});
    EXPECT_EQ(copiesWaitingIn(folder("doel")), 0);
  }
  EXPECT_TRUE(messages_->asked().empty());
  EXPECT_EQ(control<QLCDNumber>("ledAantal")->intValue(), 2);
  EXPECT_NE(control<QLabel>("lblBronBestand")->text(), "KLAAR !");
  EXPECT_FALSE(enabled(wizardButton("cmdFinish")));
  EXPECT_FALSE(enabled(wizardButton("cmdBack")));
  EXPECT_TRUE(enabled(wizardButton("cmdCancel")));
  EXPECT_FALSE(enabled(control<QPushButton>("cmdStart")));
  EXPECT_TRUE(enabled(control<QPushButton>("cmdStop")));
}
INSTANTIATE_TEST_SUITE_P(Run, StopDuringARun, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "copying" : "leaving_in_place"); });

TEST_F(AudioImportFixture, CancelDuringARunStopsItAndThenCloses) {
  for (const QString& f : {"a - een.wav", "b - twee.wav", "c - drie.wav"}) wav("bron", f);
  walkToStart(false, folder("bron"), {}, folder("doel"));
  QTimer::singleShot(0, window_, [this] { click("cmdCancel"); });
  start();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmAudioImport"));
  window_ = nullptr;
  EXPECT_EQ(tracks().size(), 1);
  EXPECT_TRUE(messages_->asked().empty());
}

TEST_F(AudioImportFixture, TheCloseBoxDuringARunStopsItAndThenCloses) {
  for (const QString& f : {"a - een.wav", "b - twee.wav"}) wav("bron", f);
  walkToStart(false, folder("bron"));
  QTimer::singleShot(0, window_, [this] { window_->close(); });
  start();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmAudioImport"));
  window_ = nullptr;
  EXPECT_EQ(tracks().size(), 1);
}

struct FinishCase {
  const char* name;
  const char* option;
  QString type;
  QString message;  // empty: none
};
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class FinishAfterARun : public AudioImportFixture, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishAfterARun, TellsWhereTheTracksAreAndCloses) {
  const FinishCase& c = GetParam();
  wav("bron", "a - een.wav");
  walkToStart(false, folder("bron"), StepThree{.category = c.option});
  start();
  click("cmdFinish");
  ASSERT_EQ(tracks().size(), 1);
  EXPECT_EQ(tracks()[0].text("Type"), c.type);
  if (c.message.isEmpty()) {
    EXPECT_TRUE(messages_->asked().empty());
  } else {
    ASSERT_EQ(messages_->asked().size(), 1u);
    EXPECT_EQ(messages_->asked()[0].text, c.message);
    EXPECT_EQ(messages_->asked()[0].title, "Import voltooid");
    EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Information);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(WindowRegistry::instance().isLoaded("frmAudioImport"));
  window_ = nullptr;
}

const FinishCase kFinishes[] = {
    {"hits", "optHits", "HITS", "Importeren van geluidsbestanden is voltooid, U vindt de bestanden bij de Hits"},
    {"classics", "optClass", "NORM", "Importeren van geluidsbestanden is voltooid, U vindt de bestanden bij de Classics"},
    {"bewaartracks", "OptSafe", "SAFE", {}},
};
INSTANTIATE_TEST_SUITE_P(Run, FinishAfterARun, ::testing::ValuesIn(kFinishes), ReadableName());

TEST_F(AudioImportFixture, AFileGoneSinceItWasListedIsNotImported) {
  wav("bron", "a - een.wav");
  const QString src = folder("bron");
  walkToStart(false, src, {}, folder("doel"));
  QFile::remove(src + "/a - een.wav");  // gone after it was listed
  messages_->answer(msg::Answer::Ok).answer(msg::Answer::Yes).answer(msg::Answer::Ok);
  start();
  EXPECT_EQ(messages_->texts(), (QStringList{kNotImported, kDelete, kDeleted}));
  EXPECT_TRUE(tracks().isEmpty());
  EXPECT_TRUE(tagRows().isEmpty());
}

// --- Copies made ahead ---

// The run itself in copy mode (the window's run without the window), with
// its display hooks, so that a test sees each file's turn.
class CopyAheadRun : public AudioImportFixture {
 protected:
  struct Result {
    int imported = 0, notImported = 0;
    QStringList copiedSources;
  };
  Result runCopying(const QString& src, const QString& dest, const audioimport::RunDisplay& display) {
    audioimport::RunSettings rs;
    rs.method = audioimport::Method::Wav;
    rs.sourceFolder = src + "/";
    rs.separator = QStringLiteral("-");
    rs.language = QStringLiteral("Nederlands");
    rs.tempo = QStringLiteral("Medium");
    rs.genre = QStringLiteral("Pop");
    rs.year = 1999;
    rs.category = QStringLiteral("SAFE");
    rs.copy = true;
    rs.destination = dest + "/";
    const Database tracks = install_->open("quarnel.mdb");
    const Database reference = install_->open("data.mdb");
    const Database tagBase = install_->open("tagbase.mdb");
    const syncjournal::Journal journal = Database::open(install_->path("sync/data/quarsync.mdb"));
    audioimport::ImportRun run(rs, audioimport::soundFiles(rs.sourceFolder, rs.method),
                               {&tracks, &reference, &tagBase, &journal}, {true, false});
    run.run(display);
    return {run.importedCount(), run.notImportedCount(), run.copiedSources()};
  }
  // Polls until `count` copies wait at the destination (made on other threads).
  static bool waitForCopies(const QString& dest, int count) {
    for (int i = 0; i < 1000 && copiesWaitingIn(dest) < count; ++i) QThread::msleep(5);
    return copiesWaitingIn(dest) >= count;
  }
};

TEST_F(CopyAheadRun, EachFileIsPlacedFromItsTurnOnInTheFilesOrder) {
  withJournal("AutoExport=1\r\n");
  QStringList names;
  for (int i = 1; i <= 6; ++i) names << QStringLiteral("artiest %1 - titel.wav").arg(i);
  for (const QString& n : names) wav("bron", n);
  const QString src = folder("bron"), dest = folder("doel");
  FolderAppearances appeared(dest);
  QStringList early;
  int turn = 0;
  audioimport::RunDisplay display;
  display.copying = [&](const QString&, const QString& target) {
    EXPECT_EQ(target, dest + "/" + names.value(turn));
    for (int later = turn + 1; later < names.size(); ++later)
      if (QFileInfo::exists(dest + "/" + names[later])) early << names[later];
    ++turn;
  };
  const Result r = runCopying(src, dest, display);
  EXPECT_EQ(r.imported, 6);
  EXPECT_TRUE(early.isEmpty()) << "placed before their turn: " << early.join(", ").toStdString();
  EXPECT_EQ(appeared.names(), names);
  for (const QString& n : names) EXPECT_EQ(QFileInfo(dest + "/" + n).size(), QFileInfo(src + "/" + n).size()) << n.toStdString();
  EXPECT_EQ(copiesWaitingIn(dest), 0);
  EXPECT_EQ(journalRows().size(), 6);
  EXPECT_EQ(exportLines().size(), 6);
}

// A file whose copy cannot be put in place after its turn (a folder took
// its name meanwhile) is taken back: no track, journal row, export line or
// offer to delete its source; the others are imported.
TEST_F(CopyAheadRun, AFileWhoseCopyCannotBePlacedIsTakenBackWhole) {
  withJournal("AutoExport=1\r\n");
  for (const QString& f : {"a - een.wav", "b - twee.wav", "c - drie.wav"}) wav("bron", f);
  const QString src = folder("bron"), dest = folder("doel");
  bool copiesMade = false;
  audioimport::RunDisplay display;
  display.copying = [&](const QString&, const QString& target) {
    if (!target.endsWith("a - een.wav")) return;
    copiesMade = waitForCopies(dest, 3);
    QDir().mkpath(dest + "/b - twee.wav/in de weg");
  };
  const Result r = runCopying(src, dest, display);
  EXPECT_TRUE(copiesMade) << "the later files were copied ahead";
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.notImported, 1);
  EXPECT_EQ(r.copiedSources, (QStringList{src + "/a - een.wav", src + "/c - drie.wav"}));
  QStringList stored;
  for (const Row& t : tracks()) stored << t.text("Titel");
  EXPECT_EQ(stored, (QStringList{"EEN", "DRIE"}));
  QStringList journal;
  for (const Row& j : journalRows()) journal << j.text("Titel");
  EXPECT_EQ(journal, (QStringList{"EEN", "DRIE"}));
  ASSERT_EQ(exportLines().size(), 2);
  EXPECT_FALSE(exportLines().join('|').contains("TWEE"));
  EXPECT_EQ(tagRows().size(), 3) << "its TAG code was given before it was taken back, and stays used";
  EXPECT_TRUE(QFileInfo(dest + "/b - twee.wav").isDir());
  EXPECT_EQ(copiesWaitingIn(dest), 0);
}

// What the run stores and cannot deliver now is told once, at its end, after
// "KLAAR !": how many journal rows and export lines wait, and why. They stay
// for a later delivery or the next start.
struct HeldBackCase {
  const char* name;
  bool journalRefuses;      // the journal's Audio table refuses every row
  bool exportFolderMissing;
  const char* told;         // how the message starts
  const char* reason;       // a part of the reason it gives
};
void PrintTo(const HeldBackCase& c, std::ostream* os) { *os << c.name; }

class HeldBackRun : public AudioImportFixture, public ::testing::WithParamInterface<HeldBackCase> {};

TEST_P(HeldBackRun, IsToldAtTheEndAndKeptForLater) {
  const HeldBackCase c = GetParam();
  withJournal("AutoExport=1\r\n");
  const QString journalPath = install_->path("sync/data/quarsync.mdb");
  if (c.journalRefuses)
    Database::open(journalPath).exec("CREATE TRIGGER refuse BEFORE INSERT ON Audio BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
  if (c.exportFolderMissing) ASSERT_TRUE(QDir(install_->exportFolder()).removeRecursively());
  const QString src = folder("bron");
  wav("bron", "Abba - Waterloo.wav");
  wav("bron", "Cher - Believe.wav");
  walkToStart(false, src);
  ASSERT_EQ(step(), 5);
  start();
  EXPECT_EQ(control<QLabel>("lblBronBestand")->text(), "KLAAR !");
  ASSERT_EQ(messages_->asked().size(), 1u) << messages_->texts().join(" | ").toStdString();
  const msg::Asked& told = messages_->asked()[0];
  EXPECT_EQ(told.icon, msg::Icon::Critical);
  EXPECT_TRUE(told.text.startsWith(QString::fromUtf8(c.told))) << told.text.toStdString();
  EXPECT_TRUE(told.text.contains(QString::fromUtf8(c.reason))) << told.text.toStdString();
  EXPECT_EQ(tracks().size(), 2);
  EXPECT_EQ(journalRows().size(), c.journalRefuses ? 0 : 2);
  EXPECT_EQ(exportLines().size(), c.exportFolderMissing ? 0 : 2);
  EXPECT_EQ(install_->open("quarnel.mdb").scalar("SELECT COUNT(*) FROM QuarnelOutbox").toInt(), 2)
      << "what waits stays in the outbox";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HeldBackRun,
    ::testing::Values(HeldBackCase{"JournalRefusesRows", true, false,
                                   "2 journaalrijen worden vastgehouden; het programma probeert ze opnieuw af te "
                                   "leveren bij elke volgende wijziging met een journaalrij of exportregel en bij elke "
                                   "start:\n",
                                   "geweigerd"},
                      HeldBackCase{"ExportFolderMissing", false, true,
                                   "2 exportregels worden vastgehouden; het programma probeert ze opnieuw af te "
                                   "leveren bij elke volgende wijziging met een journaalrij of exportregel en bij elke "
                                   "start:\n",
                                   "bestaat niet of is niet bereikbaar"},
                      HeldBackCase{"Both", true, true,
                                   "2 journaalrijen en 2 exportregels worden vastgehouden; het programma probeert ze "
                                   "opnieuw af te leveren",
                                   "geweigerd"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Beside other stations, from a slow source ---

// The second file's tag or copy held back by its source while the other
// station saves beside the run, on a network folder (every database with a
// rollback journal). The run stores its batch before it waits: once the
// first file is stored, the other station's saves in each of the three
// files a batch writes commit at once; and the run then ends as it would
// without the wait.
struct SlowSource {
  const char* name;
  bool copy;  // the copy held back, else the reading of its tag and length
};
void PrintTo(const SlowSource& c, std::ostream* os) { *os << c.name; }

class ImportFromASlowSource : public AudioImportFixture, public ::testing::WithParamInterface<SlowSource> {
 protected:
  NetworkFolderMode network_;  // before the fixture opens a file
};

TEST_P(ImportFromASlowSource, AnotherStationSavesAtOnceWhileTheRunWaits) {
  withJournal("AutoExport=1\r\n");
  addTrack(Row{{"Artiest", "Ander station"}, {"Titel", "Eigen"}, {"tracknr", 1}});
  const QStringList files{"a - een.wav", "b - twee.wav", "c - drie.wav"};
  for (const QString& f : files) wav("bron", f);
  const QString src = folder("bron"), dest = folder("doel");
  HeldFile second(src + "/b - twee.wav");
  if (GetParam().copy)
    filecopy::setSourceWatcherForTests(second.watcher());
  else
    audioimport::setReadingWatcherForTests(second.watcher());
  const auto unwatch = qScopeGuard([&] {
    second.release();
    filecopy::setSourceWatcherForTests(nullptr);
    audioimport::setReadingWatcherForTests(nullptr);
  });
  walkToStart(false, src, {}, dest);
  messages_->answer(msg::Answer::No);  // keep the sources

  // The other station, every few milliseconds while the second file is
  // held: once it sees the first file's track, it saves.
  QStringList refused{"the first file was not stored while the second was held"};
  int attempts = 0;
  QElapsedTimer held;
  QTimer station;
  station.setInterval(5);
  QObject::connect(&station, &QTimer::timeout, [&] {
    if (!second.held()) return;
    if (!held.isValid()) held.start();
    if (install_->open("quarnel.mdb").scalar("SELECT COUNT(*) FROM Audio WHERE Titel = 'EEN'").toInt() == 1) {
      refused = savesBesideARun(install_->dbFolder(), ++attempts);
      if (refused.isEmpty()) return second.release();
    }
    if (held.elapsed() > 3000) second.release();
  });
  station.start();
  start();
  station.stop();

  EXPECT_TRUE(refused.isEmpty()) << refused.join("|").toStdString();
  EXPECT_EQ(messages_->texts(), QStringList{kDelete});
  QStringList titles, journalled;
  for (const Row& t : tracks())
    if (t.text("Artiest") != "Ander station") titles << t.text("Titel");
  for (const Row& j : journalRows()) journalled << j.text("Titel");
  EXPECT_EQ(titles, (QStringList{"EEN", "TWEE", "DRIE"}));
  EXPECT_EQ(journalled, titles);
  const QStringList lines = exportLines();
  ASSERT_EQ(lines.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(lines[i].contains(";" + titles[i] + ";" + dest + ";" + files[i])) << lines[i].toStdString();
    EXPECT_EQ(bytesIn(dest + "/" + files[i]), bytesIn(src + "/" + files[i])) << files[i].toStdString();
  }
  EXPECT_EQ(install_->open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks WHERE TagAlfa <> 'X'").toInt(), 3);
  // What the other station saved stays.
  EXPECT_EQ(install_->open("quarnel.mdb").scalar("SELECT Comment FROM Audio WHERE Artiest = 'Ander station'").toString(),
            QStringLiteral("opslag %1").arg(attempts));
  EXPECT_TRUE(names("Talen", "Taal").contains(QStringLiteral("Taal van station %1").arg(attempts)));
  EXPECT_EQ(copiesWaitingIn(dest), 0);
}

INSTANTIATE_TEST_SUITE_P(Run, ImportFromASlowSource,
                         ::testing::Values(SlowSource{"its_tag_not_read_yet", false},
                                           SlowSource{"its_copy_not_made_yet", true}),
                         ReadableName());

}  // namespace

namespace {

// A sync folder the program cannot write: the import window opens and its
// run stores the tracks; their journal rows wait with the folder's reason
// and reach the journal at the next start, once the folder can be written.
TEST_F(AudioImportFixture, ASyncFolderThatCannotBeWrittenGetsTheRowsAtTheNextStart) {
  withJournal();
  const QString src = folder("bron");
  wav("bron", "Abba - Waterloo.wav");
  wav("bron", "Cher - Believe.wav");
  const QString data = install_->path("sync/data");
  handToUnprivilegedUser(install_->programFolder());
  handToUnprivilegedUser(drive_.path());
  setFolderWritable(data, false);
  const QString answer = asUnprivilegedUserHere([&] {
    if (!openWindow()) return QStringLiteral("the window did not open");
    walkToStart(false, src);
    if (step() != 5) return QStringLiteral("stopped at step %1").arg(step());
    start();
    return messages_->texts().join(QStringLiteral("\n--\n"));
  });
  setFolderWritable(data, true);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();

  EXPECT_EQ(answer.toStdString(),
            QStringLiteral("2 journaalrijen worden vastgehouden; het programma probeert ze opnieuw af te leveren bij "
                           "elke volgende wijziging met een journaalrij of exportregel en bij elke start:\n"
                           "Het synchronisatiejournaal %1/quarsync.mdb kan de journaalrijen niet opnemen: In de map %1 "
                           "kan niet geschreven worden: de database quarsync.mdb heeft daar schrijfrechten nodig en kan "
                           "niet geopend worden.")
                .arg(data)
                .toStdString());
  EXPECT_EQ(tracks().size(), 2);
  EXPECT_TRUE(journalRows().isEmpty());

  EXPECT_EQ(outbox::completeAtStart(settings()), 2);
  QStringList rows;
  for (const Row& r : journalRows()) rows << r.text("Action") + " " + r.text("Titel");
  EXPECT_EQ(rows.join(", ").toStdString(), "1 WATERLOO, 1 BELIEVE");
}

}  // namespace
