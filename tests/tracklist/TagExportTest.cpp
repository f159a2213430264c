// The tag export: the log written anew from the list's tracks that have a TAG
// code, in the grid's order, short or long, and kept whole when it cannot be
// written.
#include "ListFixture.h"

#include "core/Settings.h"
#include "tracklist/TagExport.h"
#include "tracklist/TrackListModel.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QFile>

namespace {

using msg::Answer;

class TagExport : public ListFixture {
 protected:
  QString logPath() const { return install_->exportFolder() + "/quarnelexport.log"; }
  QByteArray log() const {
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  void writeLog(const QByteArray& bytes) const {
    QFile f(logPath());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
  }
  void useLongLines() {
    install_->writeDefaultIni("LongExport=1\r\n");
    install_->loadSettings();
  }
  // Toolbar button 10, answering the question with Yes.
  void exportTags() {
    messages_->answer(Answer::Yes);
    clickButton(10);
  }
};

TEST_F(TagExport, WritesAShortLineForEveryShownTrackWithATagCode) {
  writeLog("old line\r\n");
  addTrack("Blondie", "Atomic", "HITS", Row{{"TrackID", "TB1"}, {"path", "/music/1980/Blondie - Atomic.mp3"}});
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}, {"path", "/music/1970/abba.mp2"}});
  addTrack("Abba", "SOS", "HITS", Row{{"TrackID", QVariant()}, {"path", "/music/sos.wav"}});  // no code: no line
  addTrack("Cher", "Believe", "HITS", Row{{"TrackID", ""}, {"path", QVariant()}});        // empty code: a line
  addTrack("AC\\DC", "Line\nbreak; semi", "HITS", Row{{"TrackID", "TA2"}, {"path", "/m/ac-dc.wav"}});
  ASSERT_NE(openList(), nullptr);
  exportTags();

  // Performer order, then the key; Null written empty; a line break becomes a
  // blank, ";" stays.
  EXPECT_EQ(log(), QByteArray("TA1;Abba;Waterloo;/music/1970;abba.mp2\r\n"
                              "TA2;AC\\DC;Line break; semi;/m;ac-dc.wav\r\n"
                              "TB1;Blondie;Atomic;/music/1980;Blondie - Atomic.mp3\r\n"
                              ";Cher;Believe;;\r\n"));
  EXPECT_EQ(messages_->texts(), (QStringList{"De Tag's van de getoonde tracks exporteren ?", "Tag-export is voltooid"}));
  EXPECT_EQ(messages_->asked()[0].title, "Tag-Export");
  EXPECT_EQ(messages_->asked()[1].title, "Mededeling");
  EXPECT_EQ(messages_->asked()[1].icon, msg::Icon::Information);
}

// The lines are the rows the list shows: a track another station stores
// after the list's refresh, which its query would find, gets none.
TEST_F(TagExport, WritesTheRowsTheListShowsNotATrackAddedSince) {
  addTrack("Blondie", "Atomic", "HITS", Row{{"TrackID", "TB1"}, {"path", "/b/atomic.mp3"}});
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}, {"path", "/a/waterloo.mp2"}});
  ASSERT_NE(openList(), nullptr);
  ASSERT_EQ(artists(), (QStringList{"Abba", "Blondie"}));
  install_->open("quarnel.mdb").insert("Audio", Row{{"Artiest", "Bowie"}, {"Titel", "Heroes"}, {"Type", "HITS"},
                                                    {"TrackID", "TB2"}, {"path", "/b/heroes.mp3"}});
  exportTags();
  EXPECT_EQ(log(), QByteArray("TA1;Abba;Waterloo;/a;waterloo.mp2\r\nTB1;Blondie;Atomic;/b;atomic.mp3\r\n"));
  EXPECT_EQ(messages_->texts(),
            (QStringList{"De Tag's van de getoonde tracks exporteren ?", "Tag-export is voltooid"}));
}

TEST_F(TagExport, LongLinesCarryYearCategoryLanguageTempoGenreAndLength) {
  useLongLines();
  addTrack("Blondie", "Atomic", "HITS",
           Row{{"TrackID", "TB7"}, {"path", "/music/1970/atomic.mp3"}, {"Jaartal", 1970}, {"Jaarcat", 70},
               {"Taal", "Engels"}, {"Tempo", "Snel"}, {"Genre", "Pop"}, {"LengteMin", 3}, {"LengteSec", 22}});
  addTrack("Cher", "Believe", "HITS", Row{{"TrackID", "TC1"}, {"path", "/b.wav"}, {"Jaarcat", QVariant()}});
  ASSERT_NE(openList(), nullptr);
  exportTags();
  EXPECT_EQ(log(), QByteArray("TB7;Blondie;Atomic;/music/1970;atomic.mp3;1970;70;Engels;Snel;Pop;3;22\r\n"
                              "TC1;Cher;Believe;/;b.wav;0;;;;;0;0\r\n"));
}

TEST_F(TagExport, FollowsTheListsFilterAndSortOverEveryTrackNotOnlyThoseOnScreen) {
  db_.transaction([&] {
    for (int i = 0; i < 1500; ++i)
      addTrack(QStringLiteral("Mar %1").arg(i, 4, 10, QLatin1Char('0')), "t", "HITS",
               Row{{"TrackID", QStringLiteral("TM%1").arg(i + 1)}, {"Jaartal", 1950 + i % 3}, {"path", "/x.wav"}});
  });
  addTrack("Zucchero", "Senza", "HITS", Row{{"TrackID", "TZ1"}});
  ASSERT_NE(openList(), nullptr);
  typeSearch("mar");
  clickHeader(4);  // year, descending; equal years as the grid shows them, key descending
  list()->grid()->setCurrentRow(700);
  exportTags();

  const QList<QByteArray> lines = log().split('\n');
  ASSERT_EQ(lines.size(), 1501);  // 1500 lines and what follows the last line break
  EXPECT_TRUE(lines[0].startsWith("TM1500;Mar 1499;"));  // 1952 first
  EXPECT_TRUE(lines[1].startsWith("TM1497;Mar 1496;"));
  EXPECT_TRUE(lines[1499].startsWith("TM1;Mar 0000;"));
  EXPECT_FALSE(log().contains("TZ1"));
  EXPECT_EQ(list()->grid()->currentRow(), 0);  // the cursor ends on the first row
}

TEST_F(TagExport, AnEmptyListOrNoLeavesTheLogAsItWas) {
  writeLog("old line\r\n");
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}});
  ASSERT_NE(openList(), nullptr);
  messages_->answer(Answer::No);
  clickButton(10);
  EXPECT_EQ(log(), "old line\r\n");

  typeSearch("zz");
  messages_->clear();
  clickButton(10);
  ASSERT_EQ(messages_->asked().size(), 1u);
  EXPECT_EQ(messages_->asked()[0].text, "Er werden geen tracks gevonden");
  EXPECT_EQ(messages_->asked()[0].title, "Mededeling");
  EXPECT_EQ(messages_->asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_EQ(log(), "old line\r\n");
}

TEST_F(TagExport, NoTrackWithACodeRemovesTheLog) {
  writeLog("old line\r\n");
  addTrack("Abba", "Waterloo");
  ASSERT_NE(openList(), nullptr);
  exportTags();
  EXPECT_FALSE(QFile::exists(logPath()));
  EXPECT_TRUE(messages_->sawText("Tag-export is voltooid"));
  EXPECT_TRUE(QDir(install_->exportFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(TagExport, AMissingExportFolderIsReportedBeforeAnythingHappens) {
  install_->writeIni(QStringLiteral("[Files]\r\nDatabasepath=%1\r\nExportPath=%2\r\n")
                         .arg(install_->dbFolder(), install_->path("gone")));
  install_->loadSettings();
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}});
  ASSERT_NE(openList(), nullptr);
  exportTags();
  ASSERT_EQ(messages_->asked().size(), 2u);
  const msg::Asked& told = messages_->asked()[1];
  EXPECT_TRUE(told.text.contains(install_->path("gone"))) << told.text.toStdString();
  EXPECT_EQ(told.title, "Mededeling");
  EXPECT_EQ(told.icon, msg::Icon::Exclamation);
  EXPECT_FALSE(messages_->sawText("Tag-export is voltooid"));
  EXPECT_FALSE(QFileInfo::exists(install_->path("gone")));
}

TEST_F(TagExport, ALogThatCannotBeWrittenIsReportedAndTheOldOneStays) {
  // The log's name is taken by a folder holding the old export: nothing can replace it.
  QDir().mkpath(logPath());
  QFile keep(logPath() + "/kept.txt");
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("old");
  keep.close();
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}});
  ASSERT_NE(openList(), nullptr);
  exportTags();
  ASSERT_EQ(messages_->asked().size(), 2u);
  EXPECT_TRUE(messages_->asked()[1].text.contains(logPath())) << messages_->asked()[1].text.toStdString();
  EXPECT_TRUE(messages_->asked()[1].text.endsWith(": het is een map")) << messages_->asked()[1].text.toStdString();
  EXPECT_EQ(messages_->asked()[1].icon, msg::Icon::Critical);
  EXPECT_TRUE(QFile::exists(logPath() + "/kept.txt"));
  EXPECT_EQ(QDir(install_->exportFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"quarnelexport.log"});  // no temporary file left behind
}

// A station that may only read the track database (the list opens it so)
// could keep no other station's delivery out of the log: it is told why,
// before any question, and the log stays as it was.
TEST_F(TagExport, AStationThatMayOnlyReadTheTracksIsToldWhyAndExportsNothing) {
  writeLog("old line\r\n");
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}, {"path", "/a/b.wav"}});
  const QString tracks = install_->dbFolder() + "/quarnel.mdb";
  db_.close();
  handToUnprivilegedUser(install_->programFolder());
  setFileWritable(tracks, false);
  const QString answer = asUnprivilegedUserHere([&] {
    if (!openList()) return QStringLiteral("the list did not open");
    QStringList said{QString::number(list()->model()->rowCount())};
    clickButton(10);
    said << messages_->texts() << QString::number(static_cast<int>(messages_->asked().back().icon));
    return said.join(QStringLiteral("\n--\n"));
  });
  setFileWritable(tracks, true);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();

  const QStringList said{"1",
                         QStringLiteral("Het bestand %1 kan niet beschreven worden (toegang geweigerd): de Tag-export heeft "
                                        "er schrijfrechten op nodig. Er werd niets geëxporteerd.")
                             .arg(tracks),
                         QString::number(static_cast<int>(msg::Icon::Exclamation))};
  EXPECT_EQ(answer.toStdString(), said.join(QStringLiteral("\n--\n")).toStdString());
  EXPECT_EQ(log(), "old line\r\n");
  EXPECT_EQ(QDir(install_->exportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"quarnelexport.log"});
}

TEST_F(TagExport, CtrlEInTheListRunsIt) {
  addTrack("Abba", "Waterloo", "HITS", Row{{"TrackID", "TA1"}, {"path", "/a/b.wav"}});
  ASSERT_NE(openList(), nullptr);
  list()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list()));
  list()->grid()->setFocus();
  messages_->answer(Answer::Yes);
  QTest::keyClick(list()->grid(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(log(), "TA1;Abba;Waterloo;/a;b.wav\r\n");
}

}  // namespace


namespace {

// The export on its own, as any caller runs it: the ids of the rows a list
// shows in its order, the station's settings, and a list that is asked only
// to put its cursor on its first row.
TEST(TagExportWithoutList, WritesTheShownRowsLinesAndPutsTheListOnItsFirstRow) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  ScriptedMessages messages;
  const Database tracks = inst.open("quarnel.mdb");
  const qint64 cher =
      tracks.insert("Audio", Row{{"Artiest", "Cher"}, {"Titel", "Believe"}, {"TrackID", "TC1"}, {"path", "/b/c.wav"}});
  const qint64 abba =
      tracks.insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"TrackID", "TA1"}, {"path", "/a/w.mp3"}});
  tracks.insert("Audio", Row{{"Artiest", "Blondie"}, {"Titel", "Atomic"}, {"TrackID", "TB1"}, {"path", "/a/x.mp3"}});
  int firstRow = 0;
  messages.answer(Answer::Yes);

  tagexport::exporteerTags(tracks, {abba, cher}, settings(), [&] { ++firstRow; });

  QFile log(inst.exportFolder() + "/quarnelexport.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(), QByteArray("TA1;Abba;Waterloo;/a;w.mp3\r\nTC1;Cher;Believe;/b;c.wav\r\n"));
  EXPECT_EQ(firstRow, 1);
  EXPECT_EQ(messages.texts(), (QStringList{"De Tag's van de getoonde tracks exporteren ?", "Tag-export is voltooid"}));
}

// Once the new log has the log's place the export is done: a folder whose
// entries the disk will not sync then (here: a folder this user may write
// and enter but not read, so that it cannot be opened to sync it) is no
// failure of the export.
TEST(TagExportWithoutList, ReportsNoFailureOnceTheNewLogIsInPlace) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  inst.open("quarnel.mdb").insert("Audio", Row{{"Artiest", "Abba"}, {"Titel", "Waterloo"}, {"TrackID", "TA1"}, {"path", "/a/w.mp3"}});
  const QString folder = inst.exportFolder();
  const QString log = folder + "/quarnelexport.log";
  {
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TX9;Gone;Not in the list;/m;gone.mp3\r\n");
  }
  handToUnprivilegedUser(inst.programFolder());
  const QString answer = asUnprivilegedUser([&] {
    if (!QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner)) return QStringLiteral("no rights set");
    try {
      const Database tracks = Database::open(inst.dbFolder() + "/quarnel.mdb");
      return QString::number(tagexport::writeLog(tracks, Query{"Audio", {}, {}, {}}, folder, false));
    } catch (const DbError& e) {
      return QStringLiteral("failed: ") + e.message();
    } catch (const std::exception& e) {
      return QStringLiteral("failed: ") + QString::fromUtf8(e.what());
    }
  });
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (answer == kNoUnprivilegedUser) GTEST_SKIP() << answer.toStdString();
  EXPECT_EQ(answer.toStdString(), "1");
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("TA1;Abba;Waterloo;/a;w.mp3\r\n"));
}

TEST(TagExportWithoutList, NoRowShownAsksNothingAndLeavesTheList) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  ScriptedMessages messages;
  int firstRow = 0;
  tagexport::exporteerTags(inst.open("quarnel.mdb"), {}, settings(), [&] { ++firstRow; });
  EXPECT_EQ(messages.texts(), QStringList{"Er werden geen tracks gevonden"});
  EXPECT_EQ(firstRow, 0);
}

}  // namespace
