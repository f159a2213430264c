#include "data/NewTrack.h"

#include "data/TrackNumbering.h"

namespace newtrack {

Stored store(const Database& tracks, const Database& tagBase, const tagcode::TagCodeGiver& giver, Row row,
             const QStringList& readBack) {
  Stored out;
  // The TAG transaction lies inside the track's: a failing insert takes the
  // Tracks row back with it; a code is committed before its track, so a late
  // failure leaves a gap in the codes rather than a code given twice.
  tracks.transaction([&] {
    tagBase.transaction([&] {
      row.set(QStringLiteral("TrackID"), giver.give(row.text(QStringLiteral("Artiest"))));
      row.set(QStringLiteral("tracknr"), numbering::nextTrackNumber(tracks));
      out.id = tracks.insert(QStringLiteral("Audio"), row);
    });
  });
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
