#include "data/NewTrack.h"

#include "data/TrackNumbering.h"

namespace newtrack {

Stored store(const Database& tracks, const Database& tagBase, const tagcode::TagCodeGiver& giver, Row row) {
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
  const auto stored = tracks.first(Query{QStringLiteral("Audio"), QStringLiteral("id = ?"), {out.id}, {}});
  out.row = stored ? *stored : row;
  return out;
}

Row storedColumns(const Row& stored, const Row& written) {
  Row out;
  for (const QString& c : written.columns()) out.set(c, stored.value(c));
  return out;
}

}  // namespace newtrack
