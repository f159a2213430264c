/*
 * Checks numbering::numberTracks, numbering::unnumberedTracks and numbering::nextTrackNumber
 * against Audio rows whose tracknr column each test fills itself. Every case starts from a fresh
 * TempInstall database, inserts rows with addTracks, runs the numbering, then reads the numbers
 * back in insertion order with numbersOf. The case tables set out the rule: rows at zero get
 * numbers after the highest non-Null number, and every other row, Nulls and duplicates included,
 * keeps its value. Progress arrives as (done, total) pairs, and a range that reaches the qint32
 * maximum throws NumberingFull.
 */
#include "CoreTestSupport.h"

#include "data/TrackNumbering.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace {

using Num = std::optional<qint64>;  // nullopt: a Null number

// Inserts one Audio row per entry, all in one transaction, and returns the new ids in the order of
// numbers, so later reads line up with a case's before and after vectors; nullopt becomes a Null
// QVariant, so the column is stored Null, not zero.
QVector<qint64> addTracks(const Database& db, const std::vector<Num>& numbers) {
  QVector<qint64> ids;
  db.transaction([&] {
    for (const Num& n : numbers)
      ids << db.insert("Audio", {{"Artiest", "X"}, {"tracknr", n ? QVariant(*n) : QVariant()}});
  });
  return ids;
}

// Reads tracknr back for each id in the given order, mapping a Null column to nullopt so Null and
// zero stay distinct when compared.
std::vector<Num> numbersOf(const Database& db, const QVector<qint64>& ids) {
  std::vector<Num> out;
  for (qint64 id : ids) {
    QVariant v = db.scalar("SELECT tracknr FROM Audio WHERE id = ?", {id});
    out.push_back(v.isNull() ? Num() : Num(v.toLongLong()));
  }
  return out;
}

// One scenario: the tracknr values to insert and the values expected afterwards, position by
// position.
struct Case {
  const char* name;
  std::vector<Num> before;
  std::vector<Num> after;
};

TEST(TrackNumbering, NumbersTheTracksAtZero) {
  const Num null;
  // Traced: for {1, 2, 5, 0, 0} the highest number is 5, so the two zero rows become 6 and 7 in
  // insertion order; for {-5, 0} the zero row gets 1, not -4.
  const Case cases[] = {
      {"gaps stay", {1, 2, 5, 0, 0}, {1, 2, 5, 6, 7}},
      {"all at zero", {0, 0, 0}, {1, 2, 3}},
      {"negatives sort below zero", {-5, 0}, {-5, 1}},
      {"a Null is never numbered", {null, 0}, {null, 1}},
      {"a Null is not the highest", {null, 3, 0}, {null, 3, 4}},
      {"duplicates are kept", {2, 2, 0}, {2, 2, 3}},
      {"nothing at zero", {4, null}, {4, null}},
      {"empty table", {}, {}},
  };
  for (const Case& c : cases) {
    // A fresh install per case, so rows from one case never reach the next.
    TempInstall inst;
    Database db = inst.open("quarnel.mdb");
    const QVector<qint64> ids = addTracks(db, c.before);
    // The comparison covers every inserted row, so rows that must stay unchanged are checked as
    // well as the ones numbered.
    numbering::numberTracks(db, numbering::unnumberedTracks(db));
    EXPECT_EQ(numbersOf(db, ids), c.after) << c.name;
  }
}

TEST(TrackNumbering, NextNumberOfTable) {
  const Num null;
  // The result is the highest number plus one: {7, 3} gives 8, {-5} gives -4, {0} gives 1, and
  // Nulls are skipped, so {null, 9} gives 10 while no rows or only Nulls give 1.
  const struct {
    std::vector<Num> numbers;
    qint32 next;
  } cases[] = {{{}, 1}, {{null}, 1}, {{null, null}, 1}, {{0}, 1}, {{-5}, -4}, {{7, 3}, 8}, {{null, 9}, 10}};
  for (const auto& c : cases) {
    TempInstall inst;
    Database db = inst.open("quarnel.mdb");
    addTracks(db, c.numbers);
    EXPECT_EQ(numbering::nextTrackNumber(db), c.next);
  }
}

TEST(TrackNumbering, ProgressEndsAtTheCount) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  addTracks(db, std::vector<Num>(1203, Num(0)));
  std::vector<std::pair<qint64, qint64>> seen;
  numbering::numberTracks(db, numbering::unnumberedTracks(db),
                          [&](qint64 done, qint64 total) { seen.emplace_back(done, total); });
  // Only the last report is pinned down: done must equal total at the end.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::make_pair(qint64(1203), qint64(1203)));
  // MAX of 1203 together with 1203 distinct values means the rows got exactly 1 through 1203, each
  // once.
  EXPECT_EQ(db.scalar("SELECT MAX(tracknr) FROM Audio").toLongLong(), 1203);
  EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT tracknr) FROM Audio").toLongLong(), 1203);
}

TEST(TrackNumbering, FullNumberingStopsAndKeepsWhatWasGiven) {
  TempInstall inst;
  Database db = inst.open("quarnel.mdb");
  // The limit is the qint32 maximum even though tracknr is read as qint64; with max - 1 in use,
  // only one number is left.
  const qint64 max = std::numeric_limits<qint32>::max();
  const QVector<qint64> ids = addTracks(db, {max - 1, 0, 0});
  EXPECT_THROW(numbering::numberTracks(db, numbering::unnumberedTracks(db)), numbering::NumberingFull);
  // The first zero row gets the last free number, max, and the second stays 0, so work done before
  // NumberingFull is kept, not rolled back.
  EXPECT_EQ(numbersOf(db, ids), (std::vector<Num>{max - 1, max, 0}));
  // With max in use, the next number would pass the limit, so nextTrackNumber throws as well.
  EXPECT_THROW(numbering::nextTrackNumber(db), numbering::NumberingFull);
}

}  // namespace
