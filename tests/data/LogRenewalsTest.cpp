// The deliveries' count of an export log begun anew: raised by the delivery
// that finds the log emptied, taken away or cut short since the last one,
// and by none that finds it grown (by other deliveries, or by a new log put
// in its place that holds more); each export folder counts apart.
#include "CoreTestSupport.h"

#include "core/Settings.h"
#include "data/ExportLog.h"
#include "data/LogRenewals.h"
#include "data/Outbox.h"
#include "data/SyncJournal.h"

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
    outbox::Outbox box(tracks, syncjournal::Journal(), {true, false, into});
    const QString code = QStringLiteral("TD%1").arg(++n);
    tracks.transaction([&] { box.record(syncjournal::Added, Row{}, {code, "Artist", "Title", "/m", "a.mp3"}); });
    EXPECT_TRUE(outbox::heldBackText(box.deliver()).isEmpty());
  };

  struct Step {
    const char* what;
    std::function<void()> before;  // what happens to the log before the delivery
    const char* into;              // "this" or "other" folder
    qint64 count;                  // this folder's count after the delivery
  } steps[] = {
      {"the first line makes the log", [] {}, "this", 1},
      {"a line after it", [] {}, "this", 1},
      {"another folder's first line", [] {}, "other", 1},
      {"the log emptied in place", [&] { ASSERT_TRUE(QFile::resize(log, 0)); }, "this", 2},
      {"a line after that", [] {}, "this", 2},
      {"the log taken away", [&] { ASSERT_TRUE(QFile::remove(log)); }, "this", 3},
      {"a line after the new log's first", [] {}, "this", 3},
      {"the log cut short after its first line",
       [&] {
         QFile f(log);
         ASSERT_TRUE(f.open(QIODevice::ReadOnly));
         const QByteArray first = f.readLine();
         f.close();
         ASSERT_TRUE(putBytes(log, first));
       },
       "this", 4},
      {"a new log in its place that holds more (a tag export)",
       [&] { ASSERT_TRUE(putBytes(log, QByteArray("TE1;Export;One;/m;e.mp3\r\n").repeated(20))); }, "this", 4},
      {"another folder's line between", [] {}, "other", 4},
      {"a line after the new log's", [] {}, "this", 4},
  };
  for (const Step& s : steps) {
    s.before();
    deliver(QString::fromLatin1(s.into) == "this" ? folder : other);
    EXPECT_EQ(exportlog::renewalsOf(tracks, folder), s.count) << s.what;
  }
  EXPECT_EQ(exportlog::renewalsOf(tracks, other), 1);
  EXPECT_EQ(exportlog::renewalsOf(tracks, inst.path("never-delivered-to")), 0);
}

}  // namespace
