// The deliveries' count of an export log begun anew: raised by the delivery
// that finds the log emptied, taken away or cut short since the last one,
// and by none that finds it grown (by other deliveries, or by a new log put
// in its place that holds more). One count whatever the folder and however
// a station's settings spell it: a delivery into another folder's log that
// begins before the last one ended counts too.
#include "CoreTestSupport.h"

#include "core/Settings.h"
#include "data/ExportLog.h"
#include "data/LogRenewals.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(LogRenewals, CountsTheDeliveriesThatFindTheLogBegunAnew) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  const Database tracks = inst.open("quarnel.mdb");
  const QString folder = inst.exportFolder();
  const QString other = inst.path("other-export");
  ASSERT_TRUE(QDir().mkpath(other));
  const QString log = exportlog::logPath(folder);
  int n = 0;
  // One stored change with its line, delivered at once, into `into`.
  const auto deliver = [&](const QString& into) {
    EXPECT_EQ(storeAndDeliver(tracks.path(), into, QStringLiteral("TD%1").arg(++n)), "delivered");
  };

  struct Step {
    const char* what;
    std::function<void()> before;  // what happens to the log before the delivery
    const char* into;              // "this", "this/" (the same folder spelled so) or "other"
    qint64 count;                  // the count after the delivery
  } steps[] = {
      {"the first line makes the log", [] {}, "this", 1},
      {"a line after it", [] {}, "this", 1},
      {"a line after it through the folder spelled with a trailing /", [] {}, "this/", 1},
      {"the log emptied in place, a line through the folder spelled with a trailing /",
       [&] { ASSERT_TRUE(QFile::resize(log, 0)); }, "this/", 2},
      {"a line after that through the usual spelling", [] {}, "this", 2},
      {"the log emptied in place", [&] { ASSERT_TRUE(QFile::resize(log, 0)); }, "this", 3},
      {"a line after that", [] {}, "this", 3},
      {"the log taken away", [&] { ASSERT_TRUE(QFile::remove(log)); }, "this", 4},
      {"a line after the new log's first", [] {}, "this", 4},
      {"the log cut short after its first line",
       [&] {
         QFile f(log);
         ASSERT_TRUE(f.open(QIODevice::ReadOnly));
         const QByteArray first = f.readLine();
         f.close();
         ASSERT_TRUE(putBytes(log, first));
       },
       "this", 5},
      {"the log taken away, its new first line through the folder spelled with a trailing /",
       [&] { ASSERT_TRUE(QFile::remove(log)); }, "this/", 6},
      {"a new log in its place that holds more (a tag export)",
       [&] { ASSERT_TRUE(putBytes(log, QByteArray("TE1;Export;One;/m;e.mp3\r\n").repeated(20))); }, "this", 6},
      // Where the last line ended tells nothing of another folder's log:
      // lines that begin before it count, and only have lines carried again.
      {"another folder's first line", [] {}, "other", 7},
      {"a line after the log's last one, past where the other folder's ended", [] {}, "this", 7},
      {"another folder's second line, before where the log's ended", [] {}, "other", 8},
  };
  for (const Step& s : steps) {
    s.before();
    const QString into = QString::fromLatin1(s.into);
    deliver(into == "this" ? folder : into == "this/" ? folder + "/" : other);
    EXPECT_EQ(exportlog::renewalsOf(tracks), s.count) << s.what;
  }
}

// A file in which an older version of the program counted per folder, as
// its settings spelled it: those counts still count, beside the one every
// delivery now raises, which leaves them as they are.
TEST(LogRenewals, CountsKeptPerFolderByAnOlderVersionStillCount) {
  TempInstall inst;
  inst.writeDefaultIni();
  inst.loadSettings();
  const Database tracks = inst.open("quarnel.mdb");
  const QString folder = inst.exportFolder();
  tracks.exec("INSERT INTO QuarnelLogRenewals VALUES (?, 3, 100), (?, 4, 5000)", {folder, folder + "/"});
  EXPECT_EQ(exportlog::renewalsOf(tracks), 7);
  ASSERT_TRUE(putBytes(exportlog::logPath(folder), QByteArray("TE1;Export;One;/m;e.mp3\r\n").repeated(10)));
  EXPECT_EQ(storeAndDeliver(tracks.path(), folder, "TD1"), "delivered");
  // The first count of its own begins at 0: the log it found had lines.
  EXPECT_EQ(exportlog::renewalsOf(tracks), 7);
  ASSERT_TRUE(QFile::resize(exportlog::logPath(folder), 0));
  EXPECT_EQ(storeAndDeliver(tracks.path(), folder, "TD2"), "delivered");
  EXPECT_EQ(exportlog::renewalsOf(tracks), 8);
  EXPECT_EQ(tracks.scalar("SELECT [Renewals] FROM QuarnelLogRenewals WHERE [Folder] = ?", {folder}).toInt(), 3);
  EXPECT_EQ(tracks.scalar("SELECT [Renewals] FROM QuarnelLogRenewals WHERE [Folder] = ?", {folder + "/"}).toInt(), 4);
}

}  // namespace
