// Reading the next file's tags and length ahead of the run: each file gets
// its own values, also when the run skips one or one cannot be read.
#include "TagFiles.h"
#include "WavFile.h"
#include "fileimport/InfoAhead.h"

#include <QTemporaryDir>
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

}  // namespace
