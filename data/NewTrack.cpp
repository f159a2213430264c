#include "data/NewTrack.h"

#include "data/TrackNumbering.h"
#include "core/WriteLocks.h"

namespace newtrack {

Stored store(const Database& tracks, const Database& tagBase, const tagcode::TagCodeGiver& giver, Row row,
             const QStringList& readBack) {
  Stored out;
  const auto numberAndInsert = [&] {
    row.set(QStringLiteral("TrackID"), giver.give(row.text(QStringLiteral("Artiest"))));
    row.set(QStringLiteral("tracknr"), numbering::nextTrackNumber(tracks));
    out.id = tracks.insert(QStringLiteral("Audio"), row);
  };
  if (tracks.inTransaction() && tagBase.inTransaction()) {
    // Within a run's batch, which holds both: the TAG row in a savepoint, so
    // that a failing insert takes it back with it. The insert is the only
    // write to tracks, and a refused statement takes back its own writes: a
    // savepoint around it would only copy every index page it touches once
    // more.
    tagBase.transaction(numberAndInsert);
  } else {
    // The TAG base's transaction beside the track's, by the one rule of
    // core/WriteLocks.h: a failing insert takes the Tracks row back with it;
    // a code is committed before its track, so a late failure leaves a gap
    // in the codes rather than a code given twice.
    writelocks::transaction({&tagBase, &tracks}, numberAndInsert);
  }
  const Query byId{QStringLiteral("Audio"), QStringLiteral("id = ?"), {out.id}, {}};
  QString columns = QStringLiteral("*");
  if (!readBack.isEmpty()) columns = QLatin1Char('[') + readBack.join(QStringLiteral("],[")) + QLatin1Char(']');
  const QVector<Row> stored = tracks.rows(byId.selectSql(columns) + QStringLiteral(" LIMIT 1"), byId.binds);
  out.row = stored.isEmpty() ? row : stored.first();
  return out;
}

Row storedColumns(const Row& stored, const Row& written) {
  Row out;
  for (const QString& c : written.columns()) out.set(c, stored.value(c));
  return out;
}

}  // namespace newtrack
