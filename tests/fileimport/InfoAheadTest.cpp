// Reading the next file's tags and length ahead of the run: each file gets
// its own values, also when the run skips one or one cannot be read.
#include "TagFiles.h"
#include "WavFile.h"
#include "fileimport/InfoAhead.h"

#include "CoreTestSupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(InfoAhead, EachFileGetsItsOwnTagAndLengthWhateverIsSkipped) {
  QTemporaryDir dir;
  const QString tagged = copyMp3Fixture(dir.path(), "tagged.mp3");
  ASSERT_TRUE(tagMp3(tagged, TestTags{"Eerste", "Titel een", "Pop", 1991}));
  const QString skipped = copyMp3Fixture(dir.path(), "skipped.mp3");
  ASSERT_TRUE(tagMp3(skipped, TestTags{"Overgeslagen", "Niet gelezen", "Rock", 1992}));
  const QString wav = dir.filePath("second.wav");
  ASSERT_TRUE(writeWavMs(wav, 2500));
  const QString missing = dir.filePath("gone.mp3");
  const QString last = copyMp3Fixture(dir.path(), "last.mp3");
  ASSERT_TRUE(tagMp3(last, TestTags{"Laatste", "Titel vier", "Jazz", 1994}));

  audioimport::InfoAhead infos({tagged, skipped, wav, missing, last}, sound::FileKind::Any);
  const audioimport::FileInfo first = infos.take(0);
  EXPECT_TRUE(first.tagRead);
  EXPECT_EQ(first.info.artist(), "Eerste");
  ASSERT_TRUE(first.info.lengthMs().has_value());
  EXPECT_GT(*first.info.lengthMs(), 1000);

  // The run declined the second file: the third is read for itself.
  const audioimport::FileInfo third = infos.take(2);
  EXPECT_EQ(third.info.artist(), "");
  ASSERT_TRUE(third.info.lengthMs().has_value());
  EXPECT_EQ(*third.info.lengthMs(), 2500);

  const audioimport::FileInfo gone = infos.take(3);
  EXPECT_FALSE(gone.tagRead);
  EXPECT_EQ(gone.info.artist(), "");
  EXPECT_FALSE(gone.info.lengthMs().has_value());

  const audioimport::FileInfo fifth = infos.take(4);
  EXPECT_EQ(fifth.info.artist(), "Laatste");
  EXPECT_EQ(fifth.info.year(), 1994u);
}

// Whether a file's values are there, told at once whatever its source
// does: not before its reading ahead is done (held back here as a slow
// source holds it); a take waits for it with the window's work done
// meanwhile, and hands over the file's own values.
TEST(InfoAhead, ReadySaysAtOnceWhetherAFilesReadingIsDone) {
  QTemporaryDir dir;
  const QString first = dir.filePath("first.wav");
  const QString second = dir.filePath("second.wav");
  ASSERT_TRUE(writeWavMs(first, 1500));
  ASSERT_TRUE(writeWavMs(second, 2500));
  HeldFile held(second);
  audioimport::setReadingWatcherForTests(held.watcher());
  const auto unwatch = qScopeGuard([&] {
    held.release();
    audioimport::setReadingWatcherForTests(nullptr);
  });
  audioimport::InfoAhead infos({first, second}, sound::FileKind::Any);
  EXPECT_FALSE(infos.ready(0)) << "not read ahead: read at its take";
  EXPECT_EQ(infos.take(0).info.lengthMs(), 1500);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000 && !held.held()) QThread::msleep(1);
  ASSERT_TRUE(held.held());
  t.restart();
  EXPECT_FALSE(infos.ready(1));
  EXPECT_LT(t.elapsed(), 1000) << "told without waiting for the reading";
  EXPECT_FALSE(infos.ready(1, std::chrono::milliseconds(20))) << "not within the time asked";
  int calls = 0;
  const audioimport::FileInfo info = infos.take(1, [&] {
    if (++calls == 3) held.release();
  });
  EXPECT_GE(calls, 3) << "the window's work goes on while the run waits";
  EXPECT_EQ(info.info.lengthMs(), 2500);
}

}  // namespace
