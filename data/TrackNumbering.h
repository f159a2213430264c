#pragma once
// The internal track number: the highest tracknr of Audio plus 1, 1 in an empty
// table. A Null number sorts below every number. One indexed query, read again
// for every track so that each stored number counts.
#include "core/Database.h"

#include <QVector>
#include <functional>
#include <stdexcept>

namespace numbering {

class NumberingFull : public std::runtime_error {
 public:
  NumberingFull();
};

// Throws NumberingFull when the highest number is already the largest 32-bit value.
qint32 nextTrackNumber(const Database& tracks);

// The keys of the tracks not numbered yet (tracknr 0; a Null number is not 0),
// in the order the database delivers them.
QVector<qint64> unnumberedTracks(const Database& tracks);

// Gives each listed track the next number, one after the other, and stores it
// at once. Batches run in one transaction each, with `progress(done, total)`
// after every batch. An error ends the run: the tracks numbered before the
// failing one keep their numbers and the error goes on to the caller.
void numberTracks(const Database& tracks, const QVector<qint64>& ids,
                  const std::function<void(qint64 done, qint64 total)>& progress = {});

}  // namespace numbering
