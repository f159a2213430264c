/*
 * Hands out internal track numbers: nextTrackNumber reads the current highest tracknr each time,
 * and numberTracks stores one per listed id in batches of 500, each in its own transaction.
 */
#include "data/TrackNumbering.h"

#include <limits>

namespace numbering {
namespace {
constexpr int kBatch = 500;
}

NumberingFull::NumberingFull()
    : std::runtime_error(
          "Het hoogste interne tracknummer (2147483647) is bereikt: er kan geen nieuw nummer gegeven worden.") {}

qint32 nextTrackNumber(const Database& tracks) {
  // DESC puts Null last, so the first row is the highest number; a table whose
  // numbers are all Null, or no table rows, starts at 1.
  QVariant highest = tracks.scalar(QStringLiteral("SELECT tracknr FROM Audio ORDER BY tracknr DESC LIMIT 1"));
  if (!highest.isValid() || highest.isNull()) return 1;
  const qint64 h = highest.toLongLong();
  // The sum is done in 64 bits: a highest of 2147483647 throws instead of wrapping.
  if (h >= std::numeric_limits<qint32>::max()) throw NumberingFull();
  return static_cast<qint32>(h + 1);
}

QVector<qint64> unnumberedTracks(const Database& tracks) {
  QVector<qint64> ids;
  // tracknr = 0 skips Null numbers, which compare as unknown.
  for (const Row& r : tracks.rows(QStringLiteral("SELECT id FROM Audio WHERE tracknr = 0")))
    ids << r.integer(QStringLiteral("id"));
  return ids;
}

void numberTracks(const Database& tracks, const QVector<qint64>& ids,
                  const std::function<void(qint64, qint64)>& progress) {
  const qint64 total = ids.size();
  qint64 done = 0;
  while (done < total) {
    const qint64 end = qMin<qint64>(total, done + kBatch);
    tracks.transactionKeepingDone([&] {
      // done is shared with the outer loop, so it counts stored tracks; 1200 ids give progress
      // 500, 1000 and 1200.
      for (; done < end; ++done)
        tracks.update(QStringLiteral("Audio"), QStringLiteral("id"), ids[done],
                      {{"tracknr", nextTrackNumber(tracks)}});
    });
    if (progress) progress(done, total);
  }
}

}  // namespace numbering
