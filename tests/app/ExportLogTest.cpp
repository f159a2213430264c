#include "AppTestSupport.h"

#include "data/ExportLog.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

class ExportLogTest : public ShellTest {
 protected:
  QString log() const { return inst.exportFolder() + "/quarnelexport.log"; }
  // A line appended to the log of the settings' export folder.
  static void write(const QStringList& fields) { exportlog::appendLine(settings().exportFolder, fields); }
};

TEST(ExportLine, FieldsJoinedAsTheyAre) {
  const struct {
    const char* name;
    QStringList fields;
    QString line;
  } cases[] = {
      {"short", {"TA1", "ABBA", "Waterloo", "/music/1970", "waterloo.mp3"}, "TA1;ABBA;Waterloo;/music/1970;waterloo.mp3"},
      {"empty fields", {"", "", "", "", ""}, ";;;;"},
      {"semicolon stays", {"TA1", "AC;DC", "T.N.T.", "/m", "a.mp3"}, "TA1;AC;DC;T.N.T.;/m;a.mp3"},
      {"line breaks become blanks", {"TA1", "Two\r\nLines", "End\n", "/m\r", "a.mp3"}, "TA1;Two  Lines;End ;/m ;a.mp3"},
      {"NUL becomes a blank", {"TA1", QString("A") + QChar(0) + "B", "T", "/m", "a.mp3"}, "TA1;A B;T;/m;a.mp3"},
      {"long",
       {"TB2", "Björk", "Army of Me", "/m/1990", "army.mp3", "1995", "90", "Engels", "Snel", "Pop", "3", "58"},
       "TB2;Björk;Army of Me;/m/1990;army.mp3;1995;90;Engels;Snel;Pop;3;58"},
  };
  for (const auto& c : cases) EXPECT_EQ(exportlog::lineOf(c.fields), c.line) << c.name;
}

TEST_F(ExportLogTest, LinesAppendWithCrLf) {
  write({"TA1", "ABBA", "Waterloo", "/music/1970", "waterloo.mp3"});
  write({"TA1", "ABBA", "Waterloo", "/music/1970", "waterloo.mp3"});
  write({"TB2", "Björk", "Army of Me", "/m", "army.mp3", "1995", "90", "Engels", "Snel", "Pop", "3", "58"});
  write({"", "", "", "", ""});
  EXPECT_EQ(fileBytes(log()),
            QString("TA1;ABBA;Waterloo;/music/1970;waterloo.mp3\r\n"
                    "TA1;ABBA;Waterloo;/music/1970;waterloo.mp3\r\n"
                    "TB2;Björk;Army of Me;/m;army.mp3;1995;90;Engels;Snel;Pop;3;58\r\n"
                    ";;;;\r\n")
                .toUtf8());
  EXPECT_TRUE(msgs.asked().empty());
}

TEST_F(ExportLogTest, MissingFolderWritesNothingAndSaysNothing) {
  settings().exportFolder = inst.path("no-such-folder");
  write({"TA1", "ABBA", "Waterloo", "/m", "a.mp3"});
  write({"TA1", "A", "T", "/m", "a.mp3", "", "", "", "", "", "", ""});
  EXPECT_FALSE(QFile::exists(inst.path("no-such-folder/quarnelexport.log")));
  EXPECT_FALSE(QDir(inst.path("no-such-folder")).exists());
  EXPECT_TRUE(msgs.asked().empty());
}

TEST_F(ExportLogTest, OneBlankAsFolderWritesNothing) {
  settings().exportFolder = " ";
  EXPECT_NO_THROW(write({"TA1", "A", "T", "/m", "a.mp3"}));
  EXPECT_TRUE(msgs.asked().empty());
}

TEST_F(ExportLogTest, TrackRowGivesItsFields) {
  Row track{{"TrackID", "TC7"},      {"Artiest", "Cher"}, {"Titel", "Believe"},
            {"path", "/music/1990/cher - believe.mp3"}, {"Jaartal", 1998}, {"Jaarcat", 90},
            {"Taal", "Engels"},      {"Tempo", QVariant()}, {"Genre", "Dance"}, {"LengteMin", 3}, {"LengteSec", 59}};
  EXPECT_EQ(exportlog::fieldsOf(track, false),
            (QStringList{"TC7", "Cher", "Believe", "/music/1990", "cher - believe.mp3"}));
  EXPECT_EQ(exportlog::fieldsOf(track, true),
            (QStringList{"TC7", "Cher", "Believe", "/music/1990", "cher - believe.mp3", "1998", "90", "Engels", "",
                         "Dance", "3", "59"}));
  // A Linux file name may hold a backslash: the path splits at '/' only.
  track.set("path", "/music/rock/AC\\DC - Live.wav");
  EXPECT_EQ(exportlog::fieldsOf(track, false).mid(3), (QStringList{"/music/rock", "AC\\DC - Live.wav"}));
  exportlog::appendLine(settings().exportFolder, exportlog::fieldsOf(track, true));
  EXPECT_EQ(fileBytes(log()), QByteArray("TC7;Cher;Believe;/music/rock;AC\\DC - Live.wav;1998;90;Engels;;Dance;3;59\r\n"));
}

// What the writer says when it fails; empty when it wrote.
QString failureOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const exportlog::ExportError& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

TEST_F(ExportLogTest, UnwritableLogGoesBackToTheCallerWithTheReasonInDutch) {
  // A folder where the log should be: the file cannot be opened.
  QDir().mkpath(log());
  const QString folder = failureOf([this] { write({"TA1", "A", "T", "/m", "a.mp3"}); });
  EXPECT_EQ(folder, QStringLiteral("Het exportbestand %1 kan niet geschreven worden: het is een map").arg(log()));
  QDir().rmdir(log());
  // A full disk: the write fails.
  ASSERT_TRUE(QFile::link("/dev/full", log()));
  const QString full = failureOf([this] { write({"TA1", "A", "T", "/m", "a.mp3", "", "", "", "", "", "", ""}); });
  EXPECT_EQ(full,
            QStringLiteral("Het exportbestand %1 kan niet geschreven worden: geen ruimte meer op het apparaat").arg(log()));
}

}  // namespace
