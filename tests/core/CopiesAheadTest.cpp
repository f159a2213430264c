// The copies made ahead of a run on several workers: each item copied once,
// handed over in the run's order, the bound on copies waiting kept, every
// copy queued at its turn put in place in the order of the turns and none
// before its turn, and nothing of an item not taken left behind when the
// copies stop.
#include "CaseNames.h"
#include "CoreTestSupport.h"
#include "core/CopiesAhead.h"
#include "core/FileCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kItems = 12;

struct Workers {
  int count;
  int files;
};
void PrintTo(const Workers& w, std::ostream* os) { *os << w.count << " workers " << w.files << " ahead"; }

QString fileName(int item) { return QStringLiteral("%1.mp3").arg(item, 2, 10, QLatin1Char('0')); }

// Each item's own bytes, so a file handed to the wrong item shows.
QByteArray content(int item) { return QByteArray(48 * 1024 + item, char('a' + item)); }

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class CopiesAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    medium_ = dir_.path() + "/medium";
    dest_ = dir_.path() + "/dest";
    QDir().mkpath(medium_);
    QDir().mkpath(dest_);
    for (int item = 1; item <= kItems; ++item) {
      QFile f(medium_ + "/" + fileName(item));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(content(item));
    }
  }
  // Every item's file from the medium to the same name at the destination
  // (a name holding '/' goes into a folder there).
  filecopy::CopiesAhead::Planner planner() const {
    return [medium = medium_, dest = dest_](const QString& name) {
      return filecopy::Plan{medium + "/" + name.section('/', -1), dest + "/" + name, 0};
    };
  }
  std::unique_ptr<filecopy::CopiesAhead> start(int workers, int files, const QStringList& names = {}) const {
    auto ahead = std::make_unique<filecopy::CopiesAhead>(dest_, planner(),
                                                          filecopy::CopiesAhead::Bounds{workers, files, qint64(1) << 30});
    for (int item = 1; item <= kItems; ++item)
      ahead->add(item, names.isEmpty() ? fileName(item) : names.value(item - 1));
    return ahead;
  }
  int waitingCount() const { return copiesWaitingIn(dest_); }
  // Polls until `count` copies wait (they are made on other threads);
  // returns the most seen at any look.
  int waitForWaiting(int count) const {
    int most = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
      most = std::max(most, waitingCount());
      if (most >= count) break;
      QThread::msleep(1);
    }
    return most;
  }
  QStringList finals() const { return QDir(dest_).entryList({"*.mp3"}, QDir::Files); }

  QTemporaryDir dir_;
  QString medium_, dest_;
};

class CopiesAheadWorkers : public CopiesAheadTest, public ::testing::WithParamInterface<Workers> {};

TEST_P(CopiesAheadWorkers, EveryItemIsCopiedOnceAndHandedToItsOwnTurn) {
  const auto ahead = start(GetParam().count, GetParam().files);
  const int bound = std::min(GetParam().files, kItems);
  EXPECT_EQ(waitForWaiting(bound), bound) << "as many copies wait as the bound allows";
  QThread::msleep(20);  // time for any copy beyond the bound to show
  EXPECT_EQ(waitingCount(), bound) << "no more than the bound";

  int calls = 0;
  for (int item = 1; item <= kItems; ++item) {
    std::optional<filecopy::Prepared> p = ahead->take(item, [&] { ++calls; });
    ASSERT_TRUE(p && p->staged) << item;
    EXPECT_EQ(p->plan.target, dest_ + "/" + fileName(item));
    ASSERT_EQ(p->staged->outcome.kind, filecopy::Outcome::Kind::Copied) << p->staged->outcome.error.toStdString();
    ASSERT_TRUE(filecopy::place(*p->staged).ok());
    EXPECT_EQ(read(dest_ + "/" + fileName(item)), content(item)) << item;
    EXPECT_LE(waitingCount(), GetParam().files) << "after item " << item;
    for (int later = item + 1; later <= kItems; ++later)
      EXPECT_FALSE(QFileInfo::exists(dest_ + "/" + fileName(later))) << later << " placed before its turn";
  }
  EXPECT_FALSE(ahead->take(1, {})) << "an item is handed over once";
  EXPECT_FALSE(ahead->take(kItems + 1, {})) << "an item never queued";
  EXPECT_EQ(waitingCount(), 0);
  EXPECT_EQ(finals().size(), kItems);
}

// Queued at their turns, the copies are put in place by the workers in the
// order of the turns, never one before its turn, and placeQueued places
// the rest: all are there when it returns.
TEST_P(CopiesAheadWorkers, CopiesQueuedAtTheirTurnsArePlacedInTheTurnsOrder) {
  FolderAppearances appeared(dest_);
  const auto ahead = start(GetParam().count, GetParam().files);
  QStringList order;
  for (int item = 1; item <= kItems; ++item) {
    std::optional<filecopy::Prepared> p = ahead->take(item, {});
    ASSERT_TRUE(p && p->staged) << item;
    const filecopy::Outcome turn = ahead->atTurn(item, *p, {});
    ASSERT_TRUE(turn.ok()) << turn.error.toStdString();
    EXPECT_FALSE(p->staged) << "the copy is the copies' to place";
    QThread::usleep(300);  // time for a worker to place what is queued
    order << appeared.names();
    for (int later = item + 1; later <= kItems; ++later)
      ASSERT_FALSE(QFileInfo::exists(dest_ + "/" + fileName(later))) << later << " placed before its turn";
  }
  EXPECT_TRUE(ahead->placeQueued({}).empty());
  order << appeared.names();
  QStringList expected;
  for (int item = 1; item <= kItems; ++item) {
    expected << fileName(item);
    EXPECT_EQ(read(dest_ + "/" + fileName(item)), content(item)) << item;
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(waitingCount(), 0);
}

TEST_P(CopiesAheadWorkers, AStopLeavesNoCopyOfAnItemNotPlaced) {
  auto ahead = start(GetParam().count, GetParam().files);
  for (int item = 1; item <= 3; ++item) {
    std::optional<filecopy::Prepared> p = ahead->take(item, {});
    ASSERT_TRUE(p && p->staged) << item;
    ASSERT_TRUE(ahead->atTurn(item, *p, {}).ok());
  }
  EXPECT_TRUE(ahead->placeQueued({}).empty());
  // Item 4 taken but never placed: a run that failed on it lets it go.
  std::optional<filecopy::Prepared> unplaced = ahead->take(4, {});
  ASSERT_TRUE(unplaced && unplaced->staged);
  unplaced.reset();
  EXPECT_GT(waitForWaiting(1), 0) << "later items' copies wait when the copies stop";
  ahead.reset();
  EXPECT_EQ(waitingCount(), 0);
  EXPECT_EQ(finals(), (QStringList{fileName(1), fileName(2), fileName(3)}));
  EXPECT_TRUE(QDir(dest_).entryList(QDir::Hidden | QDir::System | QDir::Files).size() == 3);
}

// A copy ahead that failed is no verdict on its item: the item is handed
// over to be copied at its turn. When an item's own copy runs out of room,
// the copies waiting ahead go, and no more are made.
TEST_P(CopiesAheadWorkers, AFailedCopyAheadIsLeftToItsTurnAndMakeRoomRemovesTheCopiesWaiting) {
  QFile::remove(medium_ + "/" + fileName(2));  // gone before its copy ahead
  const auto ahead = start(GetParam().count, GetParam().files);
  std::optional<filecopy::Prepared> first = ahead->take(1, {});
  ASSERT_TRUE(first && first->staged);
  ASSERT_TRUE(filecopy::place(*first->staged).ok());
  std::optional<filecopy::Prepared> second = ahead->take(2, {});
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->staged) << "a failed copy ahead is not handed over";
  EXPECT_EQ(second->plan.target, dest_ + "/" + fileName(2));

  EXPECT_GT(waitForWaiting(1), 0) << "copies of later items wait";
  EXPECT_TRUE(ahead->makeRoom({})) << "copies were waiting";
  EXPECT_EQ(waitingCount(), 0);
  QThread::msleep(20);
  EXPECT_EQ(waitingCount(), 0) << "no copy is made ahead any more";
  for (int item = 3; item <= kItems; ++item) {
    std::optional<filecopy::Prepared> p = ahead->take(item, {});
    ASSERT_TRUE(p) << item;
    EXPECT_FALSE(p->staged) << item << " is copied at its turn";
  }
  EXPECT_FALSE(ahead->makeRoom({})) << "nothing left to remove";
  EXPECT_EQ(finals(), QStringList{fileName(1)});
}

INSTANTIATE_TEST_SUITE_P(Counts, CopiesAheadWorkers,
                         ::testing::Values(Workers{1, 2}, Workers{2, 4}, Workers{3, 6}, Workers{4, 5}, Workers{2, 128}),
                         ReadableName());

// The run waits for the item it takes next, whatever the workers do with
// the items after it, and goes on with its window while it waits.
TEST_F(CopiesAheadTest, ATakeOfAnItemNotBegunWaitsForItBeyondTheBound) {
  const auto ahead = start(2, 2);
  // Items 1 and 2 fill the bound; the run skips to item 5.
  std::optional<filecopy::Prepared> p = ahead->take(5, {});
  ASSERT_TRUE(p && p->staged);
  EXPECT_EQ(p->plan.target, dest_ + "/" + fileName(5));
  ASSERT_TRUE(filecopy::place(*p->staged).ok());
  EXPECT_EQ(read(dest_ + "/" + fileName(5)), content(5));
}

// An item whose folder is not there yet is copied ahead all the same, and
// its folder is made as its copy is placed, after its turn.
TEST_F(CopiesAheadTest, AFolderIsMadeAsItsFirstCopyIsPlacedNotBefore) {
  QStringList names;
  for (int item = 1; item <= kItems; ++item) names << (item >= 6 ? "new/" + fileName(item) : fileName(item));
  const auto ahead = start(2, 128, names);
  EXPECT_EQ(waitForWaiting(kItems), kItems) << "every item's copy is made ahead";
  EXPECT_FALSE(QFileInfo::exists(dest_ + "/new")) << "no folder before its item's turn";
  for (int item = 1; item <= kItems; ++item) {
    std::optional<filecopy::Prepared> p = ahead->take(item, {});
    ASSERT_TRUE(p && p->staged) << item;
    ASSERT_TRUE(ahead->atTurn(item, *p, {}).ok());
    if (item < 6) {
      QThread::usleep(300);
      EXPECT_FALSE(QFileInfo::exists(dest_ + "/new")) << "after item " << item;
    }
  }
  EXPECT_TRUE(ahead->placeQueued({}).empty());
  for (int item = 6; item <= kItems; ++item) EXPECT_EQ(read(dest_ + "/new/" + fileName(item)), content(item)) << item;
  EXPECT_EQ(copiesWaitingIn(dest_), 0);
}

// An item without a copy made ahead (its file was not there yet) is copied
// at its turn, after the copies queued before it are in place.
TEST_F(CopiesAheadTest, AnItemWithoutACopyAheadIsCopiedAtItsTurnAfterTheOnesQueued) {
  const QString sixth = medium_ + "/" + fileName(6);
  ASSERT_TRUE(QFile::rename(sixth, sixth + ".later"));
  FolderAppearances appeared(dest_);
  const auto ahead = start(2, 128);
  for (int item = 1; item <= 5; ++item) {
    std::optional<filecopy::Prepared> p = ahead->take(item, {});
    ASSERT_TRUE(p && p->staged) << item;
    ASSERT_TRUE(ahead->atTurn(item, *p, {}).ok());
  }
  std::optional<filecopy::Prepared> p = ahead->take(6, {});
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->staged) << "its file was not there to copy ahead";
  ASSERT_TRUE(QFile::rename(sixth + ".later", sixth));
  ASSERT_TRUE(ahead->atTurn(6, *p, {}).ok());
  EXPECT_EQ(read(dest_ + "/" + fileName(6)), content(6));
  EXPECT_EQ(appeared.names(),
            (QStringList{fileName(1), fileName(2), fileName(3), fileName(4), fileName(5), fileName(6)}));
  EXPECT_TRUE(ahead->placeQueued({}).empty());
}

// A copy queued at its turn that cannot be put in place (a folder took its
// name meanwhile) is named by placeQueued, so its item can be taken back;
// the others are placed, and nothing of it stays.
TEST_F(CopiesAheadTest, ACopyThatCannotBePlacedIsNamedAndLeavesNothing) {
  const auto ahead = start(1, 4);
  for (int item = 1; item <= 3; ++item) {
    std::optional<filecopy::Prepared> p = ahead->take(item, {});
    ASSERT_TRUE(p && p->staged) << item;
    if (item == 2) {
      QDir().mkpath(dest_ + "/" + fileName(2) + "/inside");
    }
    ASSERT_TRUE(ahead->atTurn(item, *p, {}).ok());
  }
  const std::vector<filecopy::CopiesAhead::Unplaced> unplaced = ahead->placeQueued({});
  ASSERT_EQ(unplaced.size(), 1u);
  EXPECT_EQ(unplaced[0].key, 2);
  EXPECT_FALSE(unplaced[0].outcome.ok());
  EXPECT_TRUE(unplaced[0].outcome.error.contains(fileName(2))) << unplaced[0].outcome.error.toStdString();
  EXPECT_TRUE(ahead->placeQueued({}).empty()) << "named once";
  EXPECT_EQ(read(dest_ + "/" + fileName(1)), content(1));
  EXPECT_EQ(read(dest_ + "/" + fileName(3)), content(3));
  EXPECT_TRUE(QFileInfo(dest_ + "/" + fileName(2)).isDir());
  EXPECT_EQ(QDir(dest_).entryList({".*.part"}, QDir::Hidden | QDir::Files).size(), 0);
}

// Whether an item's turn can begin without waiting for its medium, told at
// once whatever the medium does: not while its copy is under way (held back
// here as a slow drive holds it), nor when its copy ahead failed and it is
// copied at its turn; yes once its copy waits, and for an item with nothing
// to copy. An item taken or never queued is not ready.
TEST_F(CopiesAheadTest, ReadySaysAtOnceWhetherAnItemsTurnWaitsForItsMedium) {
  HeldFile third(medium_ + "/" + fileName(3));
  filecopy::setSourceWatcherForTests(third.watcher());
  const auto unwatch = qScopeGuard([&] {
    third.release();
    filecopy::setSourceWatcherForTests(nullptr);
  });
  QFile::remove(medium_ + "/" + fileName(2));  // gone before its copy ahead
  // Item 4 names no file: the planner gives it nothing to copy.
  auto ahead = std::make_unique<filecopy::CopiesAhead>(dest_, [medium = medium_, dest = dest_](const QString& name) {
    return name.isEmpty() ? filecopy::Plan{} : filecopy::Plan{medium + "/" + name, dest + "/" + name, 0};
  });
  for (int item = 1; item <= 4; ++item) ahead->add(item, item == 4 ? QString() : fileName(item));
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000 && !(third.held() && ahead->ready(1) && ahead->ready(4))) QThread::msleep(1);
  ASSERT_TRUE(third.held());
  EXPECT_TRUE(ahead->ready(1)) << "its copy waits";
  EXPECT_TRUE(ahead->ready(4)) << "nothing to copy";
  t.restart();
  EXPECT_FALSE(ahead->ready(3)) << "its copy is under way";
  EXPECT_LT(t.elapsed(), 1000) << "told without waiting for the copy";
  t.restart();
  EXPECT_FALSE(ahead->ready(3, std::chrono::milliseconds(50)));
  EXPECT_GE(t.elapsed(), 45) << "waited as long as it was asked to";
  EXPECT_LT(t.elapsed(), 1000) << "and no longer";
  EXPECT_FALSE(ahead->ready(2)) << "its copy ahead failed: copied at its turn";
  EXPECT_FALSE(ahead->ready(kItems + 1)) << "never queued";
  ASSERT_TRUE(ahead->take(1, {}));
  EXPECT_FALSE(ahead->ready(1)) << "taken";

  third.release();
  EXPECT_TRUE(ahead->ready(3, std::chrono::milliseconds(5000))) << "its copy waits now";
  ahead.reset();
}

}  // namespace
