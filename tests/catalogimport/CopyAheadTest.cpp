// The copies made ahead of a run on several workers: each row copied once,
// handed over in the run's order, the bound on copies waiting kept, and
// nothing of a row not taken left behind when the copies stop.
#include "CaseNames.h"
#include "catalogimport/CopyAhead.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr int kRows = 12;

struct Workers {
  int count;
  int ahead;
};
void PrintTo(const Workers& w, std::ostream* os) { *os << w.count << " workers " << w.ahead << " ahead"; }

QString fileName(int row) { return QStringLiteral("%1.mp3").arg(row, 2, 10, QLatin1Char('0')); }

// Each row's own bytes, so a file handed to the wrong row shows.
QByteArray content(int row) { return QByteArray(48 * 1024 + row, char('a' + row)); }

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class CopyAheadWorkers : public ::testing::TestWithParam<Workers> {
 protected:
  void SetUp() override {
    medium_ = dir_.path() + "/medium";
    dest_ = dir_.path() + "/dest";
    QDir().mkpath(medium_);
    QDir().mkpath(dest_);
    for (int row = 1; row <= kRows; ++row) {
      QFile f(medium_ + "/" + fileName(row));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(content(row));
    }
  }
  std::unique_ptr<importrun::CopyAhead> start() const {
    auto ahead = std::make_unique<importrun::CopyAhead>(catpath::Form::New, medium_, dest_, GetParam().count,
                                                        GetParam().ahead);
    for (int row = 1; row <= kRows; ++row) ahead->add(row, fileName(row));
    return ahead;
  }
  // The temporary files waiting in the target folder, counted per file name
  // they stand for.
  std::map<QString, int> waiting() const {
    std::map<QString, int> per;
    for (const QString& t : QDir(dest_).entryList({"*.part"}, QDir::Files | QDir::Hidden)) ++per[t.section('.', 1, 2)];
    return per;
  }
  int waitingCount() const {
    int n = 0;
    for (const auto& [name, count] : waiting()) n += count;
    return n;
  }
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

TEST_P(CopyAheadWorkers, EveryRowIsCopiedOnceAndHandedToItsOwnTurn) {
  const auto ahead = start();
  const int bound = std::min(GetParam().ahead, kRows);
  EXPECT_EQ(waitForWaiting(bound), bound) << "as many copies wait as the bound allows";
  QThread::msleep(20);  // time for any copy beyond the bound to show
  EXPECT_EQ(waitingCount(), bound) << "no more than the bound";
  for (const auto& [name, count] : waiting()) EXPECT_EQ(count, 1) << name.toStdString();

  int calls = 0;
  for (int row = 1; row <= kRows; ++row) {
    std::optional<importrun::PreparedFile> p = ahead->take(row, [&] { ++calls; });
    ASSERT_TRUE(p && p->staged) << row;
    EXPECT_EQ(p->file.target, dest_ + "/" + fileName(row));
    ASSERT_EQ(p->staged->outcome.kind, filecopy::Outcome::Kind::Copied) << p->staged->outcome.error.toStdString();
    ASSERT_TRUE(filecopy::place(*p->staged).ok());
    EXPECT_EQ(read(dest_ + "/" + fileName(row)), content(row)) << row;
    const std::map<QString, int> left = waiting();
    EXPECT_LE(waitingCount(), GetParam().ahead) << "after row " << row;
    for (const auto& [name, count] : left) {
      EXPECT_EQ(count, 1) << name.toStdString() << " copied twice";
      EXPECT_GT(name.left(2).toInt(), row) << name.toStdString() << " is a row already taken";
    }
  }
  EXPECT_FALSE(ahead->take(1, {})) << "a row is handed over once";
  EXPECT_FALSE(ahead->take(kRows + 1, {})) << "a row never queued";
  EXPECT_EQ(waitingCount(), 0);
  EXPECT_EQ(finals().size(), kRows);
}

TEST_P(CopyAheadWorkers, AStopLeavesNoCopyOfARowNotTaken) {
  auto ahead = start();
  for (int row = 1; row <= 3; ++row) {
    std::optional<importrun::PreparedFile> p = ahead->take(row, {});
    ASSERT_TRUE(p && p->staged) << row;
    ASSERT_TRUE(filecopy::place(*p->staged).ok());
  }
  // Row 4 taken but never placed: a run that failed on it discards it.
  std::optional<importrun::PreparedFile> unplaced = ahead->take(4, {});
  ASSERT_TRUE(unplaced && unplaced->staged);
  filecopy::discard(*unplaced->staged);
  EXPECT_GT(waitForWaiting(1), 0) << "later rows' copies wait when the copies stop";
  ahead.reset();
  EXPECT_EQ(waitingCount(), 0);
  EXPECT_EQ(finals(), (QStringList{fileName(1), fileName(2), fileName(3)}));
}

// A copy ahead that failed is no verdict on its row: the row is handed over
// to be copied at its turn. When a row's own copy runs out of room, the
// copies waiting ahead go, and no more are made.
TEST_P(CopyAheadWorkers, AFailedCopyAheadIsLeftToItsTurnAndMakeRoomRemovesTheCopiesWaiting) {
  QFile::remove(medium_ + "/" + fileName(2));  // gone before its copy ahead
  const auto ahead = start();
  std::optional<importrun::PreparedFile> first = ahead->take(1, {});
  ASSERT_TRUE(first && first->staged);
  ASSERT_TRUE(filecopy::place(*first->staged).ok());
  std::optional<importrun::PreparedFile> second = ahead->take(2, {});
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->staged) << "a failed copy ahead is not handed over";
  EXPECT_TRUE(second->file.ok());

  EXPECT_GT(waitForWaiting(1), 0) << "copies of later rows wait";
  EXPECT_TRUE(ahead->makeRoom({})) << "copies were waiting";
  EXPECT_EQ(waitingCount(), 0);
  QThread::msleep(20);
  EXPECT_EQ(waitingCount(), 0) << "no copy is made ahead any more";
  for (int row = 3; row <= kRows; ++row) {
    std::optional<importrun::PreparedFile> p = ahead->take(row, {});
    ASSERT_TRUE(p) << row;
    EXPECT_FALSE(p->staged) << row << " is copied at its turn";
    EXPECT_EQ(p->file.target, dest_ + "/" + fileName(row));
  }
  EXPECT_FALSE(ahead->makeRoom({})) << "nothing left to remove";
  EXPECT_EQ(finals(), QStringList{fileName(1)});
}

INSTANTIATE_TEST_SUITE_P(Counts, CopyAheadWorkers,
                         ::testing::Values(Workers{1, 2}, Workers{2, 4}, Workers{3, 6}, Workers{4, 5}), ReadableName());

// The run waits for the row it takes next, whatever the workers do with the
// rows after it, and goes on with its window while it waits.
TEST(CopyAhead, ATakeOfARowNotBegunWaitsForItBeyondTheBound) {
  QTemporaryDir dir;
  const QString medium = dir.path() + "/medium", dest = dir.path() + "/dest";
  QDir().mkpath(dest);
  QDir().mkpath(medium);
  for (int row = 1; row <= 6; ++row) {
    QFile f(medium + "/" + fileName(row));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content(row));
  }
  importrun::CopyAhead ahead(catpath::Form::New, medium, dest, 2, 2);
  for (int row = 1; row <= 6; ++row) ahead.add(row, fileName(row));
  // Rows 1 and 2 fill the bound; the run skips to row 5.
  std::optional<importrun::PreparedFile> p = ahead.take(5, {});
  ASSERT_TRUE(p && p->staged);
  EXPECT_EQ(p->file.target, dest + "/" + fileName(5));
  ASSERT_TRUE(filecopy::place(*p->staged).ok());
  EXPECT_EQ(read(dest + "/" + fileName(5)), content(5));
  std::optional<importrun::PreparedFile> first = ahead.take(1, {});
  ASSERT_TRUE(first && first->staged);
  filecopy::discard(*first->staged);
}

}  // namespace
