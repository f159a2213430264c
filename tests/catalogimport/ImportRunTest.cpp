// The catalogue import runs driven from the import window as a user drives
// them: a catalogue read from a drive, rows ticked, a category chosen, a
// destination given, Start clicked; then what landed in the track, reference,
// TAG and journal databases, the export log and the destination folders.
#include "CaseNames.h"
#include "HeldLock.h"
#include "ImportFixture.h"

#include "catalogimport/ImportState.h"
#include "catalogreader/JetTable.h"
#include "data/Schema.h"
#include "widgets/DriveList.h"
#include "core/Drives.h"
#include "core/FileCopy.h"
#include "widgets/ScreenRows.h"
#include "widgets/TrackGridView.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <sys/mount.h>
#include <sys/stat.h>

using catalogue::Format;

namespace {

const QString kDone = QStringLiteral("Importeren is voltooid !");
const QString kRunTitle = QStringLiteral("Importeren vanaf CDROM");

// Equal stored values, a Null equal only to a Null.
bool same(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a.toString() == b.toString();
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ImportRun : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    dest_ = emptyDrive("dest");
    old_ = copyMedium("old-cd", "oldcd");
    new_ = copyMedium("new-cd", "newcd");
    sync_ = emptyDrive("sync");
    QDir().mkpath(sync_ + "/data");
    schema::createDatabase(sync_ + "/data/quarsync.mdb", schema::DbFile::Sync);
    install_->writeDefaultIni(QStringLiteral("AutoExport=1\r\nLongExport=1\r\nSynchro=1\r\nSyncLoc=%1\r\n").arg(sync_));
    install_->loadSettings();
    setDrives({dest_, old_, new_});
  }

  DriveList* drive1() const { return control<DriveList>("Drive1"); }
  DriveList* drive2() const { return control<DriveList>("Drive2"); }
  TrackGridView* grid(const char* name) const { return control<TrackGridView>(name); }
  void click(const char* name) {
    auto* b = control<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }
  void showTab(int index) {
    QTabBar* bar = control<QTabWidget>("tabImport")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QApplication::processEvents();
  }
  void clickCell(TrackGridView* g, int row, int column) {
    const QModelIndex i = g->screen()->index(row - g->topRow(), column);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    QApplication::processEvents();
  }
  // Picks a cobType entry with the keyboard.
  void chooseType(int downs) {
    auto* type = control<QComboBox>("cobType");
    type->setFocus();
    for (int i = 0; i < downs; ++i) QTest::keyClick(type, Qt::Key_Down);
  }
  void typeDestination(const QString& text) {
    auto* box = control<QLineEdit>("txtDoel");
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }
  // Start, then the events that close the window.
  void start() {
    showTab(0);
    click("cmdStart");
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  bool windowClosed() const { return !WindowRegistry::instance().isLoaded("frmImport"); }

  QList<Row> tracks(const QString& where = "tracknr > 41") const {
    const QVector<Row> r = open("quarnel.mdb").rows("SELECT * FROM Audio WHERE " + where + " ORDER BY tracknr");
    return QList<Row>(r.begin(), r.end());
  }
  QList<Row> journal() const {
    const QVector<Row> r = Database::open(sync_ + "/data/quarsync.mdb").rows("SELECT * FROM Audio ORDER BY rowid");
    return QList<Row>(r.begin(), r.end());
  }
  QStringList names(const QString& table, const QString& column) const {
    QStringList out;
    for (const Row& r : open("data.mdb").rows(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY id").arg(column, table)))
      out << r.text(column);
    return out;
  }
  QStringList exportLines() const {
    QString text = QString::fromUtf8(bytesOf(install_->exportFolder() + "/quarnelexport.log"));
    if (text == "<missing>") return {};
    QStringList lines = text.split("\r\n");
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  void seedTracks() {
    const Database db = open("quarnel.mdb");
    db.insert("Audio", Row{{"Artiest", "Marble Arch"}, {"Titel", "Night Train"}, {"tracknr", 41}, {"TrackID", "TM3"},
                           {"path", "/muziek/1980/nighttrain.mp2"}, {"Type", "NORM"}});
    db.insert("Audio", Row{{"Artiest", "Old"}, {"Titel", "Gap"}, {"tracknr", 5}});
    const Database tags = open("tagbase.mdb");
    for (int n = 1; n <= 14; ++n) tags.insert("Tracks", Row{{"TagAlfa", "M"}, {"TagNum", n}});
    addPerformer("MARBLE ARCH");
    open("data.mdb").insert("Talen", Row{{"Taal", "ENGELS"}});
    open("data.mdb").insert("Genres", Row{{"Genre", "Pop"}});
  }

  QString dest_, old_, new_, sync_;
};

TEST_F(ImportRun, AnOldCatalogueGoesOntoAnotherVolumeWithEveryColumnGroup) {
  seedTracks();
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  chooseDrive(drive2(), dest_);
  showTab(2);
  clickCell(grid("dbgDupe"), 0, 0);  // the duplicate ticked
  showTab(0);
  chooseType(3);                     // "Bewaar-tracks"
  ASSERT_EQ(control<QComboBox>("cobType")->currentText(), "Bewaar-tracks");
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  messages_->clear();
  start();

  ASSERT_EQ(messages_->asked().size(), 1u) << messages_->texts().join("|").toStdString();
  EXPECT_EQ(messages_->asked()[0].text, kDone);
  EXPECT_EQ(messages_->asked()[0].title, kRunTitle);
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Information);
  EXPECT_TRUE(windowClosed());

  // New tracks in key order, then the duplicate; numbers go on after the gap.
  const QList<Row> t = tracks();
  ASSERT_EQ(t.size(), 5);
  const QStringList artists{"De Kreuners", QString::fromUtf8("Édith Lambrecht"), "10cc Tribute", "marble arch", "Marble Arch"};
  const QStringList codes{"TD1", "T_1", "T_2", "TM15", "TM16"};
  const QStringList files{"1990/zomer.mp2", "1960/chanson.wav", "1970/wallstreet.mp2", "1950/lasttrain.mp2",
                          "1980/nighttrain.mp2"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(artists[i].toStdString());
    EXPECT_EQ(t[i].text("Artiest"), artists[i]);
    EXPECT_EQ(t[i].integer("tracknr"), 42 + i);
    EXPECT_EQ(t[i].text("TrackID"), codes[i]);
    EXPECT_EQ(t[i].text("path"), dest_ + "/" + files[i]);
    EXPECT_EQ(bytesOf(dest_ + "/" + files[i]), bytesOf(old_ + "/kelvasto/" + files[i]));
    EXPECT_TRUE(QFileInfo(dest_ + "/" + files[i]).permissions() & QFile::WriteOwner);
    EXPECT_EQ(t[i].integer("cdrom"), 7);
    for (const char* flag : {"Nonstop", "Live", "MA", "DI", "WO", "DO", "VR", "ZA", "ZO", "Opener", "AfterPromo"})
      EXPECT_EQ(t[i].integer(flag), -1) << flag;
    const QDateTime imported = QDateTime::fromString(t[i].text("import"), Qt::ISODate);
    EXPECT_GE(imported, before);
    EXPECT_LE(imported, QDateTime::currentDateTime());
  }
  EXPECT_EQ(t[0].text("Titel"), "Zomer ");  // as the catalogue has it
  EXPECT_EQ(t[0].text("Componist"), "W. Kreuners");

  // Year and year category; an old row without a year gets neither.
  EXPECT_EQ(t[0].integer("Jaartal"), 1994);
  EXPECT_EQ(t[0].integer("Jaarcat"), 90);
  EXPECT_EQ(t[1].integer("Jaarcat"), 60);
  EXPECT_EQ(t[2].integer("Jaarcat"), 70);
  EXPECT_TRUE(t[3].isNull("Jaartal"));
  EXPECT_TRUE(t[3].isNull("Jaarcat"));
  EXPECT_EQ(t[4].integer("Jaarcat"), 80);

  // Reference names in the work row's letters; a list gains only what it lacks.
  EXPECT_EQ(t[2].text("Tempo"), "medium");
  EXPECT_EQ(t[2].text("Genre"), "pop");
  EXPECT_EQ(t[2].text("Taal"), "Engels");
  EXPECT_TRUE(t[3].isNull("Taal"));
  EXPECT_EQ(names("Talen", "Taal"), (QStringList{"ENGELS", "Nederlands", "Frans"}));
  EXPECT_EQ(names("Tempos", "Tempo"), (QStringList{"Snel", "Traag", "medium"}));
  EXPECT_EQ(names("Genres", "Genre"), (QStringList{"Pop", "Rock", "Chanson"}));

  // Lengths and cue points: the cue point is the intro.
  EXPECT_EQ(t[0].integer("LengteSec"), 2);
  EXPECT_EQ(t[0].integer("Intro"), 400);
  EXPECT_EQ(t[0].integer("Cue"), 400);
  EXPECT_EQ(t[0].integer("Outtro"), 300);
  EXPECT_EQ(t[0].integer("OuttroMix"), 150);
  EXPECT_TRUE(t[3].isNull("Intro"));
  EXPECT_TRUE(t[3].isNull("Cue"));
  EXPECT_EQ(t[0].integer("StartPos"), 0);  // never written: the table's default

  // The chosen category for new tracks; the duplicate keeps its own.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t[i].text("Type"), "SAFE");
  EXPECT_EQ(t[4].text("Type"), "HITS");
  // Scheduling copied as the catalogue has it.
  EXPECT_EQ(t[0].integer("M1"), -1);
  EXPECT_EQ(t[0].integer("AV"), -1);
  EXPECT_EQ(t[2].integer("M1"), 0);
  EXPECT_EQ(t[0].integer("Uren"), 72);

  // The held track is untouched; TAG rows for every code given.
  EXPECT_EQ(tracks("tracknr = 41")[0].text("TrackID"), "TM3");
  EXPECT_EQ(tracks("tracknr = 41")[0].text("Type"), "NORM");
  EXPECT_EQ(open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks").toInt(), 14 + 5);

  // One journal row per track, read back the same.
  const QList<Row> j = journal();
  ASSERT_EQ(j.size(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(j[i].integer("Action"), 1);
    for (const char* c : {"tracknr", "TrackID", "Artiest", "Titel", "path", "Jaartal", "Jaarcat", "Type", "Taal",
                          "Tempo", "Genre", "Cue", "Nonstop", "ZO", "M1", "Uren"})
      EXPECT_TRUE(same(j[i].value(c), t[i].value(c))) << c;
    EXPECT_GE(QDateTime::fromString(j[i].text("import"), Qt::ISODate),
              QDateTime::fromString(t[i].text("import"), Qt::ISODate));
  }

  // Long lines for new tracks (a field without a value written empty), a
  // short one for the duplicate.
  EXPECT_EQ(exportLines(),
            (QStringList{"TD1;De Kreuners;Zomer ;" + dest_ + "/1990;zomer.mp2;1994;90;Nederlands;Snel;Rock;0;2",
                         QString::fromUtf8("T_1;Édith Lambrecht;Chanson d'été;") + dest_ +
                             "/1960;chanson.wav;1962;60;Frans;Traag;Chanson;0;1",
                         "T_2;10cc Tribute;Wall Street Shuffle;" + dest_ + "/1970;wallstreet.mp2;1975;70;Engels;medium;pop;0;2",
                         "TM15;marble arch;Last Train;" + dest_ + "/1950;lasttrain.mp2;;;;;;;",
                         "TM16;Marble Arch;Night Train;" + dest_ + "/1980;nighttrain.mp2"}));

  // The work rows keep their ticks.
  EXPECT_EQ(workRows(Format::Old, true)[0].integer("Marker"), -1);
  EXPECT_EQ(open("quarnel.mdb").scalar("PRAGMA integrity_check").toString(), "ok");
}

TEST_F(ImportRun, ANewCatalogueGoesIntoAChosenFolderWithItsCarriedColumns) {
  open("quarnel.mdb").insert("Audio", Row{{"Artiest", "Kite"}, {"Titel", "Sky"}, {"tracknr", 41}});
  addPerformer("Kite");
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  showTab(2);
  clickCell(grid("dbgDupe2"), 0, 0);  // Kite - Sky, already held
  showTab(0);
  chooseType(1);  // "Hits": no effect on the new format
  const QString folder = dest_ + "/muziek";
  QDir().mkpath(folder);
  typeDestination(folder + "/");  // a final separator: still one between folder and path
  messages_->clear();
  start();

  ASSERT_EQ(messages_->texts(), QStringList{kDone});
  EXPECT_TRUE(windowClosed());
  const QList<Row> t = tracks();
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].text("Artiest"), "Marble Arch");
  EXPECT_EQ(t[1].text("Artiest"), QString::fromUtf8("Édith Lambrecht"));
  EXPECT_EQ(t[2].text("Artiest"), "Kite");
  // pop/ and chanson/ are made under the folder.
  EXPECT_EQ(t[0].text("path"), folder + "/pop/nighttrain.mp3");
  EXPECT_EQ(t[1].text("path"), folder + "/chanson/ete.wav");
  EXPECT_EQ(t[2].text("path"), folder + "/pop/sky.mp3");
  EXPECT_EQ(bytesOf(folder + "/pop/sky.mp3"), bytesOf(new_ + "/pop/sky.mp3"));
  EXPECT_EQ(bytesOf(folder + "/chanson/ete.wav"), bytesOf(new_ + "/chanson/ete.wav"));

  // The 39 carried columns and the positions come as the work row holds them.
  const Row w = workRows(Format::New, false)[0];
  const QStringList carried{"M1",     "M2",       "M3",  "M4",  "M5",  "M6",     "M7",     "M8",     "M9",     "M10",
                            "M11",    "M12",      "VM",  "NM",  "AV",  "NA",     "Uren",   "MA",     "DI",     "WO",
                            "DO",     "VR",       "ZA",  "ZO",  "Opener", "AfterPromo", "Original", "Comment", "Stem",
                            "Field1", "Field2",   "Field3", "Field4", "Field5", "Fade", "BPM",  "Score",  "Mood",   "MPM"};
  ASSERT_EQ(carried.size(), 39);
  for (const QString& c : carried) EXPECT_EQ(t[0].value(c).toString(), w.value(c).toString()) << c.toStdString();
  EXPECT_EQ(t[0].integer("Live"), 0);  // the catalogue's value, not set
  EXPECT_EQ(t[0].integer("Opener"), 0);
  EXPECT_EQ(t[0].number("BPM"), 121.5);
  EXPECT_EQ(t[0].text("Comment"), "remaster 2001");
  EXPECT_EQ(t[0].integer("Cue"), 700);
  EXPECT_EQ(t[0].integer("Intro"), 500);
  EXPECT_EQ(t[0].integer("StopPos"), 1900);
  EXPECT_EQ(t[0].integer("StartRef"), 600);
  EXPECT_EQ(t[0].text("Type"), "HITS");
  EXPECT_EQ(t[1].text("Type"), "SAFE");  // not "Hits": the catalogue's own
  EXPECT_EQ(t[2].text("Type"), "SAFE");  // the reading's default
  EXPECT_EQ(t[2].text("Field1"), "0");
  EXPECT_EQ(t[2].text("Field2"), "-");
  EXPECT_EQ(t[2].integer("Jaartal"), QDate::currentDate().year());
  EXPECT_EQ(t[2].text("TrackID"), "TK1");
  EXPECT_EQ(t[2].integer("tracknr"), 44);

  // "Onbekend" added once to each list.
  EXPECT_EQ(names("Talen", "Taal").count("Onbekend"), 1);
  EXPECT_EQ(names("Tempos", "Tempo").count("Onbekend"), 1);
  EXPECT_EQ(names("Genres", "Genre"), (QStringList{"Pop", "Chanson", "Onbekend"}));

  // The journal: import equal for new tracks, not earlier for the duplicate.
  const QList<Row> j = journal();
  ASSERT_EQ(j.size(), 3);
  EXPECT_EQ(j[0].text("import"), t[0].text("import"));
  EXPECT_EQ(j[1].text("import"), t[1].text("import"));
  EXPECT_GE(QDateTime::fromString(j[2].text("import"), Qt::ISODate), QDateTime::fromString(t[2].text("import"), Qt::ISODate));
  for (int i = 0; i < 3; ++i)
    for (const char* c : {"Action", "tracknr", "TrackID", "Jaartal", "Type", "Live", "Mood", "StopPos"})
      EXPECT_EQ(j[i].value(c).toString(), (QString(c) == "Action" ? QString("1") : t[i].value(c).toString())) << c;

  // Long lines for new tracks, a short one for the duplicate.
  const QStringList lines = exportLines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "TM1;Marble Arch;Night Train;" + folder + "/pop;nighttrain.mp3;1984;80;Engels;Medium;Pop;0;2");
  EXPECT_EQ(lines[2], "TK1;Kite;Sky;" + folder + "/pop;sky.mp3");
}

TEST_F(ImportRun, TheFilesComeFromTheMediumTheListsWereReadFromNotTheDriveShownNow) {
  // Another volume holds files under the catalogue's paths, but no catalogue.
  const QString decoy = emptyDrive("decoy");
  for (const char* file : {"pop/nighttrain.mp3", "pop/sky.mp3", "chanson/ete.wav"}) {
    QDir().mkpath(QFileInfo(decoy + "/" + file).path());
    QFile f(decoy + "/" + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not the catalogue's sound");
  }
  const QString elsewhere = emptyDrive("elsewhere");  // the catalogue, chosen with "Geavanceerd"
  QDir().mkpath(elsewhere + "/pop");
  for (const char* file : {"index.mdb", "pop/nighttrain.mp3", "pop/sky.mp3"})
    QFile::copy(new_ + "/" + file, elsewhere + "/" + file);
  setDrives({dest_, old_, new_, decoy, elsewhere});

  struct Case {
    const char* name;
    std::function<void()> read;  // fills the lists, leaving Drive1 on the decoy
    QString medium;              // the medium the files must come from
  };
  const Case cases[] = {
      {"catalogue chosen with Geavanceerd on another volume",
       [&] {
         chooseDrive(drive1(), decoy);  // no catalogue there: nothing read
         messages_->answerText(elsewhere + "/index.mdb");
         click("cmdAdvanced");
       },
       elsewhere},
      {"drive changed to a volume without a catalogue after the reading",
       [&] {
         chooseDrive(drive1(), new_);
         chooseDrive(drive1(), decoy);
       },
       new_},
      {"the other format read from another volume since",
       [&] {
         chooseDrive(drive1(), new_);
         click("optOud");
         chooseDrive(drive1(), old_);
         click("optNieuw");
         chooseDrive(drive1(), decoy);
       },
       new_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dest_).removeRecursively();
    QDir().mkpath(dest_);
    open("quarnel.mdb").exec("DELETE FROM Audio");
    ASSERT_NE(openWindow(), nullptr);
    click("optNieuw");
    c.read();
    ASSERT_EQ(drive1()->root(), decoy);
    ASSERT_EQ(workRows(Format::New, false).size(), 3);
    QDir().mkpath(dest_ + "/muziek");
    typeDestination(dest_ + "/muziek");
    messages_->clear();
    start();
    EXPECT_EQ(messages_->texts().last(), kDone);
    EXPECT_TRUE(windowClosed());
    for (const char* file : {"pop/nighttrain.mp3", "pop/sky.mp3"})
      EXPECT_EQ(bytesOf(dest_ + "/muziek/" + file), bytesOf(c.medium + "/" + file)) << file;
    if (c.medium == elsewhere) {
      // Not on the chosen medium: left out, not taken from the drive shown.
      EXPECT_FALSE(QFileInfo::exists(dest_ + "/muziek/chanson/ete.wav"));
      EXPECT_EQ(messages_->texts().first(), QString::fromUtf8("Édith Lambrecht - Chanson d'été: kopiëren mislukt"));
    }
  }
}

TEST_F(ImportRun, AnOldCatalogueKeepsItsMediumWhenTheNewFormatIsReadElsewhereMeanwhile) {
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  click("optOud");
  chooseDrive(drive2(), dest_);
  messages_->clear();
  start();
  EXPECT_EQ(messages_->texts(), QStringList{kDone});
  ASSERT_EQ(tracks("1").size(), 5);
  for (const char* file :
       {"1990/zomer.mp2", "1960/chanson.wav", "1970/wallstreet.mp2", "1950/lasttrain.mp2", "1980/nighttrain.mp2"})
    EXPECT_EQ(bytesOf(dest_ + "/" + file), bytesOf(old_ + "/kelvasto/" + file)) << file;
}

TEST_F(ImportRun, OnlyTheDatabaseWhenAskedAndNoFileTouched) {
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  QTest::mouseClick(control<QCheckBox>("chkBestanden"), Qt::LeftButton);
  typeDestination(dest_);
  start();
  EXPECT_EQ(messages_->texts().last(), kDone);
  ASSERT_EQ(tracks("1").size(), 3);
  EXPECT_EQ(tracks("1")[0].text("path"), dest_ + "/pop/nighttrain.mp3");
  EXPECT_TRUE(QDir(dest_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

struct Refusal {
  const char* name;
  bool old;
  const char* destination;  // typed into txtDoel; "same" chooses the source drive
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class ImportRefusal : public ImportRun, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportRefusal, NothingIsWrittenAndTheWindowStaysOpen) {
  const Refusal r = GetParam();
  ASSERT_NE(openWindow(), nullptr);
  if (!r.old) click("optNieuw");
  chooseDrive(drive1(), r.old ? old_ : new_);  // old: the destination follows onto the source
  if (!r.old) typeDestination(QString::fromUtf8(r.destination).replace("<dest>", dest_));
  messages_->clear();
  showTab(0);
  QApplication::setActiveWindow(window_);
  click("cmdStart");
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, r.old ? "Doelbestemming kan niet dezelfde zijn als Bron"
                                              : "Geef een bestemming op voor de bestanden");
  EXPECT_EQ(messages_->asked()[0].title, "Foutmelding");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_FALSE(windowClosed());
  QWidget* focus = r.old ? static_cast<QWidget*>(drive2()) : control<QLineEdit>("txtDoel");
  EXPECT_TRUE(focus->hasFocus() || QApplication::focusWidget() == focus);
  EXPECT_TRUE(tracks("1").isEmpty());
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_EQ(open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks").toInt(), 0);
  EXPECT_TRUE(control<QPushButton>("cmdStart")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(, ImportRefusal,
                         ::testing::Values(Refusal{"same volume twice", true, ""},
                                           Refusal{"destination a blank", false, " "},
                                           Refusal{"destination empty", false, ""},
                                           Refusal{"destination missing", false, "<dest>/nergens"},
                                           Refusal{"destination relative", false, "dest"}),
                         ReadableName());

TEST_F(ImportRun, HostilePathsAreRefusedNamedAndNothingLeavesTheRoots) {
  const QString outside = emptyDrive("outside");
  QFile(outside + "/secret.mp3").open(QIODevice::WriteOnly);
  QDir().mkpath(dest_ + "/muziek");
  QFile::link(outside, dest_ + "/muziek/out");  // a folder link leading out of the destination
  QFile::link(outside + "/secret.mp3", new_ + "/pop/link.mp3");  // a file link leading off the medium
  setCatalogueOpener([](const QString&, Format) {
    auto row = [](const char* artiest, const QString& path) {
      return Row{{"artiest", artiest}, {"titel", "T"}, {"path", path}};
    };
    return std::make_unique<ListedRows>(QList<Row>{
        row("Up", "pop\\..\\..\\secret.mp3"), row("Abs", "\\etc\\passwd"), row("Drive", ""),
        row("Break", "pop\\sky\n.mp3"), row("Out", "out\\secret.mp3"), row("Link", "pop\\link.mp3"),
        row("Fine", "POP\\SKY.MP3")});
  });
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  typeDestination(dest_ + "/muziek");
  messages_->clear();
  start();

  const QStringList reasons{"Up - T: ongeldig pad", "Abs - T: ongeldig pad", "Drive - T: ongeldig pad",
                            "Break - T: ongeldig pad", "Out - T: ongeldig pad", "Link - T: ongeldig pad"};
  ASSERT_EQ(messages_->asked().size(), 2u) << messages_->texts().join("|").toStdString();
  EXPECT_EQ(messages_->asked()[0].text, reasons.join("\n"));
  EXPECT_EQ(messages_->asked()[0].title, kRunTitle);
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_EQ(messages_->asked()[1].text, kDone);
  // The one good row, found on the medium without regard to case.
  ASSERT_EQ(tracks("1").size(), 1);
  EXPECT_EQ(tracks("1")[0].text("path"), dest_ + "/muziek/POP/SKY.MP3");
  EXPECT_EQ(bytesOf(dest_ + "/muziek/POP/SKY.MP3"), bytesOf(new_ + "/pop/sky.mp3"));
  EXPECT_EQ(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"secret.mp3"});
  EXPECT_EQ(QFileInfo(outside + "/secret.mp3").size(), 0);
  EXPECT_EQ(journal().size(), 1);
  EXPECT_EQ(exportLines().size(), 1);
}

// A path that holds a NUL is refused and named like one with any other
// control character; cut short at the NUL it would name another file of the
// medium ("1950/l" here), which must not be imported in its place.
TEST_F(ImportRun, APathHoldingANulIsRefusedWholeAndNamed) {
  ASSERT_TRUE(replaceOnce(old_ + "/kelvasto/kelvasto.mdb", "\\1950\\lasttrain.mp2",
                          QByteArray("\\1950\\l\0sttrain.mp2", 19)));
  QFile(old_ + "/kelvasto/1950/l").open(QIODevice::WriteOnly);
  ASSERT_NE(openWindow(), nullptr);
  chooseDrive(drive1(), old_);
  chooseDrive(drive2(), dest_);
  messages_->clear();
  start();

  ASSERT_EQ(messages_->asked().size(), 2u) << messages_->texts().join("|").toStdString();
  EXPECT_EQ(messages_->asked()[0].text, "marble arch - Last Train: ongeldig pad");
  EXPECT_EQ(messages_->asked()[0].title, kRunTitle);
  EXPECT_EQ(messages_->asked()[1].text, kDone);
  QStringList stored;
  for (const Row& t : tracks("1")) stored << t.text("path");
  EXPECT_EQ(stored.size(), 4) << stored.join('|').toStdString();
  for (const QString& path : stored) EXPECT_FALSE(path.endsWith("/l")) << path.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dest_ + "/1950/l"));
  EXPECT_FALSE(QFileInfo::exists(dest_ + "/1950/lasttrain.mp2"));
}

// A destination with room for a row, but not for it and the copy made ahead
// of the next one: the row is imported; a row is left out only when its own
// copy does not fit.
TEST_F(ImportRun, ARowThatFitsIsImportedWhateverTheCopiesMadeAhead) {
  const QString small = emptyDrive("small");
  // 56 KB: Wall Street Shuffle (40 KB) fits, Last Train (24 KB) no more after it.
  if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=56k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(small).constData(), MNT_DETACH); });
  setDrives({dest_, old_, small});
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE(attempt);
    for (const QString& name : QDir(small).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden))
      QDir(small + "/" + name).removeRecursively();
    open("quarnel.mdb").exec("DELETE FROM Audio");
    ASSERT_NE(openWindow(), nullptr);
    chooseDrive(drive1(), old_);
    chooseDrive(drive2(), small);  // warned: the catalogue's drive holds more
    showTab(1);
    const QList<Row> work = workRows(Format::Old, false);
    for (int i = 0; i < work.size(); ++i)
      if (work[i].text("titel") != "Wall Street Shuffle" && work[i].text("titel") != "Last Train")
        clickCell(grid("dbgOK"), i, 0);
    messages_->clear();
    start();
    EXPECT_EQ(messages_->texts(), (QStringList{"marble arch - Last Train: kopiëren mislukt", kDone}));
    const QList<Row> t = tracks("1");
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].text("Titel"), "Wall Street Shuffle");
    EXPECT_EQ(bytesOf(small + "/1970/wallstreet.mp2"), bytesOf(old_ + "/kelvasto/1970/wallstreet.mp2"));
    EXPECT_FALSE(QFileInfo::exists(small + "/1950/lasttrain.mp2"));
    for (const char* decade : {"1950", "1970"})
      EXPECT_EQ(copiesWaitingIn(small + "/" + decade), 0) << decade;
  }
}

TEST_F(ImportRun, AFailedCopyCancelsItsRowWhole) {
  // Where one file should go a folder stands: the rename cannot replace it.
  QDir().mkpath(dest_ + "/muziek/pop/sky.mp3");
  open("data.mdb").insert("Genres", Row{{"Genre", "Pop"}});
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  typeDestination(dest_ + "/muziek");
  messages_->clear();
  start();
  EXPECT_EQ(messages_->texts(), (QStringList{"Kite - Sky: kopiëren mislukt", kDone}));
  const QList<Row> t = tracks("1");
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].text("Artiest"), "Marble Arch");
  EXPECT_EQ(t[1].text("Artiest"), QString::fromUtf8("Édith Lambrecht"));
  // No track, TAG, reference, journal or export write for it, and no half file.
  EXPECT_EQ(open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks WHERE TagAlfa = 'K'").toInt(), 0);
  EXPECT_FALSE(names("Genres", "Genre").contains("Onbekend"));
  EXPECT_EQ(journal().size(), 2);
  EXPECT_EQ(exportLines().size(), 2);
  EXPECT_EQ(QDir(dest_ + "/muziek/pop").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            (QStringList{"nighttrain.mp3", "sky.mp3"}));
  EXPECT_TRUE(QFileInfo(dest_ + "/muziek/pop/sky.mp3").isDir());
}

TEST_F(ImportRun, AFailingJournalRowOrExportLineIsNamedAndTheTrackStays) {
  Database::open(sync_ + "/data/quarsync.mdb")
      .exec("CREATE TRIGGER refuse BEFORE INSERT ON Audio WHEN NEW.Artiest = 'Kite' "
            "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
  // The log cannot be appended to: a folder stands in its place.
  QDir().mkpath(install_->exportFolder() + "/quarnelexport.log");
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  typeDestination(dest_);
  messages_->clear();
  start();
  ASSERT_EQ(messages_->asked().size(), 3u);
  EXPECT_EQ(messages_->asked()[0].text, QString::fromUtf8("Marble Arch - Night Train: geen exportregel\n"
                                                          "Kite - Sky: geen journaalrij\n"
                                                          "Kite - Sky: geen exportregel\n"
                                                          "Édith Lambrecht - Chanson d'été: geen exportregel"));
  // Once, at the end: how much is held back for later, and why.
  const msg::Asked& held = messages_->asked()[1];
  EXPECT_EQ(held.icon, msg::Icon::Critical);
  EXPECT_TRUE(held.text.startsWith("1 journaalrij en 3 exportregels worden vastgehouden; het programma probeert ze "
                                   "opnieuw af te leveren bij elke volgende wijziging met een journaalrij of "
                                   "exportregel en bij elke start:\n"))
      << held.text.toStdString();
  EXPECT_TRUE(held.text.contains("geweigerd")) << held.text.toStdString();
  EXPECT_TRUE(held.text.contains("quarnelexport.log")) << held.text.toStdString();
  EXPECT_EQ(messages_->asked()[2].text, kDone);
  EXPECT_EQ(tracks("1").size(), 3);
  EXPECT_EQ(journal().size(), 2);
}

TEST_F(ImportRun, ATagBaseThatCannotBeWrittenEndsTheRunWithThatRowUnstored) {
  open("tagbase.mdb").exec("CREATE TRIGGER refuse BEFORE INSERT ON Tracks WHEN NEW.TagAlfa = 'K' "
                           "BEGIN SELECT RAISE(ABORT, 'tagbase.mdb is vergrendeld'); END");
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  typeDestination(dest_);
  messages_->clear();
  start();
  // Marble Arch is stored; Kite is not, and Édith after it is never read.
  ASSERT_FALSE(messages_->asked().empty());
  EXPECT_TRUE(messages_->asked()[0].text.contains("tagbase.mdb is vergrendeld")) << messages_->texts().join("|").toStdString();
  EXPECT_FALSE(messages_->sawText(kDone));
  EXPECT_TRUE(windowClosed());
  const QList<Row> t = tracks("1");
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(t[0].text("TrackID"), "TM1");
  EXPECT_EQ(journal().size(), 1);
  EXPECT_EQ(exportLines().size(), 1);
  EXPECT_EQ(open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks").toInt(), 1);
  EXPECT_FALSE(QFileInfo::exists(dest_ + "/chanson"));
  // Kite's names ("Onbekend") went with its track; Marble Arch's stay.
  EXPECT_EQ(names("Genres", "Genre") + names("Talen", "Taal") + names("Tempos", "Tempo"),
            (QStringList{"Pop", "Engels", "Medium"}));
}

TEST_F(ImportRun, TheGuardHoldsDuringARunAndACloseEndsItAfterTheCurrentRow) {
  // A large first file, so the run works a while on its copy.
  QFile big(new_ + "/pop/nighttrain.mp3");
  ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
  const QByteArray block(1 << 20, 'x');
  for (int i = 0; i < 24; ++i) big.write(block);
  big.close();
  ASSERT_NE(openWindow(), nullptr);
  QPointer<QWidget> window(window_);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  typeDestination(dest_);
  messages_->clear();

  QStringList unlocked;
  int starts = 0;
  showTab(0);
  QTimer::singleShot(0, window_, [&] {
    for (const char* name : {"Drive1", "Drive2", "optOud", "optNieuw", "cmdAdvanced", "cmdPath", "txtDoel",
                             "chkBestanden", "cmdStart"})
      if (control<QWidget>(name)->isEnabled()) unlocked << name;
    if (!control<QComboBox>("cobType")->isEnabled()) unlocked << "cobType locked";
    auto* rows = grid("dbgOK2")->rows();
    if (rows->flags(rows->index(0, 0)).testFlag(Qt::ItemIsEnabled)) unlocked << "Kies";
    QTest::mouseClick(control<QPushButton>("cmdStart"), Qt::LeftButton);  // a second Start: nothing
    ++starts;
    window_->close();  // the close box
  });
  click("cmdStart");
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(unlocked.isEmpty()) << unlocked.join(",").toStdString();
  EXPECT_TRUE(window.isNull());
  window_ = nullptr;
  EXPECT_FALSE(messages_->sawText(kDone));  // ended by the user
  // The row in hand was finished whole; nothing after it.
  const QList<Row> t = tracks("1");
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(t[0].text("Artiest"), "Marble Arch");
  EXPECT_EQ(QFileInfo(dest_ + "/pop/nighttrain.mp3").size(), 24 << 20);
  EXPECT_FALSE(QFileInfo::exists(dest_ + "/chanson"));
}

// --- The first write after another user's program ended ---

// A station (nobody) whose database (its own, mode 644) another program of
// another user (4242, a plain SQLite client that may only read) held while
// the window opened: the side files are that user's, and the window's
// connection could only read. Once that program has ended, the write takes
// them over before it counts as running, as the editor's save does: the
// reading, which adds the catalogue's performers to data.mdb, and the run,
// which stores the tracks. Where it still cannot write (the database folder
// made read-only meanwhile), it says why once, before any row, and writes
// nothing: no work list, no track, no reference name. Once the cause is
// gone, a refused reading is read by choosing the same drive again.
struct FirstWrite {
  const char* name;
  bool run;             // the run is the write (the reading came before); else the reading is
  bool folderReadOnly;  // the database folder, from the other program's end on
};
void PrintTo(const FirstWrite& w, std::ostream* os) { *os << w.name; }

class ImportAfterAnotherProgram : public ImportRun, public ::testing::WithParamInterface<FirstWrite> {
 protected:
  void folderMode(mode_t mode) const { ::chmod(QFile::encodeName(install_->dbFolder()).constData(), mode); }
  // The work lists of the new format, the performers, the tracks and the
  // lists the run completes.
  QString landed() const {
    QStringList artists;
    for (const Row& r : tracks("1")) artists << r.text("Artiest");
    return QStringLiteral("lists %1+%2; performers %3; tracks %4; genres %5; languages %6; tempos %7")
        .arg(workRows(Format::New, false).size())
        .arg(workRows(Format::New, true).size())
        .arg(performers().join(","), artists.join(","), names("Genres", "Genre").join(","),
             names("Talen", "Taal").join(","), names("Tempos", "Tempo").join(","));
  }
};

TEST_P(ImportAfterAnotherProgram, WritesOrSaysOnceWhyItCannotAndWritesNothing) {
  const FirstWrite w = GetParam();
  const QString held = install_->dbFolder() + (w.run ? "/quarnel.mdb" : "/data.mdb");
  // The catalogue reader where the station reaches it: a checkout in a
  // folder only root may enter is out of nobody's reach.
  const QString reader = install_->programFolder() + "/quarnel-catread";
  ASSERT_TRUE(QFile::copy(JetTable::readerProgram(), reader));
  JetTable::setReaderForTests(reader, 0);
  const auto ownReader = qScopeGuard([] { JetTable::setReaderForTests({}, 0); });
  handToUnprivilegedUser(install_->programFolder());
  handToUnprivilegedUser(media_.path());
  folderMode(0777);
  ASSERT_EQ(::chmod(QFile::encodeName(held).constData(), 0644), 0);
  const QString opened = openedWhileAnotherUserRead(held, [&] {
    if (!openWindow()) return QStringLiteral("the window did not open");
    click("optNieuw");
    QTest::mouseClick(control<QCheckBox>("chkBestanden"), Qt::LeftButton);  // the database only
    if (w.run) chooseDrive(drive1(), new_);
    typeDestination(dest_);  // after the reading, which empties it
    return messages_->texts().join("\n--\n");
  });
  if (opened.startsWith("child:")) GTEST_SKIP() << opened.toStdString();
  ASSERT_EQ(opened, "");
  if (w.folderReadOnly) folderMode(0555);

  bool refused = false;
  const auto writeAsTheStation = [&] {
    return asUnprivilegedUserHere([&] {
      messages_->clear();
      if (w.run) {
        start();
      } else if (refused) {
        chooseDrive(drive1(), new_);  // the same drive again: the refused reading is read
      } else {
        chooseDrive(drive1(), dest_);  // no catalogue there
        chooseDrive(drive1(), new_);
      }
      QStringList said;
      for (const msg::Asked& a : messages_->asked()) said << QStringLiteral("%1 [%2]").arg(a.text, a.title);
      said << (windowClosed() ? "closed" : "open");
      return said.join("\n--\n");
    });
  };
  const QString said = writeAsTheStation();
  folderMode(0777);

  const QString nothing = QStringLiteral("lists 0+0; performers ; tracks ; genres ; languages ; tempos ");
  const QString read = QString::fromUtf8("lists 3+0; performers Marble Arch,Kite,Édith Lambrecht; tracks ; genres ; "
                                         "languages ; tempos ");
  const QString stored = QString::fromUtf8(
      "lists 3+0; performers Marble Arch,Kite,Édith Lambrecht; tracks Marble Arch,Kite,Édith Lambrecht; "
      "genres Pop,Onbekend,Chanson; languages Engels,Onbekend,Frans; tempos Medium,Onbekend,Traag");
  const QString wrote = w.run ? kDone + " [" + kRunTitle + "]\n--\nclosed" : QStringLiteral("open");
  if (!w.folderReadOnly) {
    EXPECT_EQ(said.toStdString(), wrote.toStdString());
    EXPECT_EQ(landed().toStdString(), (w.run ? stored : read).toStdString());
    return;
  }
  // The take-over needs the folder: the refusal names it. The window stays.
  EXPECT_EQ(said.toStdString(),
            QStringLiteral("In de map %1 kan niet geschreven worden: de database %2 heeft daar schrijfrechten nodig "
                           "en kan niet geopend worden. [Quarnel]\n--\nopen")
                .arg(install_->dbFolder(), QFileInfo(held).fileName())
                .toStdString());
  EXPECT_EQ(landed().toStdString(), (w.run ? read : nothing).toStdString());
  // The cause gone, the same window writes.
  refused = true;
  EXPECT_EQ(writeAsTheStation().toStdString(), wrote.toStdString());
  EXPECT_EQ(landed().toStdString(), (w.run ? stored : read).toStdString());
}

INSTANTIATE_TEST_SUITE_P(, ImportAfterAnotherProgram,
                         ::testing::Values(FirstWrite{"reading taken over once the other program ended", false, false},
                                           FirstWrite{"reading in a read only database folder", false, true},
                                           FirstWrite{"run taken over once the other program ended", true, false},
                                           FirstWrite{"run in a read only database folder", true, true}),
                         ReadableName());

// --- Beside other stations, from a slow drive ---

// The new catalogue's three rows (Marble Arch, Kite, Édith Lambrecht) on a
// network folder, where every database has a rollback journal, Kite's file
// held back by its drive while the other station saves beside the run.
class ImportFromASlowDrive : public ImportRun {
 protected:
  void SetUp() override {
    ImportRun::SetUp();
    open("quarnel.mdb").insert("Audio", Row{{"Artiest", "Ander station"}, {"Titel", "Eigen"}, {"tracknr", 41}});
    sky_ = std::make_unique<HeldFile>(new_ + "/pop/sky.mp3");
    filecopy::setSourceWatcherForTests(sky_->watcher());
  }
  void TearDown() override {
    sky_->release();
    ImportRun::TearDown();
    filecopy::setSourceWatcherForTests(nullptr);
  }
  void startTheRun(const std::function<void()>& whileHeld) {
    ASSERT_NE(openWindow(), nullptr);
    click("optNieuw");
    chooseDrive(drive1(), new_);
    typeDestination(dest_);
    messages_->clear();
    // Every few milliseconds while the drive holds Kite's file at its turn
    // (the copies ahead reach it while Marble Arch is stored).
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (sky_->held() && window_ && control<QLabel>("lblStatus")->text() == "Copieert track 2 van 3 tracks") whileHeld();
    });
    watch.start();
    start();
  }
  QStringList artists() const {
    QStringList out;
    for (const Row& t : tracks("Artiest <> 'Ander station'")) out << t.text("Artiest");
    return out;
  }

  NetworkFolderMode network_;  // before the fixture opens a file
  std::unique_ptr<HeldFile> sky_;
};

// The open batch is stored before the run waits for Kite's file: the other
// station's saves in each of the three files the batch writes commit at
// once, and Marble Arch shows as done. The run then ends as it would
// without the wait.
TEST_F(ImportFromASlowDrive, AnotherStationSavesAtOnceWhileTheRunWaitsForACopy) {
  QStringList refused;
  QString savedDuring;
  int doneThen = -1, attempts = 0;
  QElapsedTimer held;
  startTheRun([&] {
    if (!held.isValid()) held.start();
    refused = savesBesideARun(install_->dbFolder(), ++attempts);
    // The first tries may meet the batch of the row before, for its instant.
    if (!refused.isEmpty() && held.elapsed() < 3000) return;
    savedDuring = control<QLabel>("lblStatus")->text();
    doneThen = control<QProgressBar>("barStatus")->value();
    sky_->release();
  });

  EXPECT_TRUE(refused.isEmpty()) << "held off for 3 s: " << refused.join("|").toStdString();
  EXPECT_EQ(savedDuring, "Copieert track 2 van 3 tracks");
  EXPECT_EQ(doneThen, 1) << "Marble Arch stored before the wait";
  EXPECT_EQ(messages_->texts(), QStringList{kDone});
  EXPECT_EQ(artists(), (QStringList{"Marble Arch", "Kite", QString::fromUtf8("Édith Lambrecht")}));
  const QStringList files{"pop/nighttrain.mp3", "pop/sky.mp3", "chanson/ete.wav"};
  const QList<Row> t = tracks("Artiest <> 'Ander station'");
  const QList<Row> j = journal();
  const QStringList lines = exportLines();
  ASSERT_EQ(t.size(), 3);
  ASSERT_EQ(j.size(), 3);
  ASSERT_EQ(lines.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(files[i].toStdString());
    EXPECT_EQ(t[i].text("path"), dest_ + "/" + files[i]);
    EXPECT_EQ(bytesOf(dest_ + "/" + files[i]), bytesOf(new_ + "/" + files[i]));
    EXPECT_EQ(j[i].text("TrackID"), t[i].text("TrackID"));
    EXPECT_EQ(j[i].text("path"), t[i].text("path"));
    EXPECT_TRUE(lines[i].startsWith(t[i].text("TrackID") + ";" + t[i].text("Artiest") + ";")) << lines[i].toStdString();
  }
  EXPECT_EQ(open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks WHERE TagAlfa <> 'X'").toInt(), 3);
  // What the other station saved stays.
  EXPECT_EQ(tracks("Artiest = 'Ander station'")[0].text("Comment"), QStringLiteral("opslag %1").arg(attempts));
  EXPECT_TRUE(names("Talen", "Taal").contains(QStringLiteral("Taal van station %1").arg(attempts)));
  EXPECT_EQ(open("quarnel.mdb").scalar("PRAGMA integrity_check").toString(), "ok");
}

// --- Beside a holder of the track database ---

// The new catalogue's run started while another program holds the track
// database (another station's save or run): its first batch waits for
// quarnel.mdb without holding the reference lists or the TAG base
// meanwhile, where another station adds a language and gives a code; once
// the holder lets go, the run stores its three rows with their codes.
struct Place {
  const char* name;
  bool network;  // a network folder: every database with a rollback journal
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class ImportBesideAHeldTrackDatabase : public ImportRun, public ::testing::WithParamInterface<Place> {
 protected:
  std::unique_ptr<NetworkFolderMode> network_ =
      GetParam().network ? std::make_unique<NetworkFolderMode>() : nullptr;  // before the fixture opens a file
};

TEST_P(ImportBesideAHeldTrackDatabase, TheOtherFilesStayFreeWhileItsFirstBatchWaits) {
  constexpr int kHeldMs = 2500;
  ASSERT_NE(openWindow(), nullptr);
  click("optNieuw");
  chooseDrive(drive1(), new_);
  typeDestination(dest_);
  messages_->clear();

  const BesideAHeldTrackDatabase beside = runBesideAHeldTrackDatabase(install_->dbFolder(), kHeldMs, [&] { start(); });
  ASSERT_EQ(beside.notHeld, "");
  EXPECT_EQ(beside.refused, QStringList{});
  EXPECT_GE(beside.runMs, kHeldMs - 1000) << "the run waited for the holder";
  EXPECT_EQ(messages_->texts(), QStringList{kDone});
  QStringList stored;
  for (const Row& r : tracks("1")) stored << r.text("Artiest") + " " + r.text("TrackID");
  EXPECT_EQ(stored, (QStringList{"Marble Arch TM1", "Kite TK1", QString::fromUtf8("Édith Lambrecht T_1")}));
  EXPECT_EQ(open("tagbase.mdb").scalar("SELECT COUNT(*) FROM Tracks").toInt(), 4);
  EXPECT_TRUE(names("Talen", "Taal").contains("Taal van station 1"));
  EXPECT_EQ(journal().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Places, ImportBesideAHeldTrackDatabase,
                         ::testing::Values(Place{"on a local disk", false}, Place{"on a network folder", true}),
                         ReadableName());

// Closed while it waits for Kite's file (the batch before it stored), the
// run ends once Kite is stored whole: its file, track, journal row and
// export line, and nothing of Édith Lambrecht after it.
TEST_F(ImportFromASlowDrive, ACloseWhileTheRunWaitsForACopyEndsItAfterThatRow) {
  startTheRun([&] {
    window_->close();  // the close box
    window_ = nullptr;
    sky_->release();
  });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(windowClosed());
  EXPECT_FALSE(messages_->sawText(kDone));
  EXPECT_EQ(artists(), (QStringList{"Marble Arch", "Kite"}));
  EXPECT_EQ(bytesOf(dest_ + "/pop/sky.mp3"), bytesOf(new_ + "/pop/sky.mp3"));
  EXPECT_EQ(journal().size(), 2);
  EXPECT_EQ(exportLines().size(), 2);
  EXPECT_FALSE(QFileInfo::exists(dest_ + "/chanson"));
  EXPECT_EQ(copiesWaitingIn(dest_ + "/pop"), 0);
}

}  // namespace
