#include "AppTestSupport.h"

#include "SyncCalls.h"
#include "data/ExportLog.h"
#include "core/SystemText.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <csignal>
#include <sys/resource.h>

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

// A missing folder (a share not mounted) is a failure the outbox keeps the
// line for; the log makes no folder and says nothing itself.
TEST_F(ExportLogTest, MissingFolderIsAFailureThatWritesNothing) {
  settings().exportFolder = inst.path("no-such-folder");
  for (const QStringList& fields : {QStringList{"TA1", "ABBA", "Waterloo", "/m", "a.mp3"},
                                    QStringList{"TA1", "A", "T", "/m", "a.mp3", "", "", "", "", "", "", ""}}) {
    try {
      write(fields);
      ADD_FAILURE() << "a line for a missing folder was taken as written";
    } catch (const exportlog::ExportError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("De exportmap %1 bestaat niet of is niet bereikbaar.").arg(inst.path("no-such-folder")));
    }
  }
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

// The lines are on disk when the append returns: the log synced through the
// descriptor that wrote them and the folder that holds its entry (a new log:
// the playout side takes the old one away).
TEST_F(ExportLogTest, AnAppendSyncsTheLogThroughItsWriterAndItsFolder) {
  const struct {
    const char* name;
    bool logThere;
    std::vector<std::pair<QString, bool>> synced;  // path, a folder
  } cases[] = {
      {"new log", false, {{log(), false}, {inst.exportFolder(), true}}},
      // Also for a log that is there: an earlier folder sync may have failed.
      {"log with lines", true, {{log(), false}, {inst.exportFolder(), true}}},
  };
  for (const auto& c : cases) {
    QFile::remove(log());
    if (c.logThere) write({"TA0", "A", "T", "/m", "a.mp3"});
    synccalls::reset();
    write({"TA1", "ABBA", "Waterloo", "/m", "a.mp3"});
    const std::vector<synccalls::Call> calls = synccalls::calls();
    ASSERT_EQ(calls.size(), c.synced.size()) << c.name;
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].path, c.synced[i].first) << c.name;
      EXPECT_EQ(calls[i].folder, c.synced[i].second) << c.name;
      if (!calls[i].folder) EXPECT_TRUE(calls[i].writable) << c.name << ": the log is synced through the descriptor that wrote";
    }
  }
  synccalls::reset();
}

// A sync the disk refuses is a failure, with the reason in Dutch.
TEST_F(ExportLogTest, ASyncTheDiskRefusesIsAFailure) {
  const struct {
    const char* name;
    QString failing;
    QString told;
  } cases[] = {
      {"the log", log(),
       QStringLiteral("Het exportbestand %1 kan niet naar schijf geschreven worden: %2").arg(log(), systemtext::ofErrno(EIO))},
      {"the folder of a new log", inst.exportFolder(),
       QStringLiteral("De exportmap %1 kan niet naar schijf geschreven worden: %2")
           .arg(inst.exportFolder(), systemtext::ofErrno(EIO))},
  };
  for (const auto& c : cases) {
    QFile::remove(log());
    synccalls::reset();
    synccalls::failFor(c.failing, EIO);
    EXPECT_EQ(failureOf([this] { write({"TA1", "A", "T", "/m", "a.mp3"}); }), c.told) << c.name;
  }
  synccalls::reset();
}

// A write the disk cuts short is taken back: the log never ends in half a line.
TEST_F(ExportLogTest, AWriteCutShortLeavesTheLogAsItWas) {
  write({"TA0", "A", "T", "/m", "a.mp3"});
  const QByteArray before = fileBytes(log());
  // The file may grow by a few bytes only: the disk is full in mid-line.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(before.size() + 5);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const QString failure = failureOf([this] { write({"TA1", "ABBA", "Waterloo", "/m", "a.mp3"}); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_EQ(fileBytes(log()), before);
}

}  // namespace
