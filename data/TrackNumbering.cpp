#include "data/TrackNumbering.h"

#include <limits>

namespace numbering {

NumberingFull::NumberingFull()
    : std::runtime_error(
          "Het hoogste interne tracknummer (2147483647) is bereikt: er kan geen nieuw nummer gegeven worden.") {}

qint32 nextTrackNumber(const Database& tracks) {
  // DESC puts Null last, so the first row is the highest number; a table whose
  // numbers are all Null, or no table rows, starts at 1.
  QVariant highest = tracks.scalar(QStringLiteral("SELECT tracknr FROM Audio ORDER BY tracknr DESC LIMIT 1"));
  if (!highest.isValid() || highest.isNull()) return 1;
  const qint64 h = highest.toLongLong();
  if (h >= std::numeric_limits<qint32>::max()) throw NumberingFull();
  return static_cast<qint32>(h + 1);
}

}  // namespace numbering
