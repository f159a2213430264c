#include "data/NewTrack.h"

#include "data/TrackNumbering.h"

namespace newtrack {

Stored store(const Database& tracks, const Database& tagBase, const tagcode::TagCodeGiver& giver, Row row,
             const QStringList& readBack) {
  Stored out;
  // The TAG transaction lies inside the track's: a failing insert takes the
  // Tracks row back with it; a code is committed before its track, so a late
  // failure leaves a gap in the codes rather than a code given twice.
  const auto numberAndInsert = [&] {
    tagBase.transaction([&] {
      row.set(QStringLiteral("TrackID"), giver.give(row.text(QStringLiteral("Artiest"))));
      row.set(QStringLiteral("tracknr"), numbering::nextTrackNumber(tracks));
      out.id = tracks.insert(QStringLiteral("Audio"), row);
    });
  };
  // Within an open transaction (a run's batch) the insert is the only write
  // to tracks, and a refused statement takes back its own writes: a savepoint
  // around it would only copy every index page it touches once more.
  if (tracks.inTransaction())
    numberAndInsert();
  else
    tracks.transaction(numberAndInsert);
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
